// The keypads, displays, page bar and the Input dialog's image map decoded
// back into the values of their tables, and the references between skin
// resources checked to resolve.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/operations.h"
#include "host/sys/byte_order.h"
#include "platform/resources.h"
#include "resources/resource_table.h"
#include "tests/resources/resource_text.h"

namespace {

using restext::Lines;
using restext::Row;

// Joins the four numbers into one table cell, so 3, 42, 34 and 27 become "3, 42, 34, 27". Keypads,
// displays, the page bar and the image map share it, which makes a change of spacing here affect
// all their tables.
std::string Rect(int x, int y, int w, int h) {
  return std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(w) + ", " + std::to_string(h);
}

// An operation as the keypad tables write it: the code and, unless it has
// none, its key label from the operation table.
std::string Op(uint8_t code) {
  // The label goes into the row as it is stored. Its backslash sequences are ordinary characters,
  // which is why the tables are raw literals.
  std::string label = OperationNameOf(code).label;
  // Code 33 gives 33 "STO", while code 20, which has no label, gives just 20.
  return label.empty() ? std::to_string(code) : std::to_string(code) + " \"" + label + "\"";
}

// A key packs its shape id and its colour into one field. Both halves are taken out with the
// accessors and shown as one cell, such as "4608, 5" for the first key of keypad 1000.
std::string Shape(const KeyRecord& k) {
  return std::to_string(KeyShapeId(k.shape)) + ", " + std::to_string(KeyColour(k.shape));
}

// The main label has no flag and is named for every key. The f and g flags are independent and are
// written in a fixed order, so a key with only the g flag gives "main, g". Other bits in the value
// would not show in the row.
std::string Labels(uint32_t labels) {
  std::string out = "main";
  if (labels & kKeyShowsF) out += ", f";
  if (labels & kKeyShowsG) out += ", g";
  return out;
}

// Rows: #, position, shape and colour, labels shown, unshifted, f, g.
constexpr const char* kKeypad1000 = R"rows(
| 0 | 3, 42, 34, 27 | 4608, 5 | main | 91 "\f" | 91 "\f" | 91 "\f" |
| 1 | 43, 42, 34, 27 | 4608, 6 | main, g | 92 "\g" | 92 "\g" | 49 "XEQ\D" |
| 2 | 83, 42, 34, 27 | 4096, 7 | main, f, g | 33 "STO" | 26 "CLREG" | 61 "CLSTK" |
| 3 | 123, 42, 34, 27 | 4096, 7 | main, f, g | 34 "RCL" | 24 "DROP" | 27 "P\>S" |
| 4 | 163, 42, 34, 27 | 4096, 7 | main, f, g | 25 "\x\>\y" | 22 "R\u" | 23 "R\d" |
| 5 | 203, 42, 34, 27 | 4096, 7 | main, f, g | 29 "\B" | 80 "BIN" | 28 "CL\X" |
| 6 | 3, 3, 34, 27 | 4096, 7 | main, g | 10 "A" | 20 | 83 "AND" |
| 7 | 43, 3, 34, 27 | 4096, 7 | main, g | 11 "B" | 20 | 84 "OR" |
| 8 | 83, 3, 34, 27 | 4096, 7 | main, g | 12 "C" | 20 | 87 "XOR" |
| 9 | 123, 3, 34, 27 | 4096, 7 | main, g | 13 "D" | 20 | 78 "HEX" |
| 10 | 163, 3, 34, 27 | 4096, 7 | main, g | 14 "E" | 20 | 81 "DEC" |
| 11 | 203, 3, 34, 27 | 4096, 7 | main, g | 15 "F" | 20 | 79 "OCT" |
| 12 | 3, 81, 34, 27 | 4096, 7 | main, f, g | 19 "CHS" | 148 "N" | 144 "CLFIN" |
| 13 | 55, 81, 34, 27 | 4096, 8 | main, f, g | 7 "7" | 149 "i" | 117 "HOURS" |
| 14 | 104, 81, 34, 27 | 4096, 8 | main, f, g | 8 "8" | 146 "PMT" | 118 "H.MS" |
| 15 | 153, 81, 34, 27 | 4096, 8 | main, f, g | 9 "9" | 139 "PV" | 162 "% CH" |
| 16 | 202, 81, 34, 27 | 4096, 7 | main, f, g | 96 "\/" | 147 "FV" | 163 "%" |
| 17 | 3, 120, 34, 27 | 4096, 7 | main, f, g | 18 "EEX" | 119 "R\rP" | 120 "P\rR" |
| 18 | 55, 120, 34, 27 | 4096, 8 | main, f, g | 4 "4" | 125 "SIN" | 128 "SIN\1" |
| 19 | 104, 120, 34, 27 | 4096, 8 | main, f, g | 5 "5" | 126 "COS" | 129 "COS\1" |
| 20 | 153, 120, 34, 27 | 4096, 8 | main, f, g | 6 "6" | 127 "TAN" | 130 "TAN\1" |
| 21 | 202, 120, 34, 27 | 4096, 7 | main, f, g | 95 "\M" | 98 "MOD" | 161 "n!" |
| 22 | 55, 159, 34, 27 | 4096, 8 | main, f, g | 1 "1" | 102 "\e\p" | 100 "LN" |
| 23 | 104, 159, 34, 27 | 4096, 8 | main, f, g | 2 "2" | 104 "\t\p" | 99 "LOG" |
| 24 | 153, 159, 34, 27 | 4096, 8 | main, f, g | 3 "3" | 108 "\q" | 107 "\X\2" |
| 25 | 202, 159, 34, 27 | 4096, 7 | main, f, g | 94 "\|" | 106 "\i" | 105 "\y\p" |
| 26 | 55, 198, 34, 27 | 4096, 8 | main, f, g | 0 "0" | 113 "INT" | 114 "FRAC" |
| 27 | 104, 198, 34, 27 | 4096, 8 | main, f, g | 17 "\." | 158 "\s" | 109 "\P" |
| 28 | 153, 198, 34, 27 | 4096, 7 | main, f, g | 155 "\S +" | 157 "\m" | 156 "\S -" |
| 29 | 202, 198, 34, 27 | 4096, 7 | main, f, g | 93 "\&" | 122 "CBRT" | 160 "RAND" |
| 30 | 3, 159, 34, 66 | 4352, 7 | main, f, g | 21 "ENTER" | 159 "CL \S" | 30 "LST\X" |
)rows";

