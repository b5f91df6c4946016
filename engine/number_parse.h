// Decimal text back into a double, with the locale's separators.
#pragma once

#include <string>

// Accepts leading spaces and tabs, one sign, digits with one decimal
// separator (thousands separators are skipped, or refused when strict), and
// an exponent after "e" or "E". Without strict, a space ends the number and
// the rest is ignored. False for anything else, for text with no digit, and
// for a value that is not finite. The value is correctly rounded.
bool ParseDecimal(const std::u16string& text, bool strict, double* value);
