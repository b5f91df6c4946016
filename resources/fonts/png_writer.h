// Writes an 8-bit palette image as PNG. The image data is stored without
// compression, which keeps the writer free of a deflate library; the sheets it
// writes are small.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace nfnt {

struct PaletteImage {
  int width = 0, height = 0;
  std::vector<std::array<uint8_t, 3>> palette;  // at most 256 colours
  std::vector<uint8_t> pixels;                  // width * height palette indices
};

bool WritePng(const std::string& path, const PaletteImage& image);

}  // namespace nfnt
