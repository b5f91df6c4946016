// Bitmap fonts in the NFNT format: a header of big-endian 16-bit words, a
// strike bitmap holding every glyph side by side, a location table (where
// each glyph's columns start in the strike) and an offset/width table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/draw_surface.h"
#include "platform/status.h"

// The resource is malformed: a table or the strike lies outside its bytes, or
// the location table runs backwards or past the strike.
constexpr Status ERR_FONT_MALFORMED = 0x200000A1;

struct BitmapFont {
  uint16_t firstChar = 0;
  uint16_t lastChar = 0;
  int32_t rectHeight = 0;  // fRectHeight: the glyph cell's height
  int32_t ascent = 0;
  int32_t descent = 0;
  std::vector<uint16_t> offsetWidth;  // high byte offset, low byte advance; 0xFFFF: no glyph
  std::vector<uint16_t> locations;    // lastChar - firstChar + 3 entries
  // The strike, rowWords x 16 pixels by fRectHeight rows, ink black.
  HostSurface* strike = nullptr;
};

struct Glyph {
  int32_t offset;   // from the pen position, pixels
  int32_t advance;  // pixels
  int32_t column;   // first strike column
  int32_t width;    // strike columns
};

// Builds a font from the bytes of an NFNT resource.
Status bitmapFontBuild(std::span<const uint8_t> nfnt, BitmapFont* font);
void bitmapFontRelease(BitmapFont* font);
// Characters outside firstChar..lastChar, or without an entry, give the
// missing glyph (index lastChar - firstChar + 1).
Glyph bitmapFontGlyph(const BitmapFont& font, uint32_t c);
// Whether c has a glyph of its own (not the missing glyph).
bool bitmapFontHasGlyph(const BitmapFont& font, uint32_t c);
