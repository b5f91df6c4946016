// The skin resources decoded back into the values of their tables: colour
// schemes, layouts, key shapes with their programs in listing notation, and
// the background programs of the components.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/resources.h"
#include "resources/resource_table.h"
#include "tests/resources/resource_text.h"

namespace {

using restext::Lines;
using restext::Quoted;
using restext::Row;
using restext::Tag;

// The entries of one type, in table order.
std::vector<const ResourceEntry*> EntriesOf(uint32_t type) {
  // Collects addresses, not copies, so the entries must live in storage that outlasts this call.
  // The order of the table is kept, and the row comparisons below rely on it.
  std::vector<const ResourceEntry*> out;
  for (const ResourceEntry& e : ResourceTableEntries())
    if (e.type == type) out.push_back(&e);
  return out;
}

// Each row holds the id, the name and thirteen colours as red, green and blue in hex. The place of
// a colour in its row is its index, so swapping two of them changes the scheme.
constexpr const char* kSchemes = R"rows(
| 1000 | "Classic" | FFFFFF 000000 FFFFFF FFFFFF 000000 000000 FFFFFF 000000 000000 000000 000000 FFFFFF 000000 |
| 1100 | "Snow" | FFFFFF 000000 FFFFFF FFFFFF FFFFFF 000000 000000 FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF 000000 |
| 1200 | "Autumn" | 663333 222222 CCCCCC FFFFCC FF9933 FF9933 FFCC99 222222 222222 000000 000000 CC9966 222222 |
| 1300 | "Art" | 660000 333399 99996B FFFFB2 333399 FFCC99 99FFCC 333399 333399 000000 000000 FFCC99 333399 |
| 1400 | "Blue gold" | 666666 000000 FFFFFF FFFFFF 6699FF FFCC33 6699FF 000000 000000 000000 000000 DDDDDD 000000 |
| 1500 | "Shoe" | DDDDDD 000033 CCCCCC FFFFFF 6699FF 333366 FFCC99 000033 000033 000033 000000 FFFFFF 000033 |
)rows";

TEST(SkinData, ColourSchemesMatchTheirRows) {
  std::vector<std::string> expected = Lines(kSchemes);
  std::vector<std::string> actual;
  for (const ResourceEntry* e : EntriesOf(kResSkin)) {
    const auto& s = *static_cast<const SkinRecord*>(e->data);
    EXPECT_EQ(s.format, 0x3000) << e->id;
    // The kind does not appear in the row, so it is checked here, as the format is: 3 for schemes
    // 1000 and 1100, 2 for the others.
    EXPECT_EQ(s.kind, e->id == 1000 || e->id == 1100 ? 3 : 2) << e->id;  // the two monochrome schemes
    // Fatal, so that a scheme of another length stops the test here. Thirteen colours cover the
    // indices 0 to 12 that shape programs can name.
    ASSERT_EQ(s.colourCount, 13u) << e->id;
    std::string colours;
    // Red is shifted by 16 bits and green by 8, so 0x66, 0x99 and 0xFF join to 6699FF. The
    // six-digit format keeps leading zeros, as in 000033.
    for (uint32_t i = 0; i < s.colourCount; ++i)
      colours += (i ? " " : "") + restext::Hex(s.colours[i].red << 16 | s.colours[i].green << 8 | s.colours[i].blue, "%06X");
    actual.push_back(Row({std::to_string(e->id), Quoted(s.name), colours}));
  }
  EXPECT_EQ(actual, expected);
}

// Each row holds the id, the name, the flags with the scale class derived from them, and the
// components in stored order, each with its x, y, width and height.
constexpr const char* kLayouts = R"rows(
| 1300 | "Numbrel Pro" | 4 (class 1) | `sDSP` 1300 at 0, 0, 240, 41; `sKEY` 1000 at 0, 41, 240, 230 |
| 1000 | "Numbrel" | 0 (class 0) | `sDSP` 1000 at 0, 0, 160, 20; `sKEY` 1000 at 0, 22, 160, 138 |
| 1400 | "Zividur" | 0 (class 0) | `sBAR` 1300 at 79, 0, 81, 11; `sDSP` 1100 at 0, 0, 160, 28; `sOFT` 1500 at 0, 28, 160, 19; `sKEY` 1400 at 0, 47, 160, 114 |
)rows";

