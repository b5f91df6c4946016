/*
 * Pins down how the engine turns doubles into display and clipboard text and reads text back.
 * Tables fix the exact output for chosen values, while random loops check properties: digits that
 * are the shortest possible, and text that parses back to the same double or to within half a unit
 * of the last digit shown. Separators, stack, error status and display mode live in shared engine
 * state, so a test sets them before the call they affect.
 */
#include "engine/number_format.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

#include "engine/key_press.h"
#include "engine/number_parse.h"
#include "tests/engine/engine_fixture.h"

namespace {

using NumberFormatTest = EngineTest;

// Turns a non-ASCII unit into '?', so a no-break space left in a result fails against the plain
// space that LocaleSeparators expects.
std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// Each row holds one format and digit count, and its texts follow the order of values. The longest
// texts show the limits: 100,000.0000000 stops at 15 characters though nine decimals are asked
// for, and -6.022000000e-23 takes a sixteenth for its sign.
TEST_F(NumberFormatTest, LayoutTableForWidth15Length16) {
  // 1.025 is stored slightly below its decimal value, so the expected 1.03 at two digits needs
  // rounding that starts from the shortest decimal digits, not from the exact binary value.
  // 90.84999999999997 guards against rounding twice: one decimal gives 90.8, whereas going through
  // 90.85 first would give 90.9.
  const double values[] = {100000, 1, 1.025, 3.141592653589793, 1.2345e-7, 6.022e22, -6.022e-23, 90.84999999999997};
  struct Row {
    uint32_t format;
    uint8_t digits;
    const char* texts[8];
  };
  // A fixed form that would show no significant digit switches to an exponent: 1.2345e-7 needs
  // seven decimals to appear as 0.0000001, and at six it becomes 1.234500000e-07. In engineering
  // form the digit count is the number of significant digits less one, and zeros fill up the
  // integer part: with one digit, 1.2345e-7 rounds to 1.2e-7 and shows as 120.e-09.
  const Row rows[] = {
      {kFormatFixed, 0, {"100,000.", "1.", "1.", "3.", "1.234500000e-07", "6.022000000e+22", "-6.022000000e-23", "91."}},
      {kFormatFixed, 1, {"100,000.0", "1.0", "1.0", "3.1", "1.234500000e-07", "6.022000000e+22", "-6.022000000e-23", "90.8"}},
      {kFormatFixed, 2, {"100,000.00", "1.00", "1.03", "3.14", "1.234500000e-07", "6.022000000e+22", "-6.022000000e-23", "90.85"}},
      {kFormatFixed, 6, {"100,000.000000", "1.000000", "1.025000", "3.141593", "1.234500000e-07", "6.022000000e+22", "-6.022000000e-23", "90.850000"}},
      {kFormatFixed, 7, {"100,000.0000000", "1.0000000", "1.0250000", "3.1415927", "0.0000001", "6.022000000e+22", "-6.022000000e-23", "90.8500000"}},
      {kFormatFixed, 9, {"100,000.0000000", "1.000000000", "1.025000000", "3.141592654", "0.000000123", "6.022000000e+22", "-6.022000000e-23", "90.850000000"}},
      {kFormatFixed, kDigitsAll, {"100,000.", "1.", "1.025", "3.14159265359", "0.00000012345", "6.022000000e+22", "-6.022000000e-23", "90.85"}},
      {kFormatScientific, 0, {"1.e+05", "1.e+00", "1.e+00", "3.e+00", "1.e-07", "6.e+22", "-6.e-23", "9.e+01"}},
      {kFormatScientific, 1, {"1.0e+05", "1.0e+00", "1.0e+00", "3.1e+00", "1.2e-07", "6.0e+22", "-6.0e-23", "9.1e+01"}},
      {kFormatScientific, 2, {"1.00e+05", "1.00e+00", "1.03e+00", "3.14e+00", "1.23e-07", "6.02e+22", "-6.02e-23", "9.08e+01"}},
      {kFormatScientific, 7, {"1.0000000e+05", "1.0000000e+00", "1.0250000e+00", "3.1415927e+00", "1.2345000e-07", "6.0220000e+22", "-6.0220000e-23", "9.0850000e+01"}},
      {kFormatScientific, 9, {"1.000000000e+05", "1.000000000e+00", "1.025000000e+00", "3.141592654e+00", "1.234500000e-07", "6.022000000e+22", "-6.022000000e-23", "9.085000000e+01"}},
      {kFormatScientific, kDigitsAll, {"1.e+05", "1.e+00", "1.025e+00", "3.141592654e+00", "1.2345e-07", "6.022e+22", "-6.022e-23", "9.085e+01"}},
      {kFormatEngineering, 0, {"100.e+03", "1.e+00", "1.e+00", "3.e+00", "100.e-09", "60.e+21", "-60.e-24", "90.e+00"}},
      {kFormatEngineering, 1, {"100.e+03", "1.0e+00", "1.0e+00", "3.1e+00", "120.e-09", "60.e+21", "-60.e-24", "91.e+00"}},
      {kFormatEngineering, 2, {"100.e+03", "1.00e+00", "1.03e+00", "3.14e+00", "123.e-09", "60.2e+21", "-60.2e-24", "90.8e+00"}},
      {kFormatEngineering, 7, {"100.00000e+03", "1.0000000e+00", "1.0250000e+00", "3.1415927e+00", "123.45000e-09", "60.220000e+21", "-60.220000e-24", "90.850000e+00"}},
      {kFormatEngineering, 9, {"100.0000000e+03", "1.000000000e+00", "1.025000000e+00", "3.141592654e+00", "123.4500000e-09", "60.22000000e+21", "-60.22000000e-24", "90.85000000e+00"}},
      {kFormatEngineering, kDigitsAll, {"100.e+03", "1.e+00", "1.025e+00", "3.141592654e+00", "123.45e-09", "60.22e+21", "-60.22e-24", "90.85e+00"}},
  };
  for (const Row& row : rows) {
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(Narrow(FormatNumber(values[i], row.digits, row.format, kBaseDecimal, 15, 16)), row.texts[i])
          << "format " << row.format << " digits " << int(row.digits) << " value " << values[i];
    }
  }
}

