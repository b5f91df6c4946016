// The built-in resource table: every resource the application carries, by
// four-character type and 16-bit id. Constant for the life of the process.
#pragma once

#include <cstdint>
#include <span>

#include "resources/records.h"

// In table order. The six colour schemes come first: the scheme list is
// enumerated by position and stops at the first entry of another type.
std::span<const ResourceEntry> ResourceTableEntries();

// Raw data resources (not in the table): looked up by id alone, as bytes.
// Holds the image map 3525 (little-endian 16-bit words). Empty when missing.
std::span<const uint8_t> RawResourceData(uint16_t id);