// Every key of keypad 1500 is a soft key: shape 5632, colour 9, main label
// only, 25 by 8 units in two rows of six.
constexpr const char* kKeypad1500 = R"rows(
| 0 | 0, 0, 25, 8 | 5632, 9 | main | 148 "N" | 20 | 20 |
| 1 | 27, 0, 25, 8 | 5632, 9 | main | 149 "i" | 20 | 20 |
| 2 | 54, 0, 25, 8 | 5632, 9 | main | 139 "PV" | 20 | 20 |
| 3 | 81, 0, 25, 8 | 5632, 9 | main | 146 "PMT" | 20 | 20 |
| 4 | 108, 0, 25, 8 | 5632, 9 | main | 147 "FV" | 20 | 20 |
| 5 | 135, 0, 25, 8 | 5632, 9 | main | 144 "CLFIN" | 20 | 20 |
| 6 | 0, 9, 25, 8 | 5632, 9 | main | 20 | 20 | 20 |
| 7 | 27, 9, 25, 8 | 5632, 9 | main | 20 | 20 | 20 |
| 8 | 54, 9, 25, 8 | 5632, 9 | main | 20 | 20 | 20 |
| 9 | 81, 9, 25, 8 | 5632, 9 | main | 20 | 20 | 20 |
| 10 | 108, 9, 25, 8 | 5632, 9 | main | 20 | 20 | 20 |
| 11 | 135, 9, 25, 8 | 5632, 9 | main | 20 | 20 | 20 |
)rows";