TEST_F(NumberFormatTest, BasesInfinitiesAndFailures) {
  struct Case {
    double value;
    uint32_t base;
    const char* text;
  };
  // A base applies to whole numbers from 0 to 2^48 - 1; a fraction, a negative number or a larger
  // one is shown in decimal without the base suffix. The exponent texts here have 15 characters,
  // so a three-digit exponent costs a decimal: 2.814749767e+14 has nine, 1.00000000e+100 eight.
  const Case cases[] = {
      {255, kBaseHex, "FF hex"},
      {0, kBaseHex, "0 hex"},
      {8, kBaseOctal, "10 oct"},
      {5, kBaseBinary, "101 bin"},
      {2.5, kBaseHex, "2.5"},
      {-1, kBaseHex, "-1."},
      {281474976710656.0, kBaseHex, "2.814749767e+14"},  // 2^48: shown in decimal
      {INFINITY, kBaseDecimal, "Inf"},
      {-INFINITY, kBaseDecimal, "-Inf"},
      {NAN, kBaseDecimal, "-e-"},
      {0, kBaseDecimal, "0."},
      {-1234567.5, kBaseDecimal, "-1,234,567.5"},
      {1e100, kBaseDecimal, "1.00000000e+100"},  // fixed falls back to its exponent form
      {1.5e-300, kBaseDecimal, "1.50000000e-300"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Narrow(FormatNumber(c.value, kDigitsAll, kFormatFixed, c.base, 14, 16)), c.text) << c.value;
  }
  // A line too short for any digit.
  EXPECT_EQ(Narrow(FormatNumber(6.022e22, 3, kFormatScientific, kBaseDecimal, 4, 4)), "-e-");
  // Binary at 48 bits needs the long line of class 0.
  LineSize wide = LineClassSize(0, kBaseBinary);
  // 2^48 - 1 is 48 one bits, and the suffix " bin" adds four characters; binary digits are not
  // grouped.
  EXPECT_EQ(FormatNumber(281474976710655.0, kDigitsAll, kFormatFixed, kBaseBinary, wide.width, wide.length).size(),
            48u + 4u);
}

TEST_F(NumberFormatTest, LocaleSeparators) {
  CalcSetSeparators(u',', u'.');
  EXPECT_EQ(Narrow(FormatNumber(1234.5, 2, kFormatFixed, kBaseDecimal, 15, 16)), "1.234,50");
  CalcSetSeparators(u'.', u'\u00A0');  // a no-break space becomes a plain space
  EXPECT_EQ(Narrow(FormatNumber(1234567, kDigitsAll, kFormatFixed, kBaseDecimal, 15, 16)), "1 234 567.");

  struct Case {
    const char16_t* in;
    const char16_t* out;
  };
  CalcSetSeparators(u'.', u',');
  // Grouping covers the digits before the point or the exponent, and the sign does not count as a
  // digit: -123456. becomes -123,456. and not -,123,456.
  for (Case c : {Case{u"1234.5", u"1,234.5"}, {u"-123456.", u"-123,456."}, {u"123.", u"123."}, {u"1234e+05", u"1,234e+05"},
                 {u"-1234", u"-1,234"}, {u"1.2345e+06", u"1.2345e+06"}}) {
    std::u16string text = c.in;
    ApplySeparators(text);
    EXPECT_EQ(text, c.out) << Narrow(c.in);
  }
}

