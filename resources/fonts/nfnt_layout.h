// The Macintosh bitmap font record ('FONT'/'NFNT'), big-endian 16-bit words:
//
//   0 fontType   1 firstChar  2 lastChar   3 widMax     4 kernMax
//   5 nDescent   6 fRectWidth 7 fRectHeight 8 owTLoc    9 ascent
//  10 descent   11 leading   12 rowWords
//
// then the strike (fRectHeight rows of rowWords words, the most significant bit
// leftmost, 1 = ink), the location table and the offset/width table, each
// lastChar - firstChar + 3 words. Glyph i (character firstChar + i; the last
// one, i = lastChar - firstChar + 1, is the missing glyph) is strike columns
// location[i] to location[i + 1]; its offset/width word holds the offset from
// the pen position to its first column (high byte) and its advance width (low
// byte), or 0xFFFF when the character has no glyph. The offset/width table
// starts owTLoc words after word 8, that is at byte 16 + 2 * owTLoc, and ends
// with 0xFFFF.
#pragma once

#include <cstdint>

namespace nfnt {

constexpr uint16_t kFontTypeProportional = 0x9000;
constexpr uint16_t kNoGlyph = 0xFFFF;
constexpr int kHeaderBytes = 26;
constexpr int kOwTLocByte = 16;  // owTLoc counts words from itself

enum HeaderWord {
  kFontType, kFirstChar, kLastChar, kWidMax, kKernMax, kNDescent, kFRectWidth, kFRectHeight,
  kOwTLoc, kAscent, kDescent, kLeading, kRowWords,
};

}  // namespace nfnt
