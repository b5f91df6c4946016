// Packs a parsed font source into an NFNT record (layout in nfnt_layout.h).
// Each glyph's image is its inked columns: the offset is the blank columns on
// its left, kernMax is 0, and the strike holds the glyphs in code order with
// the missing glyph last. The same source always gives the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/fonts/font_source.h"

namespace nfnt {

// Empty, with the reason in *error, when the font cannot be stored.
std::vector<uint8_t> PackFont(const FontSource& font, std::string* error);

}  // namespace nfnt