TEST_F(NumberFormatTest, ShortestDigitsRoundTripOnRandomDoubles) {
  std::mt19937_64 rng(7);
  auto check = [](double v) {
    // The value reads as 0.digits times ten to pointPos, so 1234.5 has the digits 12345 and
    // pointPos 4.
    DecimalDigits d = ToDecimalDigits(v);
    ASSERT_LE(d.digits.size(), 17u);
    // Independent reading: the digits and exponent back through the C library.
    std::string text = std::string(d.negative ? "-" : "") + "0." + d.digits + "e" + std::to_string(d.pointPos);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    char shortest[64];
    // Without a precision argument to_chars gives the shortest digits that read back exactly. The
    // sign is left out because DecimalDigits keeps it apart.
    auto r = std::to_chars(shortest, shortest + 64, std::fabs(v), std::chars_format::scientific);
    std::string s(shortest, r.ptr);
    std::string mantissa = s.substr(0, s.find('e'));
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    EXPECT_EQ(d.digits, mantissa) << v;
    EXPECT_NE(d.digits.front(), '0');
    EXPECT_NE(d.digits.back(), '0');
  };
  for (int i = 0; i < 100000; ++i) {
    double v;
    uint64_t bits = rng();
    // Random bit patterns spread over the whole exponent range, subnormal numbers included, which
    // a uniform distribution over values would hardly reach.
    std::memcpy(&v, &bits, sizeof v);
    // Infinities and NaN have no digits. Zero has the digit 0, which would fail the checks on the
    // first and last digit, so it is checked on its own below.
    if (!std::isfinite(v) || v == 0) continue;
    check(v);
  }
  // Integers of every size, and around 2^53, where doubles stop holding
  // every integer.
  for (int i = 0; i < 20000; ++i) check(static_cast<double>(rng() >> (11 + i % 53) | 1));
  // Doubles lie 1 apart just below 2^53 and 2 apart above it, so steps of 2 hit representable
  // values on both sides.
  for (int i = -64; i <= 64; ++i) check(9007199254740992.0 + 2.0 * i);
  for (double v : {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                   std::numeric_limits<double>::max(), 5e-324, 2.2250738585072009e-308, 1e23, 9007199254740993.0,
                   0.1, 1.0 / 3}) {
    check(v);
    check(-v);
  }
  DecimalDigits zero = ToDecimalDigits(0);
  EXPECT_EQ(zero.digits, "0");
  EXPECT_EQ(zero.pointPos, 1);
  EXPECT_EQ(ToDecimalDigits(1e23).pointPos, 24);
}

TEST_F(NumberFormatTest, FormatLevelShowsErrorEntryOrValue) {
  CalcPush(1234.5);
  EXPECT_EQ(Narrow(FormatLevel(0, 2)), "1,234.5");
  CalcSetError(CalcError::kDivideByZero);
  EXPECT_EQ(Narrow(FormatLevel(0, 2)), "-e-");
  EXPECT_EQ(Narrow(FormatLevel(1, 2)), "0.");
  CalcSetStatus(kStatusError, false);
  // The keys type 1234.5: code 17 is the point, the others are digits. While the entry is open the
  // stack has not been lifted yet, so level 1 stands for the stored X.
  for (uint8_t code : {1, 2, 3, 4, 17, 5}) CalcPressKey(code);
  EXPECT_EQ(Narrow(FormatLevel(0, 2)), "1,234.5");  // the entry line, grouped
  EXPECT_EQ(Narrow(FormatLevel(1, 2)), "1,234.5");  // the stored X, about to lift
  CalcSetRegister(3, 0.5);
  EXPECT_EQ(Narrow(FormatRegister(3, 2)), "0.5");
}

