/*
 * Parses a big-endian font record into a DecodedFont and expands that into a FontSource.
 * DecodeFont checks the table bounds and the order of the locations once; Ink and ToSource then
 * index the tables directly, so they need a font that DecodeFont has accepted. Glyphs are
 * addressed by index rather than by character code, and GlyphIndex makes that translation.
 */
#include "resources/fonts/nfnt_decode.h"

#include "host/sys/byte_order.h"
#include "resources/fonts/nfnt_layout.h"

namespace nfnt {

int DecodedFont::GlyphIndex(int c) const {
  // The range tests must come first, because c - first is a valid table index only inside the
  // range.
  if (c < first || c > last || offsetWidths[c - first] == kNoGlyph) return MissingIndex();
  return c - first;
}

bool DecodedFont::Ink(int index, int x, int y) const {
  const int column = locations[index] + x;
  // The leftmost pixel is the top bit of its byte: strike column 10 is in byte 1 of the row and is
  // shifted right by 5.
  return (strike[static_cast<size_t>(y) * rowWords * 2 + column / 8] >> (7 - column % 8)) & 1;
}

// Fills a local font and moves it to *out after the last check, so a failure leaves *out as it
// was. The error pointer must be valid, and the string is written only on failure.
bool DecodeFont(std::span<const uint8_t> record, DecodedFont* out, std::string* error) {
  auto fail = [error](const std::string& what) {
    *error = what;
    return false;
  };
  // The word reader below has no bounds check of its own, so the whole header must be known to be
  // present first.
  if (record.size() < static_cast<size_t>(kHeaderBytes)) return fail("shorter than the header");
  auto word = [&](size_t w) { return bytes::GetBE16(record.data() + 2 * w); };
  DecodedFont f;
  f.fontType = word(kFontType);
  f.first = word(kFirstChar);
  f.last = word(kLastChar);
  f.widMax = word(kWidMax);
  f.kernMax = static_cast<int16_t>(word(kKernMax));
  f.nDescent = static_cast<int16_t>(word(kNDescent));
  f.rectWidth = word(kFRectWidth);
  f.rectHeight = word(kFRectHeight);
  f.owTLoc = word(kOwTLoc);
  f.ascent = word(kAscent);
  f.descent = word(kDescent);
  f.leading = word(kLeading);
  f.rowWords = word(kRowWords);
  if (f.last < f.first) return fail("lastChar is below firstChar");

  // One entry for each character, one for the missing glyph and a closing one: characters 32 to
  // 126 give 95 + 2 = 97.
  const size_t entries = static_cast<size_t>(f.last - f.first) + 3;
  const size_t strikeBytes = static_cast<size_t>(f.rowWords) * 2 * f.rectHeight;
  const size_t locationByte = kHeaderBytes + strikeBytes;
  // An owTLoc of 18 puts the table at byte 16 + 36 = 52.
  const size_t owByte = kOwTLocByte + 2 * static_cast<size_t>(f.owTLoc);
  if (locationByte + 2 * entries > record.size()) return fail("the location table runs past the end");
  if (owByte + 2 * entries > record.size()) return fail("the offset/width table runs past the end");
  f.strike = record.subspan(kHeaderBytes, strikeBytes);
  for (size_t i = 0; i < entries; ++i) {
    f.locations.push_back(bytes::GetBE16(record.data() + locationByte + 2 * i));
    f.offsetWidths.push_back(bytes::GetBE16(record.data() + owByte + 2 * i));
  }
  const int strikeWidth = f.rowWords * 16;
  // Rising locations that stay within the strike keep ImageWidth from going negative and keep the
  // columns Ink reads inside their row.
  for (size_t i = 0; i + 1 < entries; ++i)
    if (f.locations[i] > f.locations[i + 1] || f.locations[i + 1] > strikeWidth)
      return fail("location " + std::to_string(i + 1) + " is out of order or past the strike");
  if (f.offsetWidths.back() != kNoGlyph) return fail("the offset/width table does not end with 0xFFFF");
  *out = std::move(f);
  return true;
}

FontSource ToSource(const DecodedFont& font, uint16_t id) {
  FontSource s;
  s.id = id;
  s.first = font.first;
  s.last = font.last;
  s.cellWidth = font.rectWidth;
  s.height = font.rectHeight;
  s.ascent = font.ascent;
  s.descent = font.descent;
  s.leading = font.leading;
  // Widens a glyph's image to its full advance: with offset 1 and advance 6, image column 0 lands
  // in column 1 of a 6-pixel row.
  auto glyph = [&](int index) {
    Glyph g;
    g.advance = font.Advance(index);
    g.pixels.assign(static_cast<size_t>(g.advance) * s.height, 0);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < font.ImageWidth(index); ++x) {
        const int tx = font.Offset(index) + x;
        // Ink at or beyond the advance is dropped, as it would land in the next row or past the
        // end of the pixels.
        if (font.Ink(index, x, y) && tx < g.advance) g.pixels[static_cast<size_t>(y) * g.advance + tx] = 1;
      }
    return g;
  };
  // Characters without a glyph stay out of the map, so that PackFont marks them kNoGlyph again.
  // The counter is an int because a 16-bit one would wrap at 65535 and the loop would not end.
  for (int c = font.first; c <= font.last; ++c)
    if (font.offsetWidths[c - font.first] != kNoGlyph) s.glyphs[c] = glyph(c - font.first);
  s.missing = glyph(font.MissingIndex());
  return s;
}

}  // namespace nfnt
