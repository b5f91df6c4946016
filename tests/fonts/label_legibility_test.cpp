// Labels read as what they say: the letters that look alike at this size are
// drawn apart in every font that draws labels, and every label place of the
// desktop's layouts is tall enough for the fonts drawn in it, so no label
// loses its top or bottom rows.
#include <set>
#include <string>
#include <vector>

#include "resources/resource_table.h"
#include "tests/fonts/font_test_support.h"

namespace {

using fonttest::CharName;
using fonttest::Font;

// The layouts the desktop shows (1000 is replaced by 1300), and the debugger's
// display, which its form builds in the screen's class.
constexpr uint16_t kDesktopLayouts[] = {1300, 1400};
constexpr uint16_t kFormDisplay = 5208;
constexpr int kScreenFactor = 4;  // scale class 1: logical units per pixel

int LayoutFactor(const LayoutRecord& layout) {
  if (layout.flags & kLayoutScaleClass1) return 4;
  if (layout.flags & kLayoutScaleClass2) return 3;
  return 6;
}

// A text font or glyph font and where its labels are drawn.
struct Use {
  uint32_t font;
  bool glyphs;  // the glyph font of its place
  std::string where;
  int heightUnits;  // the place's height in logical units
};

void AddLabelFonts(std::u16string_view text, uint32_t font, uint32_t glyphFont, const std::string& where, int height,
                   std::vector<Use>* uses) {
  std::set<bool> fromGlyphFont;
  for (const nfnt::LabelChar& c : nfnt::SplitLabel(text)) fromGlyphFont.insert(c.fromGlyphFont);
  for (bool glyphs : fromGlyphFont) uses->push_back({glyphs ? glyphFont : font, glyphs, where, height});
}

void AddDisplay(uint16_t id, int factor, std::vector<Use>* uses) {
  const DisplayRecord* display = ResourceGet<DisplayRecord>(id);
  ASSERT_NE(display, nullptr) << id;
  for (uint32_t i = 0; i < display->elementCount; ++i) {
    const DisplayElement& e = display->elements[i];
    if (e.id >= 0x100 && e.id <= 0x8000) continue;  // lines draw numbers, not labels
    const std::string where = "display " + std::to_string(id) + " element " + std::to_string(i);
    const int height = e.height * factor;
    if (e.id == 0x1) {
      AddLabelFonts(u"Numbrel Pro\\D", e.font, e.glyphFont, where, height, uses);  // the name, then its arrow
    } else if (e.id == 0x2) {
      uses->push_back({e.font, false, where, height});  // the message: plain text
    } else if (e.id != 0x4) {
      AddLabelFonts(DisplayElementText(e), e.font, e.glyphFont, where, height, uses);
    }
  }
}

// Every key label place, with both of its fonts: a key can be given any
// operation's label, with or without glyphs.
void AddKeypad(uint16_t id, int factor, std::vector<Use>* uses) {
  const KeypadRecord* keypad = ResourceGet<KeypadRecord>(id);
  ASSERT_NE(keypad, nullptr) << id;
  for (uint32_t k = 0; k < keypad->keyCount; ++k) {
    const ShapeRecord* shape = ResourceGet<ShapeRecord>(static_cast<uint16_t>(KeyShapeId(keypad->keys[k].shape)));
    ASSERT_NE(shape, nullptr);
    for (const nfnt::LabelPlace& place : nfnt::LabelPlaces(shape->program)) {
      const std::string where = "keypad " + std::to_string(id) + " key " + std::to_string(k);
      uses->push_back({place.font, false, where, place.height * factor});
      uses->push_back({place.glyphFont, true, where, place.height * factor});
    }
  }
}

std::vector<Use> DesktopLabelUses() {
  std::vector<Use> uses;
  for (uint16_t id : kDesktopLayouts) {
    const LayoutRecord* layout = ResourceGet<LayoutRecord>(id);
    EXPECT_NE(layout, nullptr) << id;
    if (!layout) continue;
    const int factor = LayoutFactor(*layout);
    for (uint32_t i = 0; i < layout->componentCount; ++i) {
      const LayoutComponent& c = layout->components[i];
      if (c.type == kResDisplay) AddDisplay(c.id, factor, &uses);
      if (c.type == kResKeypad || c.type == kComponentSoftRow) AddKeypad(c.id, factor, &uses);
    }
  }
  AddDisplay(kFormDisplay, kScreenFactor, &uses);
  return uses;
}

TEST(LabelLegibility, EveryLabelPlaceIsTallEnoughForItsFonts) {
  const std::vector<Use> uses = DesktopLabelUses();
  ASSERT_FALSE(uses.empty());
  std::set<uint32_t> bitmapFonts;
  for (const Use& u : uses) {
    if (!nfnt::BitmapFontId(u.font)) continue;  // a face the platform lays out
    bitmapFonts.insert(u.font);
    const nfnt::DecodedFont f = Font(u.font);
    EXPECT_LE(f.rectHeight * kScreenFactor, u.heightUnits)
        << u.where << ": font " << u.font << " is " << f.rectHeight << " pixels high";
  }
  // The labels are drawn with bitmap fonts only, the small ones included.
  EXPECT_TRUE(bitmapFonts.count(8)) << "font 8 is drawn with a bitmap font";
}

// The pixels of a glyph on its advance box, as rows of '#' and '.'.
std::vector<std::string> Picture(const nfnt::DecodedFont& f, char16_t c) {
  const int i = f.GlyphIndex(c);
  std::vector<std::string> rows(f.rectHeight, std::string(f.rectWidth + 8, '.'));
  for (int y = 0; y < f.rectHeight; ++y)
    for (int x = 0; x < f.ImageWidth(i); ++x)
      if (f.Ink(i, x, y)) rows[y][f.Offset(i) + x] = '#';
  return rows;
}

int Differences(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  int n = 0;
  for (size_t y = 0; y < a.size(); ++y)
    for (size_t x = 0; x < a[y].size(); ++x) n += a[y][x] != b[y][x];
  return n;
}

TEST(LabelLegibility, LettersThatLookAlikeAreDrawnApartInEveryLabelFont) {
  // A single stray pixel does not tell two letters apart at a glance.
  constexpr int kAtLeast = 3;
  const std::u16string lookAlike = u"CGOQ0";
  std::set<uint32_t> textFonts;
  for (const Use& u : DesktopLabelUses())
    if (nfnt::BitmapFontId(u.font) && !u.glyphs) textFonts.insert(u.font);
  ASSERT_FALSE(textFonts.empty());
  for (uint32_t number : textFonts) {
    const nfnt::DecodedFont f = Font(number);
    for (size_t i = 0; i < lookAlike.size(); ++i) {
      ASSERT_TRUE(f.HasGlyph(lookAlike[i])) << CharName(lookAlike[i]) << " font " << number;
      for (size_t j = i + 1; j < lookAlike.size(); ++j)
        EXPECT_GE(Differences(Picture(f, lookAlike[i]), Picture(f, lookAlike[j])), kAtLeast)
            << CharName(lookAlike[i]) << " and " << CharName(lookAlike[j]) << " in font " << number;
    }
  }
}

}  // namespace
