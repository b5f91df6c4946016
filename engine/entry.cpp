#include "engine/entry.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/calc_state.h"

namespace {
EntryBuffer g_entry;

int DigitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

std::string Narrow(const char16_t* units, int capacity) {
  std::string out;
  for (int i = 0; i < capacity && units[i]; ++i) out.push_back(static_cast<char>(units[i]));
  return out;
}
}  // namespace

EntryBuffer& EntryGetBuffer() { return g_entry; }

void EntryReset() { g_entry = EntryBuffer(); }

double EntryValue() {
  uint32_t base = CalcGetBase();
  if (base != kBaseDecimal) {
    double radix = base == kBaseHex ? 16 : base == kBaseOctal ? 8 : 2;
    double value = 0, weight = 1;
    std::string digits = Narrow(g_entry.mantissa, kMantissaUnits);
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
      int d = DigitValue(static_cast<char16_t>(*it));
      if (d < 0 || d >= radix) continue;
      value += d * weight;
      weight *= radix;
    }
    return value;
  }
  std::string mantissa = Narrow(g_entry.mantissa, kMantissaUnits);
  double m = 0;
  if (!mantissa.empty() && mantissa != ".") {
    std::string text = mantissa;
    if (text.front() == '.') text.insert(text.begin(), '0');
    std::from_chars(text.data(), text.data() + text.size(), m);
  }
  m *= g_entry.mantissaSign;
  int e = 0;
  for (char c : Narrow(g_entry.exponent, kExponentUnits)) e = e * 10 + (c - '0');
  e *= g_entry.exponentSign;
  return std::pow(10.0, e) * m;
}
