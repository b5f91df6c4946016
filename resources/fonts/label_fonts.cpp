/*
 * Finds the labels that key shape programs draw and tells which fonts supply their characters.
 * LabelPlaces reads the font numbers out of a program, BitmapFontId turns such a number into a
 * bitmap font resource id, and SplitLabel decides for each character of a label's text which of
 * the two fonts it takes. The functions share no state and can be called in any order.
 */
#include "resources/fonts/label_fonts.h"

#include <iterator>

#include "resources/shape_program.h"

namespace nfnt {

// Fonts 6, 7 and 9 have a 0 entry, and numbers from 10 up fail the bounds check and give 0 too.
uint16_t BitmapFontId(uint32_t fontNumber) {
  // Font 8, the small labels, is drawn with font 0's pixel art on this screen.
  static constexpr uint16_t kIds[] = {32263, 32391, 32523, 32655, 32152, 32138, 0, 0, 32263, 0};
  return fontNumber < std::size(kIds) ? kIds[fontNumber] : 0;
}

std::vector<LabelPlace> LabelPlaces(const int16_t* program) {
  std::vector<LabelPlace> places;
  // Each case must step over exactly its instruction's operands, or an operand would be read as
  // the next instruction. The program has to end with kShapeEnd, since no length is passed.
  for (const int16_t* p = program; *p != kShapeEnd;) {
    const int16_t word = *p++;
    switch (word) {
      case kShapeMain:
      case kShapeFLabel:
      case kShapeGLabel:
      case kShapeMainStacked: {
        const LabelSlot slot = word == kShapeMain     ? LabelSlot::kMain
                               : word == kShapeFLabel ? LabelSlot::kF
                               : word == kShapeGLabel ? LabelSlot::kG
                                                      : LabelSlot::kMainStacked;
        places.push_back({slot, p[0], p[1], p[2], p[3], static_cast<uint32_t>(p[4]), static_cast<uint32_t>(p[5])});
        p += 6;
        break;
      }
      case kShapeFill:
      case kShapeFrame:
      case kShapeInvert: p += 5; break;
      case kShapeLine:
      case kShapeDots:
      case kShapeGroup: p += 4; break;
      case kShapeBitmap: p += 3; break;
      case kShapeForeground:
      case kShapeBackground:
      case kShapeTextColour: p += 1; break;
      // The condition is one word, and the light and dark conditions take one word more.
      case kShapeIf: {
        const int16_t condition = *p++;
        if (condition == kShapeIfLight || condition == kShapeIfDark) ++p;
        break;
      }
      default: break;  // no operands: nop, else, end if, group end
    }
  }
  return places;
}

std::vector<LabelChar> SplitLabel(std::u16string_view label) {
  std::vector<LabelChar> out;
  for (size_t i = 0; i < label.size(); ++i) {
    // The text a, backslash, b gives a from the text font and b from the glyph font. Two
    // backslashes in a row give a single backslash from the glyph font.
    if (label[i] == u'\\' && i + 1 < label.size())
      out.push_back({label[++i], true});
    else
      out.push_back({label[i], false});
  }
  return out;
}

}  // namespace nfnt