// Turns a whole keypad into rows for comparison. A keypad that is not found gives an empty list,
// so the caller's comparison fails with the full expected table in its message instead of
// following a null pointer.
std::vector<std::string> KeypadRows(uint16_t id) {
  std::vector<std::string> rows;
  const auto* k = ResourceGet<KeypadRecord>(id);
  if (!k) return rows;
  for (uint32_t i = 0; i < k->keyCount; ++i) {
    const KeyRecord& key = k->keys[i];
    // The padding has no column in the tables, so it is checked here. It is an EXPECT because the
    // fatal ASSERT macros need a function that returns void.
    EXPECT_EQ(key.pad, 0) << "keypad " << id << " key " << i;
    // The three operations are indexed unshifted, f, g. Key 2 of keypad 1000 gives 33 "STO", 26
    // "CLREG" and 61 "CLSTK", and swapping two indexes would fail on the first key whose
    // operations differ.
    rows.push_back(Row({std::to_string(i), Rect(key.x, key.y, key.width, key.height), Shape(key), Labels(key.labels),
                        Op(key.ops[0]), Op(key.ops[1]), Op(key.ops[2])}));
  }
  return rows;
}

// Whole lists are compared, so a missing, extra or reordered key fails as well as a changed one.
TEST(KeypadData, KeypadsWithAllThreeOperationsMatchTheirRows) {
  EXPECT_EQ(KeypadRows(1000), Lines(kKeypad1000));
  // The second row of six soft keys is expected to exist with code 20 in all three places.
  // Shrinking the keypad to its labelled keys would break this.
  EXPECT_EQ(KeypadRows(1500), Lines(kKeypad1500));
}

// Rows: #, position, shape and colour, unshifted, g. Every key shows the main
// and g labels and has no f operation.
constexpr const char* kKeypad1400 = R"rows(
| 0 | 0, 0, 60, 20 | 5120, 7 | 21 "ENTER" | 30 "LST\X" |
| 1 | 66, 0, 24, 20 | 4864, 7 | 33 "STO" | 20 |
| 2 | 99, 0, 24, 20 | 4864, 7 | 34 "RCL" | 27 "P\>S" |
| 3 | 132, 0, 24, 20 | 4864, 7 | 29 "\B" | 28 "CL\X" |
| 4 | 0, 23, 24, 20 | 4864, 7 | 19 "CHS" | 163 "%" |
| 5 | 33, 23, 24, 20 | 4864, 7 | 7 "7" | 20 |
| 6 | 66, 23, 24, 20 | 4864, 7 | 8 "8" | 20 |
| 7 | 99, 23, 24, 20 | 4864, 7 | 9 "9" | 20 |
| 8 | 132, 23, 24, 20 | 4864, 7 | 96 "\/" | 106 "\i" |
| 9 | 0, 46, 24, 20 | 4864, 7 | 18 "EEX" | 162 "% CH" |
| 10 | 33, 46, 24, 20 | 4864, 7 | 4 "4" | 113 "INT" |
| 11 | 66, 46, 24, 20 | 4864, 7 | 5 "5" | 104 "\t\p" |
| 12 | 99, 46, 24, 20 | 4864, 7 | 6 "6" | 99 "LOG" |
| 13 | 132, 46, 24, 20 | 4864, 7 | 95 "\M" | 107 "\X\2" |
| 14 | 0, 69, 24, 20 | 4864, 7 | 25 "\x\>\y" | 24 "DROP" |
| 15 | 33, 69, 24, 20 | 4864, 7 | 1 "1" | 114 "FRAC" |
| 16 | 66, 69, 24, 20 | 4864, 7 | 2 "2" | 102 "\e\p" |
| 17 | 99, 69, 24, 20 | 4864, 7 | 3 "3" | 100 "LN" |
| 18 | 132, 69, 24, 20 | 4864, 7 | 94 "\|" | 108 "\q" |
| 19 | 0, 92, 24, 20 | 5376, 6 | 92 "\g" | 23 "R\d" |
| 20 | 33, 92, 24, 20 | 4864, 7 | 0 "0" | 22 "R\u" |
| 21 | 66, 92, 24, 20 | 4864, 7 | 17 "\." | 159 "CL \S" |
| 22 | 99, 92, 24, 20 | 4864, 7 | 155 "\S +" | 156 "\S -" |
| 23 | 132, 92, 24, 20 | 4864, 7 | 93 "\&" | 105 "\y\p" |
)rows";

