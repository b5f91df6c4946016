/*
 * Builds a font record in two passes over the glyphs. The first pass measures each glyph's inked
 * columns and assigns its place in the strike, which fixes the size of every table and so the size
 * of the record. The second pass sets the ink bits at those places. Both passes use the same array
 * of glyph pointers, indexed by character code minus the first code, with the missing glyph at the
 * end.
 */
#include "resources/fonts/nfnt_pack.h"

#include <algorithm>

#include "host/sys/byte_order.h"
#include "resources/fonts/nfnt_layout.h"

namespace nfnt {
namespace {

struct Column {
  int first = 0;  // first inked column, or the advance when there is none
  int width = 0;  // inked columns from first to the last inked one
};

// Scans every pixel for the leftmost and rightmost ink. Starting left at the advance and right at
// -1 lets the first inked pixel replace both.
Column InkedColumns(const Glyph& g, int height) {
  int left = g.advance, right = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < g.advance; ++x)
      if (g.Ink(x, y)) left = std::min(left, x), right = std::max(right, x);
  // A blank glyph, such as a space, takes no strike columns and has offset 0, so only its advance
  // is stored.
  if (right < 0) return {0, 0};
  return {left, right - left + 1};
}

void Put(std::vector<uint8_t>* out, size_t word, uint16_t value) { bytes::PutBE16(out->data() + 2 * word, value); }

}  // namespace

std::vector<uint8_t> PackFont(const FontSource& font, std::string* error) {
  const int count = font.last - font.first + 1;  // characters; the missing glyph follows
  std::vector<const Glyph*> glyphs(count + 1, nullptr);
  for (const auto& [code, glyph] : font.glyphs) {
    if (code < font.first || code > font.last) {
      *error = "glyph " + std::to_string(code) + " lies outside the range";
      return {};
    }
    glyphs[code - font.first] = &glyph;
  }
  glyphs[count] = &font.missing;

  std::vector<Column> columns(count + 1);
  // Both tables have one entry more than there are glyphs. Filling offsetWidths with kNoGlyph
  // marks the characters without a glyph and also supplies the closing entry.
  std::vector<uint16_t> locations(count + 2, 0), offsetWidths(count + 2, kNoGlyph);
  int strikeWidth = 0, widMax = 0;
  for (int i = 0; i <= count; ++i) {
    // Set before the null check, so a character without a glyph starts where the next one starts
    // and has an image width of 0.
    locations[i] = static_cast<uint16_t>(strikeWidth);
    if (!glyphs[i]) continue;
    const Glyph& g = *glyphs[i];
    // The advance is stored in one byte, hence the limit of 255. For the missing glyph the message
    // gives the code last + 1.
    if (g.advance > font.cellWidth || g.advance > 255) {
      *error = "glyph " + std::to_string(font.first + i) + " is wider than the cell";
      return {};
    }
    columns[i] = InkedColumns(g, font.height);
    strikeWidth += columns[i].width;
    widMax = std::max(widMax, g.advance);
    // First inked column 1 and advance 6 give 0x0106. An inked column is always below the advance,
    // so a real glyph cannot produce 0xFFFF.
    offsetWidths[i] = static_cast<uint16_t>(columns[i].first << 8 | g.advance);
  }
  locations[count + 1] = static_cast<uint16_t>(strikeWidth);
  // The strike width only grows, so this one check after the loop also covers the narrowing casts
  // of all the locations above.
  if (strikeWidth > 0xFFFF) {
    *error = "the strike is wider than 65535 pixels";
    return {};
  }

  // Rounds up to whole words, with at least one: 17 columns need 2 words.
  const int rowWords = std::max(1, (strikeWidth + 15) / 16);
  const size_t strikeBytes = static_cast<size_t>(rowWords) * 2 * font.height;
  const size_t locationByte = kHeaderBytes + strikeBytes;
  const size_t owByte = locationByte + 2 * locations.size();
  // A strike of 20 bytes and 3 table entries put the offset/width table at byte 26 + 20 + 6 = 52,
  // so owTLoc is (52 - 16) / 2 = 18.
  const size_t owTLoc = (owByte - kOwTLocByte) / 2;
  if (owTLoc > 0xFFFF) {
    *error = "the font is too large for a 16-bit owTLoc";
    return {};
  }
  // Must start as zeros, because the ink pass below only sets bits.
  std::vector<uint8_t> out(owByte + 2 * offsetWidths.size(), 0);

  // The values must stay in the order of HeaderWord, which DecodeFont reads by. The negative
  // descent is stored as two's complement: 3 becomes 0xFFFD.
  const uint16_t header[] = {
      kFontTypeProportional, static_cast<uint16_t>(font.first), static_cast<uint16_t>(font.last),
      static_cast<uint16_t>(widMax), 0 /* kernMax */, static_cast<uint16_t>(-font.descent),
      static_cast<uint16_t>(font.cellWidth), static_cast<uint16_t>(font.height), static_cast<uint16_t>(owTLoc),
      static_cast<uint16_t>(font.ascent), static_cast<uint16_t>(font.descent), static_cast<uint16_t>(font.leading),
      static_cast<uint16_t>(rowWords)};
  for (size_t w = 0; w < std::size(header); ++w) Put(&out, w, header[w]);

  for (int i = 0; i <= count; ++i) {
    if (!glyphs[i]) continue;
    for (int y = 0; y < font.height; ++y)
      for (int x = 0; x < columns[i].width; ++x) {
        if (!glyphs[i]->Ink(columns[i].first + x, y)) continue;
        const int column = locations[i] + x;
        // Strike column 10 sets mask 0x20 in byte 1 of the row, the same bit that DecodedFont::Ink
        // reads.
        out[kHeaderBytes + static_cast<size_t>(y) * rowWords * 2 + column / 8] |=
            static_cast<uint8_t>(0x80 >> (column % 8));
      }
  }
  for (size_t i = 0; i < locations.size(); ++i) bytes::PutBE16(out.data() + locationByte + 2 * i, locations[i]);
  for (size_t i = 0; i < offsetWidths.size(); ++i) bytes::PutBE16(out.data() + owByte + 2 * i, offsetWidths[i]);
  return out;
}

}  // namespace nfnt
