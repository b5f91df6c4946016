// Status codes shared by every service: 0 is success.
#pragma once

#include <cstdint>

using Status = uint32_t;

constexpr Status ERR_NONE = 0;
constexpr Status ERR_NO_MEMORY = 0x20000001;
constexpr Status ERR_BAD_HANDLE = 1413;  // a null handle or pointer
