// The display's number layout checked against a slow, plain reference: the
// same rules written over std::string, digit by digit, with the separators
// applied afterwards to the finished text. Every value of a table of hard
// cases and a random sweep is laid out under every format, digit count, line
// size, base and pair of separators, and the two texts must agree byte for
// byte.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/integer_ops.h"
#include "engine/number_format.h"
#include "tests/engine/engine_fixture.h"

namespace {

using NumberFormatReferenceTest = EngineTest;

struct RefDigits {
  bool negative = false;
  int pointPos = 1;
  std::string digits;
};

RefDigits RefShortest(double value) {
  RefDigits d;
  if (value == 0) {
    d.digits = "0";
    return d;
  }
  d.negative = std::signbit(value);
  if (!std::isfinite(value)) {
    d.digits = "Inf";
    d.pointPos = 0;
    return d;
  }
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

void RefRound(RefDigits& d, int n) {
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

void RefTrim(RefDigits& d, int keep) {
  while (static_cast<int>(d.digits.size()) > std::max(keep, 0) && d.digits.back() == '0') d.digits.pop_back();
}

char RefDigitAt(const RefDigits& d, int i) { return i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0'; }

std::string RefFixed(const RefDigits& d, int shown) {
  std::string out = d.negative ? "-" : "";
  int p = d.pointPos;
  if (p >= 1) {
    for (int i = 0; i < p; ++i) out += RefDigitAt(d, i);
    out += '.';
    for (int i = p; i < shown; ++i) out += RefDigitAt(d, i);
  } else {
    out += "0.";
    out.append(-p, '0');
    for (int i = 0; i < shown; ++i) out += RefDigitAt(d, i);
  }
  return out;
}

std::string RefExponent(const RefDigits& d, int shown, bool engineering) {
  std::string out = d.negative ? "-" : "";
  int before = 1;
  if (engineering) {
    int r = d.pointPos % 3;
    before = r >= 1 ? r : r + 3;
  }
  for (int i = 0; i < before; ++i) out += RefDigitAt(d, i);
  out += '.';
  for (int i = before; i < shown; ++i) out += RefDigitAt(d, i);
  int e = d.pointPos - before;
  out += 'e';
  out += e < 0 ? '-' : '+';
  std::string n = std::to_string(e < 0 ? -e : e);
  if (n.size() < 2) n.insert(n.begin(), '0');
  return out + n;
}

// The separators as a second pass over the text: the point becomes the
// decimal separator, and the integer part is grouped in threes.
std::u16string RefSeparate(const std::string& narrow, char16_t point, char16_t group) {
  std::u16string text(narrow.begin(), narrow.end());
  size_t end = text.find(u'.');
  if (end != std::u16string::npos) {
    text[end] = point;
  } else {
    end = text.find(u'e');
    if (end == std::u16string::npos) end = text.size();
  }
  auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  for (size_t pos = end; pos >= 4 && digit(text[pos - 4]) && digit(text[pos - 3]); pos -= 3)
    text.insert(pos - 3, 1, group);
  return text;
}

std::u16string RefFormat(double value, uint8_t digits, uint32_t format, uint32_t base, int width, int length,
                         char16_t point, char16_t group) {
  if (std::isnan(value)) return u"-e-";
  if (base != kBaseDecimal) {
    bool integer = std::isfinite(value) && value == std::floor(value);
    if (integer && value >= 0 && value < 281474976710656.0) {
      static const char16_t* kSuffix[] = {u" hex", u"", u" oct", u" bin"};
      return FormatInBase(value, base) + kSuffix[base];
    }
    if (length >= 21) length = 20;
  }
  RefDigits d = RefShortest(value);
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
        RefRound(d, k + maxDec);
        k = d.pointPos;
        RefTrim(d, k + minDec);
      }
      shown = std::min(k + maxDec, std::max(static_cast<int>(d.digits.size()), k + minDec));
      shown = std::min(shown, 17);
    }
  }
  if (!exponentForm) return RefSeparate(RefFixed(d, shown), point, group);
  const int o = (d.pointPos < -98 || d.pointPos > 99) ? 5 : 4;
  if (length < o + s + maxDec + 2) {
    maxDec = length - s - o - 2;
    if (maxDec < 0) return u"-e-";
    minDec = std::min(minDec, maxDec);
  }
  if (maxDec + 1 < static_cast<int>(d.digits.size())) {
    RefRound(d, maxDec + 1);
    RefTrim(d, minDec + 1);
  }
  shown = std::min(maxDec + 1, std::max(static_cast<int>(d.digits.size()), minDec + 1));
  shown = std::min(shown, 17);
  return RefSeparate(RefExponent(d, shown, format == kFormatEngineering), point, group);
}

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

struct Size {
  int width, length;
};
// The display's line classes, then sizes no line has: too short for any
// digit, barely enough, wider than the digits a double has, and nonsense.
constexpr Size kSizes[] = {{18, 20}, {18, 53}, {14, 16}, {12, 12}, {15, 16}, {4, 4}, {6, 7},
                           {8, 9},   {3, 12},  {40, 40}, {400, 420}, {0, 0},  {-3, 5}};
constexpr uint8_t kDigitCounts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 200, kDigitsAll};
constexpr uint32_t kFormats[] = {kFormatFixed, kFormatScientific, kFormatEngineering};
// Binary differs from hex only in the suffix of the integers it shows.
constexpr uint32_t kBases[] = {kBaseDecimal, kBaseHex};
struct Separators {
  char16_t point, group;
};
constexpr Separators kSeparators[] = {{u'.', u','}, {u',', u'.'}, {u'.', u' '}, {u'.', u'\''}};