// Keypad 1400 is compared with a shorter table that has no columns for the labels and the f
// operation. Those are the same for every key, so the loop checks them as constants instead of
// using KeypadRows.
TEST(KeypadData, TheSmallKeypadMatchesItsRows) {
  const auto* k = ResourceGet<KeypadRecord>(1400);
  // Stops here on a missing keypad, since the loop below reads through the pointer.
  ASSERT_NE(k, nullptr);
  std::vector<std::string> rows;
  for (uint32_t i = 0; i < k->keyCount; ++i) {
    const KeyRecord& key = k->keys[i];
    // Equality, not a bit test: a key that also had the f flag, or any other bit, would fail.
    EXPECT_EQ(key.labels, kKeyShowsG) << "key " << i;
    // Index 1 is the f operation, and 20 is the code the tables write without a label. Because the
    // column is left out of the rows, this line is the only check on it.
    EXPECT_EQ(key.ops[1], 20) << "key " << i;
    EXPECT_EQ(key.pad, 0) << "key " << i;
    // Five cells, with index 2 directly after index 0, to match the unshifted and g columns of
    // kKeypad1400.
    rows.push_back(Row({std::to_string(i), Rect(key.x, key.y, key.width, key.height), Shape(key), Op(key.ops[0]), Op(key.ops[2])}));
  }
  EXPECT_EQ(rows, Lines(kKeypad1400));
}

// Rows: element id, rectangle, text ((none) when empty), font and glyph font.
constexpr const char* kDisplay1300 = R"rows(
| 0x100 | 24, 7, 214, 25 | "1LIN" | 9, 8 |
| 0x200 | 27, 1, 210, 15 | "2LIN" | 7, 1 |
| 0x100 | 27, 17, 210, 15 | "2LIN" | 7, 1 |
| 0x100 | 27, 34, 134, 24 | "MLIN" | 7, 1 |
| 0x10 | 0, 21, 23, 11 | "\f" | 2, 3 |
| 0x20 | 0, 21, 23, 11 | "\g" | 2, 3 |
| 0x100000 | 1, 0, 23, 9 | "DEG" | 8, 1 |
| 0x200000 | 1, 0, 23, 9 | "RAD" | 8, 1 |
| 0x400000 | 1, 0, 23, 9 | "GRD" | 8, 1 |
| 0x1000000 | 1, 10, 23, 9 | "BEG" | 8, 1 |
| 0x2000000 | 1, 10, 23, 9 | "END" | 8, 1 |
| 0x40 | 1, 10, 23, 9 | "STO" | 8, 1 |
| 0x80 | 1, 10, 23, 9 | "RCL" | 8, 1 |
| 0x800000 | 1, 10, 23, 9 | "RUN" | 8, 1 |
| 0x1 | 145, 31, 80, 9 | (none) | 8, 1 |
| 0x4 | 135, 31, 105, 220 | (none) | 8, 1 |
| 0x2 | 3, 31, 125, 9 | (none) | 8, 1 |
)rows";

// The columns are those of kDisplay1300. Several indicators share one rectangle: DEG, RAD and GRD
// all sit at 0, 2, 20, 7, so only the id and the text tell such rows apart.
constexpr const char* kDisplay1000 = R"rows(
| 0x100 | 0, 0, 160, 18 | (none) | 9, 3 |
| 0x10 | 0, 10, 20, 7 | "\f" | 2, 3 |
| 0x20 | 0, 10, 20, 7 | "\g" | 2, 3 |
| 0x40 | 0, 12, 20, 7 | "STO" | 8, 1 |
| 0x80 | 0, 12, 20, 7 | "RCL" | 8, 1 |
| 0x800000 | 0, 12, 20, 7 | "RUN" | 8, 1 |
| 0x100000 | 0, 2, 20, 7 | "DEG" | 8, 1 |
| 0x200000 | 0, 2, 20, 7 | "RAD" | 8, 1 |
| 0x400000 | 0, 2, 20, 7 | "GRD" | 8, 1 |
| 0x1000000 | 155, 2, 5, 7 | "BEG" | 8, 1 |
| 0x2000000 | 155, 2, 5, 7 | "END" | 8, 1 |
)rows";

