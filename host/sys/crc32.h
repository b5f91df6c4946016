// CRC-32 (the polynomial of zlib and PNG), for checksummed files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// crc is the value returned for the data before this block (0 to start), so a
// checksum can be computed over several pieces.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace host