TEST_F(NumberFormatTest, DisplayModeOperations) {
  struct Case {
    uint8_t code;
    double x;
    double previous;
    uint32_t format;
    uint8_t digits;
  };
  CalcReset();
  CalcPush(2);
  // Code 75 takes the new format from X and leaves the number of the old one there: 1 fixed, 2
  // scientific, 3 engineering. Below, 3.4 is rounded to 3, and 9 names no format and selects
  // fixed.
  Execute(75);  // dsp 2: scientific
  EXPECT_EQ(CalcGetLevel(0), 1);
  EXPECT_EQ(CalcGetDisplayFormat(), kFormatScientific);
  CalcPush(3.4);
  Execute(75);
  EXPECT_EQ(CalcGetLevel(0), 2);
  EXPECT_EQ(CalcGetDisplayFormat(), kFormatEngineering);
  CalcPush(9);
  Execute(75);
  EXPECT_EQ(CalcGetLevel(0), 3);
  EXPECT_EQ(CalcGetDisplayFormat(), kFormatFixed);

  CalcPush(4);
  // The old digit count comes back in X, with -1 standing for all digits. The 12 below selects all
  // digits too, not twelve decimals.
  Execute(76);  // digits 4
  EXPECT_EQ(CalcGetLevel(0), -1);
  EXPECT_EQ(CalcGetDigits(), 4);
  CalcPush(12);
  Execute(76);
  EXPECT_EQ(CalcGetLevel(0), 4);
  EXPECT_EQ(CalcGetDigits(), kDigitsAll);
  CalcPush(-0.4);
  Execute(76);  // rounds to 0
  EXPECT_EQ(CalcGetDigits(), 0);
}

TEST_F(NumberFormatTest, ParseDecimalAcceptsWhatUsersWriteAndNothingElse) {
  struct Case {
    const char16_t* text;
    bool strict;
    bool ok;
    double value;
  };
  // Strict reading allows leading blanks and a plus sign but refuses grouping and trailing words.
  // Lenient reading takes both, though words need a blank before them: 12a fails. Overflow is a
  // failure (1e400), while underflow is not: 1e-400 reads as 0.
  const Case cases[] = {
      {u"123,456.78", false, true, 123456.78},
      {u"3.14519265e15", false, true, 3.14519265e15},
      {u"-1.23e-07", false, true, -1.23e-7},
      {u"100,027e+5", false, true, 1.00027e10},
      {u"1e8", false, true, 1e8},
      {u"  +42", true, true, 42},
      {u"\t7 trailing words", false, true, 7},
      {u"7 trailing words", true, false, 0},
      {u"123,456.78", true, false, 0},
      {u"1.2.3", false, false, 0},
      {u"12a", false, false, 0},
      {u"1e", false, false, 0},
      {u"1e+", false, false, 0},
      {u"1e5x", false, false, 0},
      {u"1e400", false, false, 0},
      {u"", false, false, 0},
      {u".", false, false, 0},
      {u"-", false, false, 0},
      {u"0.1", true, true, 0.1},
      {u"1e-400", false, true, 0},
      {u"9007199254740993", true, true, 9007199254740992.0},  // correctly rounded
      {u"1.1e-1", true, true, 0.11},
  };
  for (const Case& c : cases) {
    // No case expects -99, so a parse that reports success without storing a value is caught.
    double v = -99;
    EXPECT_EQ(ParseDecimal(c.text, c.strict, &v), c.ok) << Narrow(c.text);
    if (c.ok) {
      EXPECT_EQ(v, c.value) << Narrow(c.text);
    }
  }
  // The comma is now the decimal separator, so 1,2,3 has two of them and fails like 1.2.3 above.
  CalcSetSeparators(u',', u'.');
  double v = 0;
  EXPECT_TRUE(ParseDecimal(u"1.234,5", false, &v));
  EXPECT_EQ(v, 1234.5);
  EXPECT_FALSE(ParseDecimal(u"1,2,3", false, &v));
}

TEST_F(NumberFormatTest, FormatThenParseRoundTripsWithAllDigits) {
  // What the display shows in scientific with all digits reads back to the
  // value within half a unit of the last digit shown.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> exponent(-300, 300);
  for (int i = 0; i < 2000; ++i) {
    double v = std::pow(10.0, exponent(rng)) * ((rng() & 1) ? -1 : 1);
    std::u16string text = FormatNumber(v, kDigitsAll, kFormatScientific, kBaseDecimal, 15, 16);
    double back = 0;
    ASSERT_TRUE(ParseDecimal(text, true, &back)) << Narrow(text);
    // The decimals shown lie between the point and the e: 1.2345e-07 has 6 - 1 - 1 = 4 of them, so
    // halfUnit is 0.00005.
    const size_t point = text.find(u'.'), e = text.find(u'e');
    const double halfUnit = 0.5 * std::pow(10.0, -static_cast<double>(e - point - 1));
    // The mantissa is at least 1, so half a unit of its last digit also bounds the relative error.
    // The factor just above 1 leaves room for rounding in the test's own arithmetic.
    EXPECT_LE(std::fabs(back / v - 1.0), halfUnit * 1.000001) << Narrow(text);
  }
}

