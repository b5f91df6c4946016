#include "engine/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "engine/calc_state.h"
#include "engine/entry.h"
#include "engine/integer_ops.h"
#include "engine/operations.h"

namespace {

constexpr int kMaxDigits = 17;
constexpr double kTwo48 = 281474976710656.0;

// The shortest digits in a fixed buffer: the working form of the layout, so a
// value is formatted without building strings along the way.
struct Digits {
  bool negative = false;
  int pointPos = 1;  // the value is 0.d1d2d3... x 10^pointPos
  int count = 0;
  char d[kMaxDigits];
};

// A finite, nonzero value's shortest round-trip digits. An integer below
// 2^53 is its own shortest form (any other number with fewer digits is at
// least 1 away, further than the next double), so its digits come from the
// integer conversion; anything else from the standard library's shortest form
// d.ddde+XX.
void ShortestDigits(double value, Digits& out) {
  out.negative = std::signbit(value);
  const double magnitude = std::fabs(value);
  char buffer[32];
  if (magnitude < 9007199254740992.0) {
    const auto integer = static_cast<uint64_t>(magnitude);
    if (static_cast<double>(integer) == magnitude) {
      const char* end = std::to_chars(buffer, buffer + sizeof buffer, integer).ptr;
      int count = static_cast<int>(end - buffer);
      out.pointPos = count;
      while (count > 1 && buffer[count - 1] == '0') --count;
      std::memcpy(out.d, buffer, static_cast<size_t>(count));
      out.count = count;
      return;
    }
  }
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::scientific).ptr;
  // The exponent has two digits or three, after 'e' and its sign.
  const char* e = end[-4] == 'e' ? end - 4 : end - 5;
  int exponent = 0;
  for (const char* p = e + 2; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  out.pointPos = (e[1] == '-' ? -exponent : exponent) + 1;
  // The digits: the first, then those after the point if there is one.
  out.d[0] = buffer[0];
  int count = 1;
  if (e - buffer > 1) {
    std::memcpy(out.d + 1, buffer + 2, static_cast<size_t>(e - buffer - 2));
    count = static_cast<int>(e - buffer - 1);
  }
  while (count > 1 && out.d[count - 1] == '0') --count;
  out.count = count;
}

// Rounds the digits to n of them (n less than their count) on the decimal
// digits themselves, so 1.025 (the double just below it) still rounds to 1.03
// at two decimals.
void RoundDigits(Digits& d, int n) {
  if (n < 0) n = 0;
  const bool up = n > 0 && d.d[n] >= '5';
  d.count = n;
  if (!up) return;
  int i = n - 1;
  while (i >= 0 && d.d[i] == '9') d.d[i--] = '0';
  if (i >= 0) {
    ++d.d[i];
  } else {  // all nines: 1 followed by zeros, one place further left
    d.d[0] = '1';
    ++d.pointPos;
  }
}

// Removes trailing zeros while more than keep digits remain.
void TrimZeros(Digits& d, int keep) {
  while (d.count > std::max(keep, 0) && d.d[d.count - 1] == '0') --d.count;
}

char16_t DigitAt(const Digits& d, int i) { return i < d.count ? d.d[i] : u'0'; }

// Room for the longest text: a sign, 310 integer digits and their 103
// separators, or "0." and 323 zeros, then 17 digits (the exponent form is far
// shorter).
constexpr int kTextMax = 512;

// The fixed form with the locale's separators: the integer part grouped in
// threes, then the decimal separator and the decimals up to shown digits.
int RenderFixed(const Digits& d, int shown, char16_t point, char16_t group, char16_t* out) {
  char16_t* o = out;
  if (d.negative) *o++ = u'-';
  const int p = d.pointPos;
  if (p >= 1) {
    for (int i = 0; i < p; ++i) {
      *o++ = DigitAt(d, i);
      const int left = p - 1 - i;
      if (left > 0 && left % 3 == 0) *o++ = group;
    }
    *o++ = point;
    for (int i = p; i < shown; ++i) *o++ = DigitAt(d, i);
  } else {
    *o++ = u'0';
    *o++ = point;
    for (int i = 0; i < -p; ++i) *o++ = u'0';
    for (int i = 0; i < shown; ++i) *o++ = DigitAt(d, i);
  }
  return static_cast<int>(o - out);
}

// The exponent form: one leading digit (one to three in engineering form, so
// the exponent is a multiple of 3), never long enough to group.
int RenderExponent(const Digits& d, int shown, bool engineering, char16_t point, char16_t* out) {
  char16_t* o = out;
  if (d.negative) *o++ = u'-';
  int before = 1;
  if (engineering) {
    int r = d.pointPos % 3;  // truncating: the sign of pointPos
    before = r >= 1 ? r : r + 3;
  }
  for (int i = 0; i < before; ++i) *o++ = DigitAt(d, i);
  *o++ = point;
  for (int i = before; i < shown; ++i) *o++ = DigitAt(d, i);
  const int e = d.pointPos - before;
  *o++ = u'e';
  *o++ = e < 0 ? u'-' : u'+';
  const int magnitude = e < 0 ? -e : e;
  if (magnitude >= 100) *o++ = static_cast<char16_t>(u'0' + magnitude / 100);
  *o++ = static_cast<char16_t>(u'0' + magnitude / 10 % 10);
  *o++ = static_cast<char16_t>(u'0' + magnitude % 10);
  return static_cast<int>(o - out);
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
  Digits shortest;
  ShortestDigits(value, shortest);
  d.digits.assign(shortest.d, shortest.count);
  d.pointPos = shortest.pointPos;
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
  if (std::isinf(value)) return value < 0 ? u"-Inf" : u"Inf";

  Digits d;
  if (value == 0) {  // also -0, shown unsigned
    d.d[0] = '0';
    d.count = 1;
  } else {
    ShortestDigits(value, d);
  }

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
      if (k + maxDec < d.count) {
        RoundDigits(d, k + maxDec);
        k = d.pointPos;
        TrimZeros(d, k + minDec);
      }
      shown = std::min(k + maxDec, std::max(d.count, k + minDec));
      shown = std::min(shown, kMaxDigits);
    }
  }
  char16_t text[kTextMax];
  int size;
  if (exponentForm) {
    const int o = (d.pointPos < -98 || d.pointPos > 99) ? 5 : 4;
    if (length < o + s + maxDec + 2) {
      maxDec = length - s - o - 2;
      if (maxDec < 0) return u"-e-";
      minDec = std::min(minDec, maxDec);
    }
    if (maxDec + 1 < d.count) {
      RoundDigits(d, maxDec + 1);
      TrimZeros(d, minDec + 1);
    }
    shown = std::min(maxDec + 1, std::max(d.count, minDec + 1));
    shown = std::min(shown, kMaxDigits);
    size = RenderExponent(d, shown, format == kFormatEngineering, CalcGetDecimalSeparator(), text);
  } else {
    size = RenderFixed(d, shown, CalcGetDecimalSeparator(), CalcGetThousandsSeparator(), text);
  }
  return std::u16string(text, static_cast<size_t>(size));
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
  if (value == 0) {  // minus zero too: no other program tells it apart
    *text = u"0";
    return true;
  }
  Digits d;
  ShortestDigits(value, d);
  const int exponent = d.pointPos - 1;
  // Plain digits while they are no longer than the exponent form as the
  // display writes it (d.ddd and e+XX): 100000 and 0.0001 stay plain, a
  // million or 1.5e-07 does not.
  const int exponentLength = d.count + 1 + (exponent <= -100 || exponent >= 100 ? 5 : 4);
  const int plainLength = d.pointPos <= 0 ? 2 - d.pointPos + d.count
                          : d.pointPos >= d.count ? d.pointPos
                                                  : d.count + 1;
  const char16_t point = CalcGetDecimalSeparator();
  std::u16string out;
  if (d.negative) out += u'-';
  if (plainLength <= exponentLength) {
    if (d.pointPos <= 0) {
      out += u'0';
      out += point;
      out.append(static_cast<size_t>(-d.pointPos), u'0');
      for (int i = 0; i < d.count; ++i) out += static_cast<char16_t>(d.d[i]);
    } else {
      for (int i = 0; i < std::max(d.count, d.pointPos); ++i) {
        if (i == d.pointPos) out += point;
        out += i < d.count ? static_cast<char16_t>(d.d[i]) : u'0';
      }
    }
  } else {
    out += static_cast<char16_t>(d.d[0]);
    if (d.count > 1) out += point;
    for (int i = 1; i < d.count; ++i) out += static_cast<char16_t>(d.d[i]);
    out += u'e';
    out += exponent < 0 ? u'-' : u'+';
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) out += u'0';
    for (char c : std::to_string(magnitude)) out += static_cast<char16_t>(c);
  }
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