// An id is not unique within a display: 0x100 stands here three times, with the texts 1LIN, 2LIN
// and MLIN. Rows are therefore matched by position and never looked up by id.
constexpr const char* kDisplay1100 = R"rows(
| 0x100 | 19, 11, 141, 16 | "1LIN" | 9, 3 |
| 0x200 | 21, 11, 139, 7 | "2LIN" | 5, 1 |
| 0x100 | 21, 19, 139, 7 | "2LIN" | 5, 1 |
| 0x100 | 19, 11, 141, 16 | "MLIN" | 5, 1 |
| 0x20 | 19, 2, 9, 7 | "g" | 2, 3 |
| 0x40 | 28, 4, 15, 5 | "STO" | 8, 1 |
| 0x80 | 28, 4, 15, 5 | "RCL" | 8, 1 |
| 0x800000 | 28, 4, 15, 5 | "RUN" | 8, 1 |
| 0x100000 | 1, 1, 15, 5 | "DEG" | 8, 1 |
| 0x200000 | 1, 1, 15, 5 | "RAD" | 8, 1 |
| 0x400000 | 1, 1, 15, 5 | "GRD" | 8, 1 |
| 0x10000 | 1, 10, 15, 5 | "BIN" | 8, 1 |
| 0x20000 | 1, 10, 15, 5 | "OCT" | 8, 1 |
| 0x40000 | 1, 10, 15, 5 | "DEC" | 8, 1 |
| 0x80000 | 1, 10, 15, 5 | "HEX" | 8, 1 |
| 0x4000000 | 1, 19, 15, 5 | "FIX" | 8, 1 |
| 0x8000000 | 1, 19, 15, 5 | "SCI" | 8, 1 |
| 0x10000000 | 1, 19, 15, 5 | "ENG" | 8, 1 |
| 0x20000000 | 1, 19, 15, 5 | "RAT" | 8, 1 |
| 0x1 | 42, 4, 48, 5 | (none) | 8, 1 |
)rows";

// Lists a display's elements in stored order, or nothing when the display is not found, so that
// the comparison in the test fails instead of a null pointer being read. What the rows cannot
// show, the unused text characters and the end field, is checked on the way.
std::vector<std::string> DisplayRows(uint16_t id) {
  std::vector<std::string> rows;
  const auto* d = ResourceGet<DisplayRecord>(id);
  if (!d) return rows;
  for (uint32_t i = 0; i < d->elementCount; ++i) {
    const DisplayElement& e = d->elements[i];
    std::u16string_view text = DisplayElementText(e);
    // The text has room for four characters and the unused ones must be zero. For "g" this checks
    // places 1 to 3, for "1LIN" none, and for an empty text all four.
    for (size_t c = text.size(); c < 4; ++c) EXPECT_EQ(e.text[c], 0) << "display " << id << " element " << i;
    // Checked for every element, including those with a full four-character text, where the loop
    // above has nothing to look at.
    EXPECT_EQ(e.textEnd, 0u) << "display " << id << " element " << i;
    // An empty text is written as (none) without quotes, so it cannot be confused with an element
    // whose text is the word itself. The last cell holds both fonts, as in "9, 8".
    rows.push_back(Row({restext::Hex(e.id), Rect(e.x, e.y, e.width, e.height),
                        text.empty() ? "(none)" : "\"" + restext::Ascii(text) + "\"",
                        std::to_string(e.font) + ", " + std::to_string(e.glyphFont)}));
  }
  return rows;
}