TEST_F(NumberFormatTest, ExactTextIsTheShortestThatReadsBackInEitherLocale) {
  // The clipboard's form: every digit it takes to read back the same double,
  // the decimal separator of the locale and no grouping.
  struct Case {
    double value;
    const char16_t* dot;    // separators '.' and ','
    const char16_t* comma;  // separators ',' and '.'
  } const cases[] = {
      {std::numbers::pi, u"3.141592653589793", u"3,141592653589793"},
      {1234.5, u"1234.5", u"1234,5"},
      {-0.1, u"-0.1", u"-0,1"},
      {1.0 / 3, u"0.3333333333333333", u"0,3333333333333333"},
      {1e23, u"1e+23", u"1e+23"},
      {6.02214076e23, u"6.02214076e+23", u"6,02214076e+23"},
      {5e-324, u"5e-324", u"5e-324"},
      {123456789012.0, u"123456789012", u"123456789012"},
      {0.0, u"0", u"0"},
      // Plain while no longer than the exponent form d.ddde+XX; minus zero is 0.
      {100000, u"100000", u"100000"},
      {0.0001, u"0.0001", u"0,0001"},
      {-0.0, u"0", u"0"},
      {1e6, u"1e+06", u"1e+06"},
      {1.5e-7, u"1.5e-07", u"1,5e-07"},
      {1e21, u"1e+21", u"1e+21"},
  };
  // The lengths compare with the exponent form's point counted: 100000 has six characters, like
  // 1.e+05, and stays plain, while 1000000 has seven and becomes 1e+06.
  for (const Case& c : cases) {
    for (bool comma : {false, true}) {
      CalcSetSeparators(comma ? u',' : u'.', comma ? u'.' : u',');
      std::u16string text;
      ASSERT_TRUE(FormatExact(c.value, kBaseDecimal, &text)) << c.value;
      EXPECT_EQ(text, comma ? c.comma : c.dot) << c.value;
      double back = -1;
      ASSERT_TRUE(ParseDecimal(text, true, &back)) << Narrow(text);
      EXPECT_EQ(back, c.value) << Narrow(text);
    }
  }
  // Random doubles read back exactly as well.
  CalcSetSeparators(u',', u'.');
  std::mt19937_64 rng(3);
  for (int i = 0; i < 20000; ++i) {
    double v;
    const uint64_t bits = rng();
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    std::u16string text;
    ASSERT_TRUE(FormatExact(v, kBaseDecimal, &text));
    double back = 0;
    ASSERT_TRUE(ParseDecimal(text, true, &back)) << Narrow(text);
    EXPECT_EQ(back, v) << Narrow(text);
  }
}

TEST_F(NumberFormatTest, ExactTextInABaseIsTheIntegersDigitsAlone) {
  struct Case {
    uint32_t base;
    double value;
    const char16_t* text;
  } const cases[] = {
      {kBaseHex, 281474976710655.0, u"FFFFFFFFFFFF"}, {kBaseHex, 26, u"1A"}, {kBaseHex, 0, u"0"},
      {kBaseOctal, 8, u"10"},  {kBaseBinary, 5, u"101"},
      // What the display shows in decimal form stays decimal: a fraction, a
      // negative number, a number past 48 bits.
      {kBaseHex, 1.5, u"1.5"}, {kBaseHex, -2, u"-2"}, {kBaseOctal, 281474976710656.0, u"281474976710656"},
  };
  CalcSetSeparators(u'.', u',');
  for (const Case& c : cases) {
    std::u16string text;
    // Unlike the display text, no base suffix follows: 26 gives 1A, not 1A hex.
    ASSERT_TRUE(FormatExact(c.value, c.base, &text));
    EXPECT_EQ(text, c.text) << c.value << " base " << c.base;
  }
  for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    // The preset text shows that a refusal does not write to the output, not even to empty it.
    std::u16string text = u"left alone";
    EXPECT_FALSE(FormatExact(v, kBaseDecimal, &text));
    EXPECT_FALSE(FormatExact(v, kBaseHex, &text));
    EXPECT_EQ(text, u"left alone");
  }
}

}  // namespace
