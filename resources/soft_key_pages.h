// The built-in pages of the soft-key row: twelve operation codes each, in key
// order (20: no operation). Shared by the row and the label sheet.
#pragma once

#include <cstdint>

constexpr int32_t kSoftBuiltInPages = 6;
constexpr uint32_t kSoftKeys = 12;

inline constexpr uint8_t kSoftPageOperations[kSoftBuiltInPages][kSoftKeys] = {
    {148, 149, 139, 146, 147, 144, 20, 20, 20, 20, 20, 20},        // finance
    {157, 158, 20, 20, 161, 155, 20, 20, 20, 20, 159, 156},        // statistics
    {20, 20, 20, 20, 20, 20, 118, 117, 20, 20, 20, 116},           // time
    {125, 126, 127, 109, 123, 119, 128, 129, 130, 20, 124, 120},   // trigonometry
    {113, 163, 108, 99, 100, 106, 114, 162, 107, 104, 102, 105},   // arithmetic
    {83, 84, 78, 81, 79, 80, 10, 11, 12, 13, 14, 15},              // bases and logic
};
