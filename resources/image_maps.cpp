// The image map of the Input dialog's numeric keypad: bitmap 3526 with 14 hot
// spots (command id, then x, y, width, height in 240-unit coordinates). Kept
// as the raw little-endian bytes the image map control reads.
#include <array>
#include <cstddef>

#include "resources/resource_table.h"

namespace {

constexpr int16_t kImageMap3525Words[] = {
    3526,  // normal bitmap
    0,     // pressed bitmap: none, the hot spot is drawn inverted
    14,    // hot spots
    // command   x   y   w   h
    3504,        1,  1, 29, 17,
    3505,       31,  1, 29, 17,
    3508,        1, 19, 19, 17,
    3507,       21, 19, 19, 17,
    3506,       41, 19, 19, 17,
    3511,        1, 37, 19, 17,
    3510,       21, 37, 19, 17,
    3509,       41, 37, 19, 17,
    3514,        1, 55, 19, 17,
    3513,       21, 55, 19, 17,
    3512,       41, 55, 19, 17,
    3515,        1, 73, 19, 17,
    3516,       21, 73, 19, 17,
    3517,       41, 73, 19, 17,
};

template <size_t N>
constexpr std::array<uint8_t, 2 * N> LittleEndian(const int16_t (&words)[N]) {
  std::array<uint8_t, 2 * N> bytes{};
  for (size_t i = 0; i < N; ++i) {
    uint16_t w = static_cast<uint16_t>(words[i]);
    bytes[2 * i] = static_cast<uint8_t>(w);
    bytes[2 * i + 1] = static_cast<uint8_t>(w >> 8);
  }
  return bytes;
}

constexpr auto kImageMap3525 = LittleEndian(kImageMap3525Words);

}  // namespace

std::span<const uint8_t> RawResourceData(uint16_t id) {
  if (id == 3525) return kImageMap3525;
  return {};
}
