// Small NFNT fonts made in the test: each glyph is given as rows of '#' (ink)
// and '.', so the expected pixels can be read off the fixture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/sys/byte_order.h"

struct FixtureGlyph {
  std::vector<std::string> rows;  // all the font's height; empty for a zero-width glyph
  uint8_t offset;
  uint8_t advance;
};

// Glyphs for firstChar..lastChar (nullopt: no glyph, entry -1), then the
// missing glyph.
inline std::vector<uint8_t> MakeNfnt(uint16_t firstChar, uint16_t lastChar, uint16_t height, uint16_t ascent,
                                     const std::vector<std::optional<FixtureGlyph>>& glyphs,
                                     const FixtureGlyph& missing) {
  std::vector<const FixtureGlyph*> all;
  for (const auto& g : glyphs) all.push_back(g ? &*g : nullptr);
  all.push_back(&missing);
  std::vector<uint16_t> locations{0};
  for (const FixtureGlyph* g : all)
    locations.push_back(static_cast<uint16_t>(locations.back() + (g && !g->rows.empty() ? g->rows[0].size() : 0)));
  const uint16_t rowWords = static_cast<uint16_t>((locations.back() + 15) / 16);
  const size_t strikeBytes = 2u * rowWords * height;
  const size_t entries = all.size() + 1;
  const size_t owStart = 26 + strikeBytes + 2 * entries;
  std::vector<uint8_t> bytes(owStart + 2 * entries, 0);
  const uint16_t header[13] = {0x9000, firstChar, lastChar, 8, 0, 0, 8, height,
                               static_cast<uint16_t>((owStart - 16) / 2), ascent, static_cast<uint16_t>(height - ascent),
                               0, rowWords};
  for (int i = 0; i < 13; ++i) bytes::PutBE16(bytes.data() + 2 * i, header[i]);
  for (size_t g = 0; g < all.size(); ++g) {
    if (!all[g]) continue;
    for (size_t y = 0; y < all[g]->rows.size(); ++y)
      for (size_t x = 0; x < all[g]->rows[y].size(); ++x)
        if (all[g]->rows[y][x] == '#') {
          const size_t column = locations[g] + x;
          bytes[26 + 2 * rowWords * y + column / 8] |= static_cast<uint8_t>(0x80 >> (column % 8));
        }
  }
  for (size_t i = 0; i < entries; ++i) {
    bytes::PutBE16(bytes.data() + 26 + strikeBytes + 2 * i, locations[std::min(i, locations.size() - 1)]);
    uint16_t ow = 0xFFFF;
    if (i < all.size() && all[i]) ow = static_cast<uint16_t>(all[i]->offset << 8 | all[i]->advance);
    bytes::PutBE16(bytes.data() + owStart + 2 * i, ow);
  }
  return bytes;
}

// Font "text": 'A' to 'D', three rows high; 'C' has no glyph.
inline std::vector<uint8_t> TextFixture() {
  return MakeNfnt('A', 'D', 3, 3,
                  {FixtureGlyph{{"#.#", ".#.", "#.#"}, 0, 4}, FixtureGlyph{{"##", "#.", "##"}, 1, 3}, std::nullopt,
                   FixtureGlyph{{"#", "#", "#"}, 0, 2}},
                  FixtureGlyph{{"##", "##", "##"}, 0, 3});
}

// Font "glyphs": only 'x', five rows high.
inline std::vector<uint8_t> GlyphFixture() {
  return MakeNfnt('x', 'x', 5, 4, {FixtureGlyph{{"#.#", "#.#", ".#.", "#.#", "#.#"}, 0, 4}},
                  FixtureGlyph{{"#", "#", "#", "#", "#"}, 0, 2});
}
