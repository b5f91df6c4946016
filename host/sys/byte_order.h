// Explicit little- and big-endian reads and writes. Records and files are
// always encoded through these, never by casting structs.
#pragma once

#include <bit>
#include <cstdint>

namespace bytes {

// The casts keep the low eight bits of each shifted value, so 0x1234 is stored as 34 12.
inline void PutLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
// Byte i takes the bits from 8 * i up, so 0x11223344 becomes 44 33 22 11 whatever the host's own
// byte order.
inline void PutLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// The bit pattern travels as an integer, so negative zero and NaN payloads come back unchanged
// from GetLEDouble.
inline void PutLEDouble(uint8_t* p, double v) { PutLE64(p, std::bit_cast<uint64_t>(v)); }

inline uint16_t GetLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t GetLE32(const uint8_t* p) {
  uint32_t v = 0;
  // Starts at the last byte because it is the most significant; each round shifts the earlier ones
  // up by eight.
  for (int i = 3; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
inline uint64_t GetLE64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
inline double GetLEDouble(const uint8_t* p) { return std::bit_cast<double>(GetLE64(p)); }

inline void PutBE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void PutBE32(uint8_t* p, uint32_t v) {
  // The shift runs 24, 16, 8, 0, so 0x11223344 becomes 11 22 33 44.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void PutBE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
}
inline void PutBEDouble(uint8_t* p, double v) { PutBE64(p, std::bit_cast<uint64_t>(v)); }

inline uint16_t GetBE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// Spelled out rather than looped: GCC 12 at -O2 turns this form, not the
// loop, into one load and a byte swap.
inline uint32_t GetBE32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
inline uint64_t GetBE64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}
inline double GetBEDouble(const uint8_t* p) { return std::bit_cast<double>(GetBE64(p)); }

}  // namespace bytes