TEST(SkinData, LayoutsMatchTheirRows) {
  std::vector<std::string> actual;
  for (const ResourceEntry* e : EntriesOf(kResLayout)) {
    const auto& l = *static_cast<const LayoutRecord*>(e->data);
    EXPECT_EQ(l.format, 0x3000) << e->id;
    // Bit 4 is tested first and wins if bit 8 is set too; with neither the class is 0. Layout 1300
    // has flags 4 and so class 1.
    int scaleClass = l.flags & 4 ? 1 : l.flags & 8 ? 2 : 0;
    std::string components;
    for (uint32_t i = 0; i < l.componentCount; ++i) {
      const LayoutComponent& c = l.components[i];
      EXPECT_EQ(c.zero, 0) << e->id;
      // The component's type and id are compared as text only; they are not looked up in the table
      // here.
      components += (i ? "; `" : "`") + Tag(c.type) + "` " + std::to_string(c.id) + " at " + std::to_string(c.x) + ", " +
                    std::to_string(c.y) + ", " + std::to_string(c.width) + ", " + std::to_string(c.height);
    }
    actual.push_back(Row({std::to_string(e->id), Quoted(l.name),
                          std::to_string(l.flags) + " (class " + std::to_string(scaleClass) + ")", components}));
  }
  EXPECT_EQ(actual, Lines(kLayouts));
}

// Rectangles 0 to 4 and the colour word.
constexpr const char* kShapeRects = R"rows(
| 4096 | 0,-9,34,36 | 0,0,34,27 | 0,-9,34,9 | 0,19,34,9 | 2,1,30,13 | 0x88 |
| 4608 | 0,-9,34,36 | 0,0,34,27 | 0,-9,34,9 | 0,19,34,9 | 2,1,30,13 | 0x8A |
| 4352 | 0,-9,34,76 | 0,0,34,66 | 0,-9,34,9 | 0,58,34,9 | 2,2,30,52 | 0x88 |
| 4864 | 0,-7,28,26 | 0,0,28,21 | 0,-7,28,5 | 0,13,28,6 | 2,1,24,11 | 0x89 |
| 5376 | 0,-7,28,26 | 0,0,28,21 | 0,-7,28,5 | 0,14,28,6 | 2,1,24,11 | 0x84 |
| 5120 | 0,0,61,21 | 0,0,61,21 | 0,-7,61,5 | 0,13,61,5 | 2,2,61,14 | 0x89 |
| 5632 | 0,0,25,8 | 0,0,25,8 | 0,-7,25,5 | 1,1,23,5 | 1,1,23,5 | 0x6A |
)rows";

