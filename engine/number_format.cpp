#include "engine/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/calc_state.h"
#include "engine/entry.h"
#include "engine/integer_ops.h"
#include "engine/operations.h"

namespace {

constexpr int kMaxDigits = 17;
constexpr double kTwo48 = 281474976710656.0;

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Rounds the digit string to n digits on the decimal string itself, so 1.025
// (the double just below it) still rounds to 1.03 at two decimals.
void RoundDigits(DecimalDigits& d, int n) {
  if (n < 0) n = 0;
  if (static_cast<int>(d.digits.size()) <= n) {
    d.digits.append(n - d.digits.size(), '0');
    return;
  }
  bool up = n > 0 && d.digits[n] >= '5';
  d.digits.resize(n);
  if (!up) return;
  int i = n - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    d.digits.insert(d.digits.begin(), '1');
    d.digits.resize(n);
    ++d.pointPos;
  }
}

// Removes trailing zeros while more than keep digits remain.
void TrimZeros(DecimalDigits& d, int keep) {
  while (static_cast<int>(d.digits.size()) > std::max(keep, 0) && d.digits.back() == '0') d.digits.pop_back();
}

char DigitAt(const DecimalDigits& d, int i) { return i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0'; }

void AppendExponent(std::string& out, int e) {
  out += 'e';
  out += e < 0 ? '-' : '+';
  std::string n = std::to_string(e < 0 ? -e : e);
  if (n.size() < 2) n.insert(n.begin(), '0');
  out += n;
}

std::string RenderFixed(const DecimalDigits& d, int shown) {
  std::string out = d.negative ? "-" : "";
  int p = d.pointPos;
  if (p >= 1) {
    for (int i = 0; i < p; ++i) out += DigitAt(d, i);
    out += '.';
    for (int i = p; i < shown; ++i) out += DigitAt(d, i);
  } else {
    out += "0.";
    out.append(-p, '0');
    for (int i = 0; i < shown; ++i) out += DigitAt(d, i);
  }
  return out;
}

std::string RenderExponent(const DecimalDigits& d, int shown, bool engineering) {
  std::string out = d.negative ? "-" : "";
  int before = 1;
  if (engineering) {
    int r = d.pointPos % 3;  // truncating: the sign of pointPos
    before = r >= 1 ? r : r + 3;
  }
  for (int i = 0; i < before; ++i) out += DigitAt(d, i);
  out += '.';
  for (int i = before; i < shown; ++i) out += DigitAt(d, i);
  AppendExponent(out, d.pointPos - before);
  return out;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

LineSize LineClassSize(int lineClass, uint32_t base) {
  switch (lineClass) {
    case 0: return {18, base == kBaseDecimal ? 20 : 53};
    case 1: return {18, 20};
    case 2: return {14, 16};
    default: return {12, 12};
  }
}

DecimalDigits ToDecimalDigits(double value) {
  DecimalDigits d;
  if (value == 0) {
    d.digits = "0";
    d.pointPos = 1;
    return d;
  }
  d.negative = std::signbit(value);
  if (!std::isfinite(value)) {
    d.digits = "Inf";
    d.pointPos = 0;
    return d;
  }
  // The shortest round-trip form: d.ddde+XX.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
  std::string text(buffer, result.ptr);
  size_t e = text.find('e');
  for (size_t i = 0; i < e; ++i)
    if (text[i] != '.') d.digits += text[i];
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  d.pointPos = std::stoi(text.substr(e + 1)) + 1;
  return d;
}

std::u16string FormatNumber(double value, uint8_t digits, uint32_t format, uint32_t base, int width, int length) {
  if (std::isnan(value)) return u"-e-";
  if (base != kBaseDecimal) {
    bool integer = std::isfinite(value) && value == std::floor(value);
    if (integer && value >= 0 && value < kTwo48) {
      static const char16_t* kSuffix[] = {u" hex", u"", u" oct", u" bin"};
      return FormatInBase(value, base) + kSuffix[base];
    }
    if (length >= 21) length = 20;
  }

  DecimalDigits d = ToDecimalDigits(value);
  if (d.digits == "Inf") return d.negative ? u"-Inf" : u"Inf";

  const int unreducedWidth = width;
  if (value >= 0) {
    --width;
    --length;
  }
  const int s = d.negative ? 1 : 0;
  int maxDec = digits == kDigitsAll ? unreducedWidth : digits;
  int minDec = digits == kDigitsAll ? 0 : digits;

  bool exponentForm = format != kFormatFixed;
  int shown = 0;
  if (!exponentForm) {
    int k = d.pointPos;
    const int W = width;
    if (!(k > -maxDec && W >= k + s + 1)) {
      exponentForm = true;
    } else if (k <= 0) {
      if (W < s - k + 3)
        exponentForm = true;
      else if (W < maxDec + s + 2)
        maxDec = W - s - 2;
    } else if (W < maxDec + k + s + 1) {
      maxDec = W - k - s - 1;
    }
    if (exponentForm) {
      if (length > 6) maxDec = minDec = length - 6;
    } else {
      if (k + maxDec < static_cast<int>(d.digits.size())) {
        RoundDigits(d, k + maxDec);
        k = d.pointPos;
        TrimZeros(d, k + minDec);
      }
      shown = std::min(k + maxDec, std::max(static_cast<int>(d.digits.size()), k + minDec));
      shown = std::min(shown, kMaxDigits);
    }
  }
  std::string text;
  if (exponentForm) {
    const int o = (d.pointPos < -98 || d.pointPos > 99) ? 5 : 4;
    if (length < o + s + maxDec + 2) {
      maxDec = length - s - o - 2;
      if (maxDec < 0) return u"-e-";
      minDec = std::min(minDec, maxDec);
    }
    if (maxDec + 1 < static_cast<int>(d.digits.size())) {
      RoundDigits(d, maxDec + 1);
      TrimZeros(d, minDec + 1);
    }
    shown = std::min(maxDec + 1, std::max(static_cast<int>(d.digits.size()), minDec + 1));
    shown = std::min(shown, kMaxDigits);
    text = RenderExponent(d, shown, format == kFormatEngineering);
  } else {
    text = RenderFixed(d, shown);
  }
  std::u16string out = Widen(text);
  ApplySeparators(out);
  return out;
}

std::u16string FormatValue(double value, int lineClass) {
  uint32_t base = CalcGetBase();
  LineSize size = LineClassSize(lineClass, base);
  return FormatNumber(value, CalcGetDigits(), CalcGetDisplayFormat(), base, size.width, size.length);
}

bool FormatExact(double value, uint32_t base, std::u16string* text) {
  if (!std::isfinite(value)) return false;
  if (base != kBaseDecimal && value == std::floor(value) && value >= 0 && value < kTwo48) {
    *text = FormatInBase(value, base);
    return true;
  }
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::u16string out;
  for (const char* p = buffer; p != result.ptr; ++p) out.push_back(*p == '.' ? CalcGetDecimalSeparator() : *p);
  *text = out;
  return true;
}

std::u16string FormatLevel(int level, int lineClass) {
  if (level == 0 && CalcTestStatus(kStatusError)) return u"-e-";
  if (level == 0 && CalcTestStatus(kStatusEntry)) return EntryText();
  return FormatValue(CalcGetLevel(level), lineClass);
}

std::u16string FormatRegister(int index, int lineClass) { return FormatValue(CalcGetRegister(index), lineClass); }

void ApplySeparators(std::u16string& text) {
  size_t point = text.find(u'.');
  size_t end = point;
  if (point != std::u16string::npos) {
    text[point] = CalcGetDecimalSeparator();
  } else {
    end = text.find(u'e');
    if (end == std::u16string::npos) end = text.size();
  }
  const char16_t separator = CalcGetThousandsSeparator();
  // Insert in front of every group of three digits, counting leftwards from
  // the end of the integer part, while a digit stands before the group.
  for (size_t pos = end; pos >= 4 && IsDigit(text[pos - 4]) && IsDigit(text[pos - 3]); pos -= 3)
    text.insert(pos - 3, 1, separator);
}

namespace {

// "dsp": 1 fixed, 2 scientific, 3 engineering, anything else fixed; returns
// the previous format as 1, 2 or 3.
double SetDisplayFormat(double x) {
  double previous = CalcGetDisplayFormat() + 1.0;
  double v = std::floor(x + 0.5);
  CalcSetDisplayFormat(v == 2 ? kFormatScientific : v == 3 ? kFormatEngineering : kFormatFixed);
  return previous;
}

// "digits": 0 to 9, anything else all; returns the previous count, -1 for all.
double SetDigits(double x) {
  uint8_t old = CalcGetDigits();
  double previous = old == kDigitsAll ? -1.0 : old;
  double v = std::floor(x + 0.5);
  CalcSetDigits(v >= 0 && v <= 9 ? static_cast<unsigned>(v) : kDigitsAll);
  return previous;
}

}  // namespace

void NumberFormatInstall() {
  OperationSetUnary(75, SetDisplayFormat);
  OperationSetUnary(76, SetDigits);
}
