// Constant data behind the operation table.
#pragma once

#include <cstdint>

#include "engine/operations.h"

// The picker list of a category, ending with 255; null for an unknown one.
const uint8_t* CategoryList(int category);
