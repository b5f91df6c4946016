// Display text of numbers: the shortest decimal digits of a double, the
// fixed, scientific and engineering layouts for a line of a given width, the
// integer bases, and the locale's separators.
#pragma once

#include <cstdint>
#include <string>

struct DecimalDigits {
  bool negative = false;
  int pointPos = 1;    // the value is 0.d1d2d3... x 10^pointPos
  std::string digits;  // significant digits without leading zeros (at most 17), or "Inf"
};

// Width of the fixed form and length of the exponent form for each display
// line class (0 to 3).
struct LineSize {
  int width;
  int length;
};
LineSize LineClassSize(int lineClass, uint32_t base);

// The shortest digit string (at most 17 digits) that reads back as the same
// double. Zero is "0" with pointPos 1; a value that is not finite is "Inf".
DecimalDigits ToDecimalDigits(double value);

std::u16string FormatNumber(double value, uint8_t digits, uint32_t format, uint32_t base, int width, int length);
// With the calculator's own digits, format and base.
std::u16string FormatValue(double value, int lineClass);
// A stack level as the display shows it: "-e-" for X after an error, the
// entry line while a number is typed, otherwise the level's value.
std::u16string FormatLevel(int level, int lineClass);
std::u16string FormatRegister(int index, int lineClass);

// A value as text that reads back to the same double, for other programs: in
// decimal the shortest round-trip digits with the locale's decimal separator
// and no grouping, written plain (100000, 0.0001) unless that is longer than
// the exponent form d.ddde+XX (then 1e+21, 1.5e-07), and "0" for minus zero;
// in the other bases the digits alone of an integer the display shows in that
// base (anything else in decimal form). False, leaving text alone, for a value
// that is not finite.
bool FormatExact(double value, uint32_t base, std::u16string* text);

// Replaces the renderer's "." by the locale decimal separator and groups the
// integer part in threes with the thousands separator.
void ApplySeparators(std::u16string& text);

// Installs "dsp" and "digits".
void NumberFormatInstall();
