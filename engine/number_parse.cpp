/*
 * Rewrites localised decimal text as plain ASCII and leaves the conversion to the C library, so
 * the scan only validates and translates. The separators come from the calculator state on every
 * call, and *value is written only on success.
 */
#include "engine/number_parse.h"

#include <clocale>
#include <cmath>
#include <cstdlib>

#include <locale.h>

#include "engine/calc_state.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads plain ASCII decimal text ("-123.45e-6") independently of the
// process locale, correctly rounded.
double ReadCanonical(const std::string& text) {
  // Created on the first call and kept for the life of the process.
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return strtod_l(text.c_str(), nullptr, c);
}

}  // namespace

bool ParseDecimal(const std::u16string& text, bool strict, double* value) {
  const char16_t point = CalcGetDecimalSeparator();
  const char16_t thousands = CalcGetThousandsSeparator();
  size_t i = 0, n = text.size();
  while (i < n && (text[i] == u' ' || text[i] == u'\t')) ++i;

  std::string canonical;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    if (text[i] == u'-') canonical += '-';
    ++i;
  }
  bool digits = false, pointSeen = false;
  for (; i < n; ++i) {
    char16_t c = text[i];
    if (IsDigit(c)) {
      canonical += static_cast<char>(c);
      digits = true;
    } else if (c == point && !pointSeen) {
      canonical += '.';
      pointSeen = true;
    } else if (c == thousands && c != point) {
      // Group positions are not checked: with "," as separator, "1,2,34" reads as 1234.
      if (strict) return false;
    } else if (c == u' ' || c == u'e' || c == u'E') {
      break;
    } else {
      return false;
    }
  }
  // Refuses a lone sign or point, and an exponent without a mantissa such as "e5".
  if (!digits) return false;

  if (i < n && (text[i] == u'e' || text[i] == u'E')) {
    canonical += 'e';
    ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) canonical += static_cast<char>(text[i++]);
    bool exponentDigits = false;
    while (i < n && IsDigit(text[i])) {
      canonical += static_cast<char>(text[i++]);
      exponentDigits = true;
    }
    if (!exponentDigits || (i < n && text[i] != u' ')) return false;
  }
  // Even one trailing space fails here.
  if (strict && i < n) return false;

  double v = ReadCanonical(canonical);
  // "1e999" overflows to infinity and is refused.
  if (!std::isfinite(v)) return false;
  *value = v;
  return true;
}
