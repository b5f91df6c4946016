// The entry line: the number being typed, kept as characters until it is
// finished into X.
#pragma once

#include <cstdint>
#include <string>

constexpr int kMantissaUnits = 54;
constexpr int kExponentUnits = 4;
constexpr int kExponentDigits = 3;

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
// The entry line as the display shows it.
std::u16string EntryText();

// Starts a new number if none is being typed.
void EntryStart();
// Types one character: '0'-'9', 'A'-'F', or '.' for the point. Characters the
// base or the length limits refuse leave the buffer as it was; the line is
// redrawn either way.
void EntryType(char16_t c);
// Removes one character; true when the entry is now empty.
bool EntryBackspace();
