/*
 * Turns the bytes of an NFNT resource into a strike bitmap and two per-glyph tables, then answers
 * glyph lookups from those tables. Building checks that the strike and both tables lie inside the
 * resource before reading them, and leaves the font empty on failure. Lookups index the tables
 * without a size check, so they need a font that was built successfully. The font owns its strike
 * until it is released.
 */
#include "ui/draw/bitmap_font.h"

#include "host/sys/byte_order.h"

using bytes::GetBE16;

namespace {

// Header words read: firstChar 1, lastChar 2, fRectHeight 7, owTLoc 8,
// ascent 9, descent 10, rowWords 12. The strike starts at byte 26.
constexpr size_t kStrikeStart = 26;

// The caller checks the size first: word 12, the last one read, is bytes 24 and 25, so 26 bytes
// cover every header read.
uint16_t Word(std::span<const uint8_t> b, size_t index) { return GetBE16(b.data() + 2 * index); }

}  // namespace

// A strike already held by font is forgotten, not destroyed, so release the font before building
// into it again.
Status bitmapFontBuild(std::span<const uint8_t> nfnt, BitmapFont* font) {
  *font = BitmapFont{};
  if (nfnt.size() < kStrikeStart) return ERR_FONT_MALFORMED;
  const uint16_t first = Word(nfnt, 1), last = Word(nfnt, 2);
  const int32_t height = static_cast<int16_t>(Word(nfnt, 7));
  const uint16_t owTLoc = Word(nfnt, 8);
  const uint16_t rowWords = Word(nfnt, 12);
  if (last < first || height <= 0 || rowWords == 0) return ERR_FONT_MALFORMED;
  const size_t entries = static_cast<size_t>(last - first) + 3;  // every glyph, the missing one and the end
  const size_t rowBytes = 2u * rowWords;
  const size_t strikeEnd = kStrikeStart + rowBytes * static_cast<size_t>(height);
  const size_t locationEnd = strikeEnd + 2 * entries;
  // owTLoc counts words from its own place, word 8 at byte 16: a value of 100 puts the table at
  // byte 216.
  const size_t owStart = 16 + 2 * static_cast<size_t>(owTLoc);
  if (locationEnd > nfnt.size() || owStart + 2 * entries > nfnt.size()) return ERR_FONT_MALFORMED;

  font->firstChar = first;
  font->lastChar = last;
  font->rectHeight = height;
  font->ascent = static_cast<int16_t>(Word(nfnt, 9));
  font->descent = static_cast<int16_t>(Word(nfnt, 10));
  const int32_t strikeWidth = 16 * rowWords;
  for (size_t i = 0; i < entries; ++i) {
    const uint16_t location = GetBE16(nfnt.data() + strikeEnd + 2 * i);
    // Locations must not fall, since a glyph's width is the next entry less its own.
    if (location > strikeWidth || (i > 0 && location < font->locations.back())) {
      *font = BitmapFont{};
      return ERR_FONT_MALFORMED;
    }
    font->locations.push_back(location);
    font->offsetWidth.push_back(GetBE16(nfnt.data() + owStart + 2 * i));
  }
  font->strike = HostCreateBitmap(strikeWidth, height);
  if (!font->strike) {
    *font = BitmapFont{};
    return ERR_NO_MEMORY;
  }
  // Ink becomes black, so that a colourising copy paints it in the text colour.
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = nfnt.data() + kStrikeStart + rowBytes * static_cast<size_t>(y);
    for (int32_t x = 0; x < strikeWidth; ++x)
      if (row[x / 8] >> (7 - x % 8) & 1) HostSetPixel(font->strike, x, y, kHostBlack);
  }
  return ERR_NONE;
}

void bitmapFontRelease(BitmapFont* font) {
  if (font->strike) HostDestroyBitmap(font->strike);
  *font = BitmapFont{};
}

bool bitmapFontHasGlyph(const BitmapFont& font, uint32_t c) {
  return c >= font.firstChar && c <= font.lastChar && font.offsetWidth[c - font.firstChar] != 0xFFFF;
}

Glyph bitmapFontGlyph(const BitmapFont& font, uint32_t c) {
  const size_t missing = static_cast<size_t>(font.lastChar - font.firstChar) + 1;
  size_t i = missing;
  if (c >= font.firstChar && c <= font.lastChar) {
    i = c - font.firstChar;
    if (font.offsetWidth[i] == 0xFFFF) i = missing;
  }
  const uint16_t ow = font.offsetWidth[i];
  if (ow == 0xFFFF) return Glyph{0, 0, 0, 0};  // not even a missing glyph
  // Entry i + 1 exists even for the missing glyph, because the tables carry one more entry for the
  // end.
  return Glyph{ow >> 8, ow & 0xFF, font.locations[i], font.locations[i + 1] - font.locations[i]};
}