// The programs in listing notation. Shape 5632's light branch draws its right
// edge at x = 24 (DOTS 24,0,24,7), as every other shape and its own dark
// branch do.
constexpr const char* kShapePrograms = R"rows(
| 4096 | IF pressed; INVERT 0,0,0,0; ELSE; IF dark(k); FG k; FILL -1,-1,2,2; ELSE; FG k; FILL -1,-1,1,1; FG 1; FRAME -1,-1,1,1; ENDIF; IF dark(k); FG 2; BG k; LINE 0,16,0,0; LINE 0,0,33,0; LINE 33,0,33,16; ELSE; FG 1; BG k; DOTS 0,17,0,0; DOTS 0,0,33,0; DOTS 33,0,33,17; ENDIF; DOTS 1,16,32,16; IF dark(k); TEXT 3; ELSE; TEXT 1; ENDIF; MAIN 1,1,32,14 f2/3; TEXT 6; IF dark(k); GLAB 0,17,34,9 f8/1; ELSE; GLAB 0,17,33,9 f8/1; ENDIF; TEXT 5; BG 0; FLAB 0,-11,34,9 f8/1; ENDIF |
| 4608 | IF pressed; INVERT 0,0,0,0; ELSE; IF dark(k); FG k; FILL -1,-1,2,2; ELSE; FG k; FILL 0,0,0,0; FG 1; FRAME -1,-1,1,1; ENDIF; IF dark(k); FG 2; BG k; LINE 0,15,0,0; LINE 0,0,33,0; LINE 33,0,33,16; ELSE; FG 1; BG k; LINE 1,15,1,1; LINE 1,1,32,1; LINE 32,1,32,15; ENDIF; DOTS 1,16,33,16; IF dark(k); TEXT 3; ELSE; TEXT 1; ENDIF; MAIN 1,2,32,15 f2/3; IF dark(k); TEXT 3; GLAB 0,17,34,9 f8/1; ELSE; TEXT 1; GLAB 0,17,33,9 f8/1; ENDIF; TEXT 5; BG 0; FLAB 0,-11,34,9 f8/1; ENDIF |
| 4352 | IF pressed; INVERT 0,0,0,0; ELSE; IF dark(k); FG k; FILL -1,-1,2,2; ELSE; FG k; FILL -1,-1,1,1; FG 1; FRAME -1,-1,1,1; ENDIF; IF dark(k); FG 2; BG k; LINE 0,54,0,0; LINE 0,0,33,0; LINE 33,0,33,54; ELSE; FG 1; BG k; DOTS 0,55,0,0; DOTS 0,0,33,0; DOTS 33,0,33,55; ENDIF; DOTS 2,55,33,55; IF dark(k); TEXT 3; ELSE; TEXT 1; ENDIF; MAINSTACK 1,2,30,50 f2/3; TEXT 6; IF dark(k); GLAB 0,56,34,9 f8/1; ELSE; GLAB 0,56,34,9 f8/1; ENDIF; BG 0; TEXT 5; FLAB 0,-11,34,9 f8/1; ENDIF |
| 4864 | IF pressed; INVERT 0,0,0,0; ELSE; IF dark(k); FG k; FILL 0,0,0,0; ELSE; FG k; FILL 1,1,-2,-2; FG 1; FRAME 1,1,-2,-2; ENDIF; IF dark(k); FG 2; BG k; LINE 1,13,1,1; LINE 1,1,26,1; LINE 26,1,26,13; DOTS 2,13,25,13; ELSE; FG 1; BG k; DOTS 1,10,1,0; DOTS 2,1,26,1; DOTS 26,1,26,10; DOTS 2,12,25,12; ENDIF; IF dark(k); TEXT 3; MAIN 2,2,24,10 f2/3; ELSE; TEXT 1; MAIN 2,1,24,11 f2/3; ENDIF; TEXT 6; IF dark(k); GLAB 0,15,28,5 f8/1; ELSE; GLAB 0,14,27,5 f8/1; ENDIF; ENDIF |
| 5376 | IF pressed; INVERT 0,0,0,0; ELSE; IF dark(k); FG k; FILL 0,0,0,0; ELSE; FG k; FILL 1,1,-2,-2; FG 1; FRAME 1,1,-2,-2; ENDIF; IF dark(k); FG 2; BG k; LINE 1,12,1,1; LINE 1,1,26,1; LINE 26,1,26,12; DOTS 2,12,24,12; ELSE; FG 1; BG k; LINE 2,12,2,2; LINE 2,2,25,2; LINE 25,12,25,2; DOTS 2,13,24,13; ENDIF; IF dark(k); TEXT 3; ELSE; TEXT 1; ENDIF; MAIN 2,2,24,11 f2/3; IF dark(k); TEXT 3; GLAB 1,14,27,6 f8/1; ELSE; TEXT 1; GLAB 1,14,26,5 f8/1; ENDIF; ENDIF |
| 5120 | IF pressed; INVERT 0,0,0,0; ELSE; IF dark(k); FG k; FILL 0,0,0,0; ELSE; FG 1; FRAME 1,1,-2,-2; FG k; FILL 1,1,-2,-2; ENDIF; IF dark(k); FG 2; BG k; LINE 1,13,1,1; LINE 1,1,59,1; LINE 59,1,59,13; DOTS 2,13,59,13; ELSE; FG 1; BG k; DOTS 1,12,1,1; DOTS 1,1,59,1; DOTS 59,1,59,12; DOTS 2,12,59,12; ENDIF; IF dark(k); TEXT 3; MAIN 2,2,58,11 f2/3; ELSE; TEXT 1; MAIN 2,1,58,11 f2/3; ENDIF; TEXT 6; IF dark(k); GLAB 1,15,61,5 f8/1; ELSE; GLAB 2,14,60,5 f8/1; ENDIF; ENDIF |
| 5632 | IF pressed; INVERT 0,0,0,0; ELSE; IF dark(k); FG k; FILL 1,1,-2,-2; ELSE; FG 1; FRAME 0,0,0,0; FG k; FILL 0,0,0,0; ENDIF; IF dark(k); FG k+13; BG k; LINE 0,0,0,7; LINE 0,0,24,0; FG k+26; LINE 1,7,24,7; LINE 24,1,24,7; ELSE; FG 1; BG k; DOTS 0,7,0,0; DOTS 0,0,24,0; DOTS 24,0,24,7; ENDIF; IF dark(k); TEXT 3; ELSE; TEXT 1; ENDIF; MAIN 2,2,21,5 f8/1; ENDIF |
)rows";