bool Same(double value, uint8_t digits, uint32_t format, uint32_t base, Size size, Separators sep) {
  CalcSetSeparators(sep.point, sep.group);
  const std::u16string got = FormatNumber(value, digits, format, base, size.width, size.length);
  const std::u16string want = RefFormat(value, digits, format, base, size.width, size.length, sep.point, sep.group);
  if (got == want) return true;
  ADD_FAILURE() << "value " << value << " (" << std::hexfloat << value << std::defaultfloat << ") format " << format
                << " digits " << int(digits) << " base " << base << " size " << size.width << "/" << size.length
                << ": \"" << Narrow(got) << "\", expected \"" << Narrow(want) << "\"";
  return false;
}

// One value under every format, digit count, line size and base (the
// separators only change the letters written, so one pair per value);
// false after the first mismatch, so a broken layout reports once per value.
bool SameUnderEverySetting(double value, Separators sep) {
  for (uint32_t base : kBases)
    for (uint32_t format : kFormats)
      for (uint8_t digits : kDigitCounts)
        for (const Size& size : kSizes)
          if (!Same(value, digits, format, base, size, sep)) return false;
  return true;
}

// A setting drawn at random, mostly in decimal.
struct RandomSetting {
  std::mt19937_64 rng;
  bool Check(double value) {
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    return Same(value, kDigitCounts[pick(std::size(kDigitCounts))], kFormats[pick(3)], pick(8) ? kBaseDecimal : kBaseHex,
                kSizes[pick(std::size(kSizes))], kSeparators[pick(std::size(kSeparators))]);
  }
};

