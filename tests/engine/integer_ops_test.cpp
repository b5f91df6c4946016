/*
 * Checks whole-number arithmetic cut to a word size, base and word-size changes, bitwise
 * operations, negation, text in a base and floored remainders. The operation tests push operands
 * on the calculator's stack, run a numeric operation code, and read the result from level 0 and
 * the operand from the last-X level. The negation, text and remainder tests call their functions
 * directly. Base and word size are engine state that outlives a single operation, so the loops
 * that run operation codes reset the engine at the start of each row.
 */
#include "engine/integer_ops.h"

#include <cmath>

#include "tests/engine/engine_fixture.h"

namespace {

using IntegerOpsTest = EngineTest;

// Pushes y before x, so x ends in level 0 and the operation reads as y op x: y = 0, x = 1 with
// code 94 is 0 - 1.
double Binary(double y, double x, uint8_t code) {
  CalcPush(y);
  CalcPush(x);
  CalcExecute(&code);
  return CalcGetLevel(0);
}

TEST_F(IntegerOpsTest, ArithmeticWrapsAtTheWordSize) {
  struct Case {
    const char* what;
    unsigned wordSize;
    uint32_t base;
    double y, x;
    uint8_t code;
    double expected;
  };
  // 2^48 - 1 is below 2^53, so a double holds it exactly and the comparisons can be exact.
  const double max48 = 281474976710655.0;  // FFFFFFFFFFFF
  // 200 / -3 is -66.67, truncated to -66, and 256 - 66 gives 190. The square of max48 is 2^96 -
  // 2^49 + 1, whose low 48 bits are 1; a product rounded to a double would lose that last bit.
  const Case cases[] = {
      {"1 bit: 1 + 1", 1, kBaseBinary, 1, 1, 93, 0},
      {"1 bit: 0 - 1", 1, kBaseBinary, 0, 1, 94, 1},
      {"8 bits: FF + 1", 8, kBaseHex, 255, 1, 93, 0},
      {"8 bits: 0 - 1", 8, kBaseHex, 0, 1, 94, 255},
      {"8 bits: 10h x 10h", 8, kBaseHex, 16, 16, 95, 0},
      {"8 bits: 7 / 2", 8, kBaseHex, 7, 2, 96, 3},
      {"8 bits: 200 / -3 truncates then wraps", 8, kBaseHex, 200, -3, 96, 190},
      {"8 bits: 2.9 + 0 truncates", 8, kBaseOctal, 2.9, 0, 93, 2},
      {"32 bits: FFFFFFFF + 2", 32, kBaseHex, 4294967295.0, 2, 93, 1},
      {"32 bits: FFFFFFFF x FFFFFFFF", 32, kBaseHex, 4294967295.0, 4294967295.0, 95, 1},
      {"32 bits: 10000h x 10000h", 32, kBaseHex, 65536, 65536, 95, 0},
      {"48 bits: max x max", 48, kBaseHex, max48, max48, 95, 1},
      {"48 bits: max x 2", 48, kBaseHex, max48, 2, 95, max48 - 1},
      {"48 bits: max + 1", 48, kBaseHex, max48, 1, 93, 0},
      {"48 bits: 0 - 1", 48, kBaseBinary, 0, 1, 94, max48},
      {"48 bits: 123456789AB x 3456789ABC", 48, kBaseHex, 0x123456789AB, 0x3456789ABC, 95,
       static_cast<double>((static_cast<unsigned __int128>(0x123456789ABull) * 0x3456789ABCull) &
                           0xFFFFFFFFFFFFull)},
  };
  for (const Case& c : cases) {
    CalcReset();
    CalcSetWordSize(c.wordSize);
    CalcSetBase(c.base);
    EXPECT_EQ(Binary(c.y, c.x, c.code), c.expected) << c.what;
    // Last X keeps the operand as keyed, not its wrapped form: -3 stays -3 even in an 8-bit word.
    EXPECT_EQ(CalcGetLevel(kLastXLevel), c.x) << c.what;
  }
}

TEST_F(IntegerOpsTest, BaseSwitchesConvertXAndPostTheBaseMask) {
  // Static because a lambda without captures cannot reach a local variable; zeroed at run time
  // since a static keeps its value if the test is repeated.
  static uint32_t posted;
  posted = 0;
  int listener;
  NotifyRegister(kChannelEngine, &listener, [](void*, int, uint32_t mask) {
    posted |= mask;
    return 1;
  });
  CalcSetWordSize(16);
  CalcPush(-1);
  Execute(78);  // hex
  // -1 in a 16-bit word is 65536 - 1, while last X still holds the -1.
  EXPECT_EQ(CalcGetLevel(0), 65535);
  EXPECT_EQ(CalcGetLevel(kLastXLevel), -1);
  EXPECT_EQ(CalcGetBase(), kBaseHex);
  // The listener ORs together every mask posted, so the base bit is picked out from whatever else
  // arrived.
  EXPECT_EQ(posted & kChangeBase, kChangeBase);

  CalcPush(2.7);
  Execute(79);  // oct
  EXPECT_EQ(CalcGetLevel(0), 2);
  CalcPush(255);
  Execute(81);  // dec leaves X alone
  EXPECT_EQ(CalcGetLevel(0), 255);
  EXPECT_EQ(CalcGetBase(), kBaseDecimal);
  CalcPush(-5.5);
  Execute(81);
  EXPECT_EQ(CalcGetLevel(0), -5.5);
}

// Both operations take their new setting from X and leave the old one there. An unsupported base
// such as 7 selects decimal, and 15.6 counts as 16.
TEST_F(IntegerOpsTest, BaseAndWordSizeOperationsReturnThePreviousSetting) {
  struct BaseCase {
    double x;
    uint32_t base;
  };
  for (BaseCase c : {BaseCase{16, kBaseHex}, {10, kBaseDecimal}, {8, kBaseOctal}, {2, kBaseBinary},
                     {7, kBaseDecimal}, {15.6, kBaseHex}}) {
    CalcReset();
    CalcPush(c.x);
    Execute(82);
    EXPECT_EQ(CalcGetLevel(0), 10) << c.x;  // decimal was the previous base
    EXPECT_EQ(CalcGetBase(), c.base) << c.x;
  }
  // The first call makes 16 the current base whatever the loop left behind, so the second must
  // hand back 16.
  CalcPush(16);
  Execute(82);
  CalcPush(2);
  Execute(82);
  EXPECT_EQ(CalcGetLevel(0), 16);

  struct SizeCase {
    double x;
    unsigned size;
  };
  // 300 becomes 44, which is 300 - 256, and 12.9 is truncated to 12. The inputs 0, 49, -1 and NaN
  // give no size from 1 to 48 and fall back to 32.
  for (SizeCase c : {SizeCase{8, 8}, {48, 48}, {1, 1}, {300, 44}, {0, 32}, {49, 32}, {-1, 32}, {12.9, 12},
                     {std::nan(""), 32}}) {
    CalcReset();
    // 20 differs from every size expected below, so a setting that failed to change would show.
    CalcSetWordSize(20);
    CalcPush(c.x);
    Execute(85);
    EXPECT_EQ(CalcGetLevel(0), 20) << c.x;
    EXPECT_EQ(CalcGetWordSize(), c.size) << c.x;
    // The 64-bit one is needed because sizes reach 48, beyond the width of a plain int shift.
    EXPECT_EQ(CalcGetWordMask(), (uint64_t{1} << c.size) - 1) << c.x;
  }
}

TEST_F(IntegerOpsTest, BitwiseOperations) {
  struct Case {
    uint32_t base;
    unsigned wordSize;
    double y, x;
    uint8_t code;
    double expected;
  };
  // Code 83 is AND, 84 is OR and 87 is XOR. In decimal the fractions are dropped first, so 6.9 and
  // 3.2 combine as 6 | 3 = 7, and the 32-bit word size does not cut the result.
  const Case cases[] = {
      {kBaseDecimal, 32, 12, 10, 83, 8},
      {kBaseDecimal, 32, -1, 5, 83, 5},
      {kBaseDecimal, 32, 6.9, 3.2, 84, 7},
      {kBaseDecimal, 32, -1, 0, 84, 4503599627370495.0},  // 52-bit two's complement, not wrapped
      {kBaseDecimal, 32, 1e300, 1, 83, 0},                 // huge even value: low bit 0
      {kBaseHex, 48, 0xF0F0F0F0F0F0, 0xFFFF0000FFFF, 83, 0xF0F00000F0F0},
      {kBaseHex, 48, 0xF0F0F0F0F0F0, 0x0F0F0F0F0F0F, 84, 0xFFFFFFFFFFFF},
      {kBaseHex, 48, 0xF0F0F0F0F0F0, 0xFFFFFFFFFFFF, 87, 0x0F0F0F0F0F0F},
      {kBaseHex, 8, 0x1FF, 0xFF, 83, 0xFF},  // operands are wrapped first
  };
  for (const Case& c : cases) {
    CalcReset();
    CalcSetWordSize(c.wordSize);
    CalcSetBase(c.base);
    EXPECT_EQ(Binary(c.y, c.x, c.code), c.expected) << c.y << " op" << int(c.code) << " " << c.x;
  }
  CalcReset();
  Binary(std::nan(""), 1, 83);  // no bits to combine: an error, not a NaN on the stack
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  EXPECT_EQ(CalcGetLevel(0), 1);
}

TEST_F(IntegerOpsTest, TwosComplementNegation) {
  CalcSetWordSize(8);
  EXPECT_EQ(IntegerNegate(1), 255);
  EXPECT_EQ(IntegerNegate(0), 0);
  // A negative argument comes back unchanged, neither negated to 3 nor wrapped to 253.
  EXPECT_EQ(IntegerNegate(-3), -3);
  EXPECT_EQ(IntegerNegate(255), 1);
  EXPECT_EQ(IntegerNegate(257), 255);  // reduced into the word first
  EXPECT_EQ(IntegerNegate(2.5), 254);
  CalcSetWordSize(48);
  EXPECT_EQ(IntegerNegate(1), 281474976710655.0);
}

TEST_F(IntegerOpsTest, FormatAndParseInBase) {
  struct Case {
    double value;
    unsigned base;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, kBaseHex, u"0"},
      {255, kBaseHex, u"FF"},
      {281474976710655.0, kBaseHex, u"FFFFFFFFFFFF"},
      {8, kBaseOctal, u"10"},
      {5, kBaseBinary, u"101"},
      {281474976710655.0, kBaseBinary, u"111111111111111111111111111111111111111111111111"},
      {255.9, kBaseHex, u"FF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatInBase(c.value, c.base), c.text) << c.value;
    // Starts at a value no row expects, so a parse that returned true without storing a result
    // would fail even for the row of 0.
    double back = -1;
    ASSERT_TRUE(ParseInBase(c.text, c.base, &back));
    // The text carries no fraction, so 255.9 goes out as FF and returns as 255.
    EXPECT_EQ(back, std::floor(c.value));
  }
  // Only the digits of 48 bits are produced, even for a larger value.
  EXPECT_EQ(FormatInBase(281474976710656.0 * 16 + 5, kBaseHex).size(), 12u);

  double v = 0;
  // Parsing accepts a suffix naming the base, lower-case digits, and blanks between digits or
  // before the suffix.
  EXPECT_TRUE(ParseInBase(u"1F hex", kBaseHex, &v));
  EXPECT_EQ(v, 31);
  EXPECT_TRUE(ParseInBase(u"1f", kBaseHex, &v));
  EXPECT_EQ(v, 31);
  EXPECT_TRUE(ParseInBase(u"1 0 1", kBaseBinary, &v));
  EXPECT_EQ(v, 5);
  EXPECT_TRUE(ParseInBase(u"17\toct", kBaseOctal, &v));
  EXPECT_EQ(v, 15);
  for (const char16_t* bad : {u"1G", u"8", u"1F oct", u"-1", u"1.5"}) {
    // The test for a leading 8 must come first: it stops the evaluation before bad[2], which lies
    // past the end of that one-character string.
    unsigned base = bad[0] == u'8' || bad[2] == u'o' ? kBaseOctal : kBaseHex;
    EXPECT_FALSE(ParseInBase(bad, base, &v)) << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
  }
  EXPECT_FALSE(ParseInBase(u"2", kBaseBinary, &v));
}

// The remainder takes the divisor's sign: -7 mod 3 is -7 + 9 = 2, and 7 mod -3 is 7 - 9 = -2. A
// zero divisor returns the dividend.
TEST_F(IntegerOpsTest, FloorModIsExactForHugeValues) {
  EXPECT_EQ(FloorMod(-7, 3), 2);
  EXPECT_EQ(FloorMod(7, -3), -2);
  EXPECT_EQ(FloorMod(7, 0), 7);
  EXPECT_EQ(FloorMod(-1, 65536), 65535);
  EXPECT_EQ(FloorMod(1e20, 65536), std::fmod(1e20, 65536));
  EXPECT_EQ(FloorMod(-1e20, 281474976710656.0), 281474976710656.0 - std::fmod(1e20, 281474976710656.0));
  CalcSetBase(kBaseHex);
  CalcSetWordSize(16);
  // 2^60 is a multiple of 65536 and drops out, leaving 65536 - 1024 = 64512.
  EXPECT_EQ(Wrap(-1152921504606848000.0), 64512);  // -(2^60 + 1024)
  // The sign bit is checked because 0 and -0 compare equal.
  EXPECT_FALSE(std::signbit(Wrap(-1e20)));         // a multiple of the word: 0, not -0
  EXPECT_EQ(Wrap(-2.9), 65534);  // truncated toward zero first
}

}  // namespace