TEST(DisplayData, DisplaysMatchTheirRows) {
  EXPECT_EQ(DisplayRows(1300), Lines(kDisplay1300));
  EXPECT_EQ(DisplayRows(1000), Lines(kDisplay1000));
  EXPECT_EQ(DisplayRows(1100), Lines(kDisplay1100));

  // The debugger's display keeps the lines, the angle, payment timing and
  // message elements of 1300, with the same rectangles, and nothing else.
  std::vector<std::string> debugger;
  // The rows of 1300 form the outer loop, so the selected rows keep the order of that display, and
  // the order is part of what is compared with 5208.
  for (const std::string& row : Lines(kDisplay1300)) {
    // The space at the end of each id is needed. The test below asks whether a row starts with the
    // id, and without the space "0x100" would also accept the rows of 0x100000, and "0x2" those of
    // 0x20 and 0x200.
    for (const char* id : {"0x100 ", "0x200 ", "0x100000 ", "0x200000 ", "0x400000 ", "0x1000000 ", "0x2000000 ", "0x2 "})
      if (row.rfind(std::string("| ") + id, 0) == 0) debugger.push_back(row);
  }
  // Three rows of 0x100, one of 0x200, three angle rows, two payment rows and the one of 0x2 make
  // ten. This guards the selection itself: a prefix that matched nothing would otherwise only show
  // as a difference in the display.
  ASSERT_EQ(debugger.size(), 10u);
  EXPECT_EQ(DisplayRows(5208), debugger);
}

// The buttons are described by a formula instead of a table: button i has id and bitmap 1301 + i
// and starts 10 units after the one before it.
TEST(BarData, EightButtonsInARowWithTheFifthSelected) {
  const auto* bar = ResourceGet<BarRecord>(1300);
  ASSERT_NE(bar, nullptr);
  for (uint8_t b : bar->zero) EXPECT_EQ(b, 0);
  // Ids start at 1301, so 1305 is the button with index 4, the fifth.
  EXPECT_EQ(bar->initial, 1305);
  // Fatal, because the loop below reads eight buttons whatever the count says.
  ASSERT_EQ(bar->buttonCount, 8);
  for (int i = 0; i < 8; ++i) {
    const BarButton& b = bar->buttons[i];
    EXPECT_EQ(b.id, 1301 + i);
    // The step is 10 but the width is 11, so neighbours share one column of units: the first
    // button covers 0 to 10 and the second starts at 10.
    EXPECT_EQ(Rect(b.x, b.y, b.width, b.height), Rect(10 * i, 0, 11, 11)) << "button " << b.id;
    EXPECT_EQ(b.bitmap, 1301 + i) << "button " << b.id;  // the page number's bitmap
  }
}

// Command, rectangle; two hot spots per row, in resource order.
constexpr const char* kImageMap3525 = R"rows(
| 3504 | 1, 1, 29, 17 | 3505 | 31, 1, 29, 17 |
| 3508 | 1, 19, 19, 17 | 3507 | 21, 19, 19, 17 |
| 3506 | 41, 19, 19, 17 | 3511 | 1, 37, 19, 17 |
| 3510 | 21, 37, 19, 17 | 3509 | 41, 37, 19, 17 |
| 3514 | 1, 55, 19, 17 | 3513 | 21, 55, 19, 17 |
| 3512 | 41, 55, 19, 17 | 3515 | 1, 73, 19, 17 |
| 3516 | 21, 73, 19, 17 | 3517 | 41, 73, 19, 17 |
)rows";