TEST_F(NumberFormatReferenceTest, HardCasesMatchTheReferenceUnderEverySetting) {
  const double dmin = std::numeric_limits<double>::min();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double huge = std::numeric_limits<double>::max();
  std::vector<double> values = {
      0.0, 1, 2, 10, 100, 999, 1000, 1234, 12345, 123456, 1234567, 9999999, 123456789012.0,
      // Rounding that carries into a new leading digit, at every scale.
      9.9999999999, 99.999999999, 0.99999999995, 9.5, 99.5, 999.5, 0.95, 0.0995, 99999.995, 999999999.5,
      9.999999999999999e22, 9.9999999999999e99, 9.99999999e-100, 1 - 1e-16, 9999999999999998.0,
      // Halfway in decimal but not in binary, and exact binary ties.
      1.025, 1.005, 0.045, 2.675, 90.84999999999997, 0.125, 2.5, 0.5, 1.5, 0.375, 1e-5 / 2,
      // Shortest forms of 16 and 17 digits, and classic hard conversions.
      0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 3.141592653589793, 2.718281828459045, 9007199254740993.0,
      1e21, 1e22, 1e23, 5e-324, 6.02214076e23, 1.602176634e-19, 123456789.98765432,
      // Exponents of one, two and three digits; around the change of the
      // exponent field's width, and the engineering groups either side.
      1e-9, 1e-10, 1e-99, 1.5e-99, 1e-100, 9.99e98, 1e99, 1e100, 1.2345e-7, 1.2345e-8, 1.2345e-6,
      // Denormals, the smallest normal, the largest double.
      tiny, 2 * tiny, 4.9406564584124654e-324, 1e-310, 2.2250738585072009e-308, dmin, huge,
      std::nextafter(huge, 0.0),
      // Not finite.
      std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
      // Integers in and beyond the bases' 48 bits.
      281474976710655.0, 281474976710656.0, 255, 4096.5};
  const size_t count = values.size();
  for (size_t i = 0; i < count; ++i) values.push_back(-values[i]);
  for (size_t i = 0; i < values.size(); ++i) SameUnderEverySetting(values[i], kSeparators[i % std::size(kSeparators)]);

  // Every power of ten and the doubles either side of it, each under a few
  // settings drawn at random.
  RandomSetting random{std::mt19937_64(99)};
  int failures = 0;
  for (int e = -323; e <= 308 && failures < 10; ++e) {
    const double p = std::pow(10.0, e);
    for (double v : {p, std::nextafter(p, 0.0), std::nextafter(p, huge)})
      for (int i = 0; i < 20; ++i) failures += !random.Check(i & 1 ? -v : v);
  }
}

TEST_F(NumberFormatReferenceTest, RandomValuesMatchTheReference) {
  // Arbitrary bit patterns, money amounts, values just below a power of ten,
  // integers, and binary fractions and multiples of every scale, each under one setting
  // drawn at random.
  std::mt19937_64 rng(2024);
  RandomSetting random{std::mt19937_64(7)};
  int failures = 0;
  for (int i = 0; i < 200000 && failures < 10; ++i) {
    double v;
    switch (i % 5) {
      case 0: {
        const uint64_t bits = rng();
        std::memcpy(&v, &bits, sizeof v);
        break;
      }
      case 1: v = static_cast<double>(rng() % 100000000000) / 100; break;
      case 2: v = (1 - std::ldexp(static_cast<double>(rng() % 1000), -60)) * std::pow(10.0, static_cast<int>(rng() % 60) - 30); break;
      case 3: v = static_cast<double>(rng() >> (11 + rng() % 53)); break;  // integers of every size to 2^53
      default: v = std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 200) - 150); break;
    }
    failures += !random.Check(rng() & 1 ? -v : v);
  }
}

TEST_F(NumberFormatReferenceTest, FormatValueUsesTheCalculatorsSettings) {
  struct Case {
    uint32_t format;
    uint8_t digits;
    uint32_t base;
  } const cases[] = {{kFormatFixed, kDigitsAll, kBaseDecimal}, {kFormatFixed, 2, kBaseDecimal},
                     {kFormatScientific, 6, kBaseDecimal},     {kFormatEngineering, kDigitsAll, kBaseDecimal},
                     {kFormatFixed, kDigitsAll, kBaseHex},     {kFormatScientific, 3, kBaseOctal}};
  CalcSetSeparators(u',', u'.');
  for (const Case& c : cases) {
    CalcSetDisplayFormat(c.format);
    CalcSetDigits(c.digits);
    CalcSetBase(c.base);
    for (int lineClass = 0; lineClass < 4; ++lineClass) {
      const LineSize size = LineClassSize(lineClass, c.base);
      for (double v : {1234567.891, -0.000123456, 6.02214076e23, 255.0, -1e-300})
        EXPECT_EQ(FormatValue(v, lineClass),
                  RefFormat(v, c.digits, c.format, c.base, size.width, size.length, u',', u'.'))
            << v << " line class " << lineClass;
    }
  }
}

}  // namespace
