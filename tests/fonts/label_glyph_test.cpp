// No built-in text draws a missing glyph: every key label of every keypad (and
// every operation label a key can be given), in the fonts its key shape
// names, and every text of the built-in displays.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/calc_state.h"
#include "engine/operations.h"
#include "resources/resource_table.h"
#include "tests/fonts/font_test_support.h"

namespace {

using fonttest::CharName;
using fonttest::Font;

class BuiltInTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every font number drawn with a bitmap font: 0 to 5, and the small
    // labels' font 8.
    for (uint32_t n = 0; n < 10; ++n)
      if (nfnt::BitmapFontId(n)) fonts_.emplace(n, Font(n));
  }
  void TearDown() override { CalcSetSeparators(u'.', u','); }

  // The characters of a label that a bitmap font would draw as the missing
  // glyph, following the backslash rule; platform fonts are not checked.
  std::string Missing(std::u16string_view label, uint32_t font, uint32_t glyphFont) const {
    std::string missing;
    for (const nfnt::LabelChar& ch : nfnt::SplitLabel(label)) {
      const uint32_t number = ch.fromGlyphFont ? glyphFont : font;
      const auto font = fonts_.find(number);
      if (font != fonts_.end() && !font->second.HasGlyph(ch.c))
        missing += CharName(ch.c) + " of font " + std::to_string(number) + " ";
    }
    return missing;
  }

  std::map<uint32_t, nfnt::DecodedFont> fonts_;
};

std::string Ascii(std::u16string_view s) { return std::string(s.begin(), s.end()); }

TEST_F(BuiltInTexts, EveryKeyLabelHasItsGlyphs) {
  // Labels are copied into keys cut to seven characters.
  auto label = [](int op) { return OperationLabel(op).substr(0, 7); };
  for (char16_t point : {u'.', u','}) {
    CalcSetSeparators(point, point == u'.' ? u',' : u'.');
    ASSERT_EQ(OperationLabel(op::kPoint), std::u16string(u"\\") + point);
    // The keys of the built-in keypads, each label in the fonts of its place
    // on the key's shape.
    std::set<std::pair<uint32_t, uint32_t>> fontPairs;
    for (uint16_t keypadId : {1000, 1400, 1500}) {
      const KeypadRecord* keypad = ResourceGet<KeypadRecord>(keypadId);
      ASSERT_NE(keypad, nullptr) << keypadId;
      for (uint32_t k = 0; k < keypad->keyCount; ++k) {
        const KeyRecord& key = keypad->keys[k];
        const ShapeRecord* shape = ResourceGet<ShapeRecord>(static_cast<uint16_t>(KeyShapeId(key.shape)));
        ASSERT_NE(shape, nullptr);
        const auto places = nfnt::LabelPlaces(shape->program);
        ASSERT_FALSE(places.empty()) << "shape " << KeyShapeId(key.shape);
        for (const nfnt::LabelPlace& place : places) {
          fontPairs.insert({place.font, place.glyphFont});
          const int slot = place.slot == nfnt::LabelSlot::kF ? 1 : place.slot == nfnt::LabelSlot::kG ? 2 : 0;
          const std::u16string text = label(key.ops[slot]);
          EXPECT_EQ(Missing(text, place.font, place.glyphFont), "")
              << "keypad " << keypadId << " key " << k << " label \"" << Ascii(text) << "\"";
        }
      }
    }
    // Soft-key pages and key assignments can put any operation on a key.
    ASSERT_TRUE(fontPairs.count({2, 3}) && fontPairs.count({8, 1}));
    for (auto [font, glyphFont] : fontPairs)
      for (int op = 0; op < kOperationCount; ++op)
        EXPECT_EQ(Missing(label(op), font, glyphFont), "")
            << "operation " << op << " \"" << Ascii(label(op)) << "\" in fonts " << font << "/" << glyphFont;
  }
}

TEST_F(BuiltInTexts, EveryDisplayTextHasItsGlyphs) {
  // What a line can show: numbers in every format and base (the suffix is
  // drawn in a platform font), the error, infinity, and the register labels.
  const std::u16string kNumberCharacters = u"0123456789ABCDEF.,-+e Inf-e-...X: Y: Z: T: ";
  int lines = 0, texts = 0;
  for (const ResourceEntry& entry : ResourceTableEntries()) {
    if (entry.type != kResDisplay) continue;
    const auto* display = static_cast<const DisplayRecord*>(entry.data);
    for (uint32_t i = 0; i < display->elementCount; ++i) {
      const DisplayElement& e = display->elements[i];
      const std::string where = "display " + std::to_string(entry.id) + " element " + std::to_string(i);
      if (e.id >= 256 && e.id <= 32768) {
        ++lines;
        for (char16_t c : kNumberCharacters)
          EXPECT_EQ(Missing(std::u16string(1, c), e.font, e.glyphFont), "") << where;
        continue;
      }
      ++texts;
      EXPECT_EQ(Missing(DisplayElementText(e), e.font, e.glyphFont), "") << where;
      // The function-set name is followed by the down-arrow glyph.
      if (e.id == 0x1) {
        EXPECT_EQ(Missing(u"\\D", e.font, e.glyphFont), "") << where;
      }
    }
  }
  EXPECT_GT(lines, 0);
  EXPECT_GT(texts, 0);
  // The display fonts hold the same characters, whichever display uses them.
  for (uint32_t number : {4u, 5u})
    for (char16_t c : kNumberCharacters)
      EXPECT_TRUE(fonts_.at(number).HasGlyph(c)) << CharName(c) << " font " << number;
}

}  // namespace