// Decodes the image map from its bytes: a header of three little-endian 16-bit words (normal
// bitmap, pressed bitmap, number of hot spots), then for each hot spot five words holding the
// command, x, y, width and height.
TEST(ImageMapData, InputKeypadDecodesToItsHotSpots) {
  std::span<const uint8_t> raw = RawResourceData(3525);
  // 6 bytes of header and 14 spots of 10 bytes make 146. Every read below stays inside that
  // length, the last one ending at 6 + 130 + 10, so this check has to stay fatal and come first.
  ASSERT_EQ(raw.size(), 6u + 14 * 10);
  const uint8_t* p = raw.data();
  EXPECT_EQ(bytes::GetLE16(p), 3526);  // normal bitmap
  EXPECT_EQ(bytes::GetLE16(p + 2), 0);  // no pressed bitmap
  // The stored count must agree with the one that follows from the size, since the loop uses the
  // fixed number 14.
  ASSERT_EQ(bytes::GetLE16(p + 4), 14);
  std::vector<std::string> spots;
  for (int i = 0; i < 14; ++i) {
    const uint8_t* s = p + 6 + 10 * i;
    // Coordinates are read as signed words, so a negative one would show as such in the row. The
    // command is read separately, as an unsigned word.
    auto word = [&](int k) { return static_cast<int16_t>(bytes::GetLE16(s + 2 * k)); };
    // Yields half a table row, such as "3504 | 1, 1, 29, 17". Word 0 is the command, so the
    // rectangle starts at word 1.
    spots.push_back(std::to_string(bytes::GetLE16(s)) + " | " + Rect(word(1), word(2), word(3), word(4)));
  }
  std::vector<std::string> rows;
  // Pairs the spots to match the two per line of the table. Reading i + 1 relies on the number of
  // spots being even; with an odd number the last step would run past the end.
  for (size_t i = 0; i < spots.size(); i += 2) rows.push_back("| " + spots[i] + " | " + spots[i + 1] + " |");
  EXPECT_EQ(rows, Lines(kImageMap3525));
  // The header names its bitmap only by id, and asking for raw data under that id gives an empty
  // span.
  EXPECT_TRUE(RawResourceData(3526).empty());
}

// Components, keys and forms name other resources by id; all must exist.
TEST(SkinReferences, EveryReferencedResourceExists) {
  // One pass over the whole resource table, looking into the three kinds of record that refer to
  // others. The checks are not fatal, so a single run reports every reference that does not
  // resolve.
  for (const ResourceEntry& e : ResourceTableEntries()) {
    if (e.type == kResLayout) {
      const auto& l = *static_cast<const LayoutRecord*>(e.data);
      for (uint32_t i = 0; i < l.componentCount; ++i) {
        const LayoutComponent& c = l.components[i];
        // A soft-key row is built from the keypad with its id.
        uint32_t type = c.type == kComponentSoftRow ? kResKeypad : c.type;
        // The lookup needs the type as well as the id, because numbers repeat across types: 1000
        // is an alert, a keypad and a display. The message prints the component's own type, before
        // the soft-key row was mapped to a keypad.
        EXPECT_NE(ResourceFind(type, c.id), nullptr) << "layout " << e.id << " component " << restext::Tag(c.type) << " " << c.id;
      }
    }
    if (e.type == kResKeypad) {
      const auto& k = *static_cast<const KeypadRecord*>(e.data);
      for (uint32_t i = 0; i < k.keyCount; ++i) {
        uint32_t shape = KeyShapeId(k.keys[i].shape);
        // The shape id is first separated from the colour it is packed with. Looking up the packed
        // value would search for an id that includes the colour.
        EXPECT_NE(ResourceFind(kResShape, static_cast<uint16_t>(shape)), nullptr) << "keypad " << e.id << " key " << i;
        // Colours 0 to 12 are accepted. The colour is an index and not a resource id, so a range
        // check takes the place of a lookup.
        EXPECT_LT(KeyColour(k.keys[i].shape), 13u) << "keypad " << e.id << " key " << i;
      }
    }
    if (e.type == kResForm) {
      // A form is stored as consecutive records without a count, and a record with tag 0 ends it.
      // The loop relies on that last record.
      for (const FormRecord* r = static_cast<const FormRecord*>(e.data); r->tag; ++r)
        if (r->tag == kResDisplay) {
          // A display control has no separate field for its resource: its control id is also the
          // id of the display it shows, so renumbering one means renumbering the other.
          EXPECT_NE(ResourceFind(kResDisplay, r->id), nullptr) << "form " << e.id;
        }
    }
  }
}

}  // namespace
