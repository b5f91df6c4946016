// Which fonts draw the built-in texts: the label instructions of the key shape
// programs with their font and glyph font, the bitmap font behind each font
// number, and how a label splits into text-font and glyph-font characters.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace nfnt {

// Bitmap font resource that draws font number's text on this screen (scale
// class 1): fonts 0 to 5, and font 8, whose small labels are drawn with font
// 0's pixel art; 0 for the other platform fonts and for anything else.
uint16_t BitmapFontId(uint32_t fontNumber);

enum class LabelSlot { kMain, kF, kG, kMainStacked };

struct LabelPlace {
  LabelSlot slot;
  int x, y, width, height;  // resource units from the key's position
  uint32_t font, glyphFont;
};

// Every label instruction of a shape program, in program order (both branches
// of each condition).
std::vector<LabelPlace> LabelPlaces(const int16_t* program);

struct LabelChar {
  char16_t c;
  bool fromGlyphFont;
};

// A backslash takes the next character from the glyph font; a backslash at the
// end is drawn as itself from the text font.
std::vector<LabelChar> SplitLabel(std::u16string_view label);

}  // namespace nfnt
