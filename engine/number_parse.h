// Decimal text back into a double, with the locale's separators; and text
// from another program read as the number it plainly means.
#pragma once

#include <cstdint>
#include <string>

// Accepts leading spaces and tabs, one sign, digits with one decimal
// separator (thousands separators are skipped, or refused when strict), and
// an exponent after "e" or "E". Without strict, a space ends the number and
// the rest is ignored. False for anything else, for text with no digit, and
// for a value that is not finite. The value is correctly rounded.
bool ParseDecimal(const std::u16string& text, bool strict, double* value);

// A text pasted from another program as the number it plainly means, or false:
// the whole text but for the white space around it. In decimal: a sign, digits
// grouped only in threes by the locale's thousands separator or a space, the
// locale's decimal separator, an exponent after "e"; when that reading fails
// and the locale's point is not ".", a plain "1234.5". Elsewhere the current
// base's digits (a space may group them in fours, in threes in octal). In
// every base "0x1F" is hexadecimal and a trailing " hex", " oct" or " bin"
// names the base; " dec" is allowed in decimal. Not finite: false.
bool ParsePastedNumber(const std::u16string& text, uint32_t base, double* value);
