#include "engine/number_parse.h"

#include <clocale>
#include <cmath>
#include <cstdlib>

#include <locale.h>

#include "engine/calc_state.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The blanks other programs put around a number or between its groups: the
// space and the no-break, figure, thin and narrow no-break spaces.
bool IsSpace(char16_t c) { return c == u' ' || c == 0xA0 || c == 0x2007 || c == 0x2009 || c == 0x202F; }
bool IsBlank(char16_t c) { return IsSpace(c) || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF; }

bool IsMinus(char16_t c) { return c == u'-' || c == 0x2212; }

// The value of digit c in radix, or -1.
int DigitValue(char16_t c, int radix) {
  int d = -1;
  if (c >= u'0' && c <= u'9') d = c - u'0';
  else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
  else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
  return d < radix ? d : -1;
}

// Reads plain ASCII decimal text ("-123.45e-6") independently of the
// process locale, correctly rounded.
double ReadCanonical(const std::string& text) {
  // Created on the first call and kept for the life of the process.
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return strtod_l(text.c_str(), nullptr, c);
}

// Digits in groups: without a separator any number of them; with one (the
// same one throughout) a first group of 1 to size digits and then groups of
// exactly size. Appends the digits' values to out and returns where they end;
// *ok is false for a misplaced separator.
template <typename IsSeparator, typename Digit>
size_t ReadGroups(const std::u16string& t, size_t i, size_t size, IsSeparator isSeparator, Digit digit,
                  std::string* out, bool* ok) {
  size_t group = 0;
  bool grouped = false;
  char16_t separator = 0;
  *ok = true;
  for (; i < t.size(); ++i) {
    const char16_t c = t[i];
    if (const int d = digit(c); d >= 0) {
      out->push_back(static_cast<char>(d));
      ++group;
      continue;
    }
    if (!isSeparator(c)) break;
    if (group == 0 || (grouped && c != separator) || (grouped ? group != size : group > size)) {
      *ok = false;
      return i;
    }
    separator = c;
    grouped = true;
    group = 0;
  }
  if (grouped && group != size) *ok = false;
  return i;
}

// A decimal number with point as the decimal separator and thousands (when
// not 0) or a space grouping the integer part in threes, filling the whole of t.
bool ReadDecimal(const std::u16string& t, char16_t point, char16_t thousands, double* value) {
  std::string canonical;
  size_t i = 0;
  if (i < t.size() && (t[i] == u'+' || IsMinus(t[i]))) {
    if (IsMinus(t[i])) canonical += '-';
    ++i;
  }
  const auto separator = [&](char16_t c) { return c != point && (IsSpace(c) || (thousands && c == thousands)); };
  const auto digit = [](char16_t c) { return IsDigit(c) ? c - u'0' : -1; };
  std::string digits;
  bool ok = false;
  i = ReadGroups(t, i, 3, separator, digit, &digits, &ok);
  if (!ok) return false;
  bool any = !digits.empty();
  for (char d : digits) canonical += static_cast<char>('0' + d);
  if (i < t.size() && t[i] == point) {
    canonical += '.';
    for (++i; i < t.size() && IsDigit(t[i]); ++i, any = true) canonical += static_cast<char>(t[i]);
  }
  if (!any) return false;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    canonical += 'e';
    ++i;
    if (i < t.size() && (t[i] == u'+' || IsMinus(t[i]))) canonical += IsMinus(t[i++]) ? '-' : '+';
    const size_t first = i;
    for (; i < t.size() && IsDigit(t[i]); ++i) canonical += static_cast<char>(t[i]);
    if (i == first) return false;
  }
  if (i != t.size()) return false;
  const double v = ReadCanonical(canonical);
  if (!std::isfinite(v)) return false;
  *value = v;
  return true;
}

// An integer in radix filling the whole of t, a space grouping its digits by
// groupSize.
bool ReadInteger(const std::u16string& t, int radix, size_t groupSize, double* value) {
  std::string digits;
  bool ok = false;
  const size_t end = ReadGroups(t, 0, groupSize, IsSpace, [radix](char16_t c) { return DigitValue(c, radix); },
                                &digits, &ok);
  if (!ok || end != t.size() || digits.empty()) return false;
  double sum = 0;
  for (char d : digits) sum = sum * radix + d;
  if (!std::isfinite(sum)) return false;
  *value = sum;
  return true;
}

int RadixOf(uint32_t base) {
  switch (base) {
    case kBaseHex: return 16;
    case kBaseOctal: return 8;
    case kBaseBinary: return 2;
    default: return 10;
  }
}

bool EndsWith(const std::u16string& t, const char16_t* suffix) {
  const std::u16string s(suffix);
  return t.size() > s.size() && t.compare(t.size() - s.size(), s.size(), s) == 0;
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

bool ParsePastedNumber(const std::u16string& pasted, uint32_t base, double* value) {
  size_t first = 0, last = pasted.size();
  while (first < last && IsBlank(pasted[first])) ++first;
  while (last > first && IsBlank(pasted[last - 1])) --last;
  std::u16string text = pasted.substr(first, last - first);
  // A base named by the text wins over the calculator's.
  static const struct {
    const char16_t* suffix;
    uint32_t base;
  } kSuffixes[] = {{u" hex", kBaseHex}, {u" oct", kBaseOctal}, {u" bin", kBaseBinary}, {u" dec", kBaseDecimal}};
  for (const auto& s : kSuffixes) {
    if (!EndsWith(text, s.suffix)) continue;
    if (s.base == kBaseDecimal && base != kBaseDecimal) return false;
    text.resize(text.size() - 4);
    base = s.base;
    break;
  }
  if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X'))
    return ReadInteger(text.substr(2), 16, 4, value);
  if (base != kBaseDecimal) return ReadInteger(text, RadixOf(base), base == kBaseOctal ? 3 : 4, value);
  const char16_t point = CalcGetDecimalSeparator();
  const char16_t thousands = CalcGetThousandsSeparator();
  if (ReadDecimal(text, point, thousands, value)) return true;
  // "1234.5" in a locale whose point is a comma: plainly the number it is,
  // when the locale's own form could not read it (then "1.234" is 1234).
  return point != u'.' && ReadDecimal(text, u'.', 0, value);
}
