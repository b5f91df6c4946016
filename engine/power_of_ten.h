// Powers of ten shared by rounding and number formatting.
#pragma once

constexpr int kPowerOfTenMin = -20;
constexpr int kPowerOfTenMax = 19;

// 10^e: from a table of correctly rounded constants for -20..19 (exact for
// 0..19), the library power function elsewhere.
double PowerOfTen(int e);
