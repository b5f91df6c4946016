// Small bitmaps drawn by the user interface, as pixel art. The host keeps
// bitmaps by id; the user interface registers these with it before use.
#pragma once

#include <cstdint>

struct PixelArt {
  uint16_t id;
  uint8_t width, height;
  const char* rows[16];  // height rows of width characters: '#' ink, '.' paper
};

namespace res {

constexpr uint32_t kPageBarBitmapCount = 8;
extern const PixelArt kPageBarBitmaps[kPageBarBitmapCount];

}  // namespace res
