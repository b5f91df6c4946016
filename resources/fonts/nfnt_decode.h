// Reads an NFNT record (layout in nfnt_layout.h) back into its fields and
// glyphs, checking every table against the record's size. Used by the tests,
// the glyph sheet and the round trip that proves the packer stable.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "resources/fonts/font_source.h"

namespace nfnt {

struct DecodedFont {
  uint16_t fontType = 0, first = 0, last = 0, widMax = 0;
  int16_t kernMax = 0, nDescent = 0;
  uint16_t rectWidth = 0, rectHeight = 0, owTLoc = 0, ascent = 0, descent = 0, leading = 0, rowWords = 0;
  std::span<const uint8_t> strike;     // rectHeight rows of rowWords * 2 bytes
  std::vector<uint16_t> locations;     // last - first + 3 entries
  std::vector<uint16_t> offsetWidths;  // last - first + 3 entries, the last 0xFFFF

  int MissingIndex() const { return last - first + 1; }
  // The glyph drawn for character c: c's own, or the missing glyph when c is
  // outside the range or has no entry.
  int GlyphIndex(int c) const;
  bool HasGlyph(int c) const { return GlyphIndex(c) != MissingIndex(); }
  int Offset(int index) const { return offsetWidths[index] >> 8; }
  int Advance(int index) const { return offsetWidths[index] & 0xFF; }
  int ImageWidth(int index) const { return locations[index + 1] - locations[index]; }
  // Pixel (x, y) of a glyph's image, x from 0 to ImageWidth - 1.
  bool Ink(int index, int x, int y) const;
};

// The record must outlive the result (the strike points into it). False, with
// the reason in *error, when a field or table does not fit the record.
bool DecodeFont(std::span<const uint8_t> record, DecodedFont* out, std::string* error);

// The glyphs as a source again: each glyph's advance-wide rows with its image
// at its offset. Packing the result gives the record back.
FontSource ToSource(const DecodedFont& font, uint16_t id);

}  // namespace nfnt
