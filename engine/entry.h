// The entry line: the number being typed, kept as characters until it is
// finished into X.
#pragma once

#include <cstdint>

constexpr int kMantissaUnits = 54;
constexpr int kExponentUnits = 4;

struct EntryBuffer {
  int16_t inExponent = 0;  // 1 after EEX
  int16_t mantissaSign = 1;
  char16_t mantissa[kMantissaUnits] = {};  // digits, A-F, and '.' whatever the locale
  int16_t exponentSign = 1;
  char16_t exponent[kExponentUnits] = {};  // up to 3 digits
  int32_t pointEntered = 0;
};

EntryBuffer& EntryGetBuffer();
void EntryReset();
// The numeric value of the entry line in the current base.
double EntryValue();
