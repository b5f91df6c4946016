#include "engine/power_of_ten.h"

#include <cmath>

namespace {
// Decimal literals are converted with correct rounding, so every entry is the
// double nearest its power; 10^0 to 10^19 are exact.
constexpr double kTable[] = {
    1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11,
    1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,
    1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,
    1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,
};
static_assert(sizeof kTable / sizeof kTable[0] == kPowerOfTenMax - kPowerOfTenMin + 1);
}  // namespace

double PowerOfTen(int e) {
  if (e >= kPowerOfTenMin && e <= kPowerOfTenMax) return kTable[e - kPowerOfTenMin];
  return std::pow(10.0, e);
}
