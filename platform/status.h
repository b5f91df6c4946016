// Status codes shared by every service: 0 is success.
#pragma once

#include <cstdint>

using Status = uint32_t;

constexpr Status ERR_NONE = 0;
constexpr Status ERR_NO_MEMORY = 0x20000001;
constexpr Status ERR_BAD_HANDLE = 1413;  // a null handle or pointer
constexpr Status ERR_NOT_A_CHILD = 0x20000002;    // removing a widget from a parent it is not in
constexpr Status ERR_RES_NOT_FOUND = 0x20000810;  // a resource a component needs is missing