// One pass over the shapes builds two sets of rows, one for the geometry and one for the decoded
// programs, so that a wrong rectangle and a wrong program are reported apart.
TEST(SkinData, KeyShapesMatchTheirRows) {
  std::vector<std::string> rects, programs;
  for (const ResourceEntry* e : EntriesOf(kResShape)) {
    const auto& s = *static_cast<const ShapeRecord*>(e->data);
    std::vector<std::string> cells = {std::to_string(e->id)};
    // Coordinates are signed and may be negative: the first rectangle of shape 4096 starts at y =
    // -9.
    for (const ShapeRect& r : s.rects)
      cells.push_back(std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
                      std::to_string(r.height));
    cells.push_back(restext::Hex(s.colour, "0x%X"));
    rects.push_back(Row(cells));

    // Decoding runs to the end word, or gives up at the decoder's limit of 1000 words, in which
    // case ok is false.
    restext::DecodedProgram p = restext::DecodeShapeProgram(s.program);
    // The text leaves out the d operands of FILL, FRAME and INVERT, so a bad one shows only
    // through ok. An unbalanced IF or an unknown word clears it as well.
    EXPECT_TRUE(p.ok) << "shape " << e->id << ": " << p.text;
    programs.push_back(Row({std::to_string(e->id), p.text}));
  }
  EXPECT_EQ(rects, Lines(kShapeRects));

  std::vector<std::string> expected = Lines(kShapePrograms);
  // Fatal, because the loop below indexes both vectors by the expected size.
  ASSERT_EQ(programs.size(), expected.size());
  // Compared one by one so that a failure prints just the shape concerned instead of all the long
  // programs.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(programs[i], expected[i]);
}

// Each row holds the component's type and id and then its program. A program that consists of the
// end word alone reads as (empty).
constexpr const char* kBackgrounds = R"rows(
| `sKEY` 1000 | FG 0; FILL 0,0,0,0 |
| `sKEY` 1400 | FG 0; FILL 0,0,0,0 |
| `sKEY` 1500 | FG 0; FILL 0,8,0,-18; FILL 0,17,0,-17; FILL 25,0,-158,-2; FILL 52,0,-158,-2; FILL 79,0,-158,-2; FILL 106,0,-158,-2; FILL 133,0,-158,-2 |
| `sDSP` 1000 | FG 11; FILL 0,0,0,0; FG 12; BG 11 |
| `sDSP` 1300 | FG 11; FILL 0,0,0,0; FG 12; FILL 0,37,0,-39; BG 11; TEXT 12 |
| `sDSP` 5208 | FG 11; FILL 0,0,0,0; FG 12; FILL 0,37,0,-39; BG 11; TEXT 12 |
| `sDSP` 1100 | FG 11; FILL 0,11,0,-11; FILL 0,0,-81,-17; FG 12; BG 11; FRAME -3,-2,-139,-1; LINE 18,10,88,10; TEXT 12 |
| `sBAR` 1300 | (empty) |
)rows";

// Decodes one background program and gives its row, checking on the way what the row cannot show.
// The checks are the non-fatal kind because googletest's fatal ones need a function that returns
// void; a bad program is therefore reported and its row still compared.
std::string BackgroundRow(uint32_t type, uint16_t id, const int16_t* program, uint32_t words) {
  restext::DecodedProgram p = restext::DecodeShapeProgram(program);
  EXPECT_TRUE(p.ok) << Tag(type) << " " << id << ": " << p.text;
  // The stored count includes the end word. For FG 0; FILL 0,0,0,0 that makes 9: two words for FG
  // with its operand, six for FILL with its rectangle and d operand, and one for the end.
  EXPECT_EQ(words, p.words) << Tag(type) << " " << id << ": the stored word count";
  return Row({"`" + Tag(type) + "` " + std::to_string(id), p.text});
}

// Fetches each component by id through the typed lookup instead of walking the table. The three
// record types differ, but each has a program and a word count, which is all that BackgroundRow
// takes.
TEST(SkinData, ComponentBackgroundsMatchTheirRows) {
  std::vector<std::string> actual;
  // The rows are compared place by place, so the ids in these loops must stay in the order of
  // kBackgrounds: keypads, then displays, then the bar.
  for (uint16_t id : {1000, 1400, 1500}) {
    const auto* k = ResourceGet<KeypadRecord>(id);
    // Fatal, since the record is read on the next line; a missing keypad ends the test with its id
    // in the message.
    ASSERT_NE(k, nullptr) << id;
    actual.push_back(BackgroundRow(kResKeypad, id, k->program, k->programWords));
  }
  // Display 1100 comes last here because its row does, although its id is smaller than those of
  // 1300 and 5208.
  for (uint16_t id : {1000, 1300, 5208, 1100}) {
    const auto* d = ResourceGet<DisplayRecord>(id);
    ASSERT_NE(d, nullptr) << id;
    actual.push_back(BackgroundRow(kResDisplay, id, d->program, d->programWords));
  }
  const auto* bar = ResourceGet<BarRecord>(1300);
  ASSERT_NE(bar, nullptr);
  // The bar draws no background: its program is the end word only, so the stored count must be 1.
  actual.push_back(BackgroundRow(kResBar, 1300, bar->program, bar->programWords));
  EXPECT_EQ(actual, Lines(kBackgrounds));
}

}  // namespace
