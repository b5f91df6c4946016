/*
 * Feeds operands to the calculator's stack, runs an operation by its numeric code and compares
 * what is left in level 0, in last X and in the status bits. Most tests loop over a table of
 * cases, with each row giving a code, its operands and the expected value. The calculator is one
 * shared state reached through free functions, so the loops reset it before a case and set the
 * angle unit or base after that reset. Exact equality is used where the engine promises an exact
 * double, and a tolerance where the maths library's rounding can show.
 */
#include "engine/scientific.h"

#include <cmath>
#include <limits>

#include "engine/integer_ops.h"
#include "tests/engine/engine_fixture.h"

namespace {

using ScientificTest = EngineTest;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Pushes y first so that x ends in level 0 and y in level 1, the order the two-operand codes
// expect: Binary(2, 3, 94) is 2 - 3 = -1. The status is not looked at, so after an error the
// returned value is simply the x left in place; callers test kStatusError themselves.
double Binary(double y, double x, uint8_t code) {
  CalcPush(y);
  CalcPush(x);
  CalcExecute(&code);
  return CalcGetLevel(0);
}

// Does not reset, so whatever was on the stack stays beneath x, and the angle unit and digits in
// force apply to the operation.
double Unary(double x, uint8_t code) {
  CalcPush(x);
  CalcExecute(&code);
  return CalcGetLevel(0);
}

// Compares the calculator's bytes from before and after a failing operation instead of reading
// values back. That covers the stack, last X and the registers in one go, and it also works for
// the NaN operand, which would not equal itself as a double.
TEST_F(ScientificTest, EveryErrorLeavesStackLastXAndRegistersUntouched) {
  struct Case {
    const char* what;
    uint8_t code;
    double y, x;
    uint32_t base;
  };
  // Results that would be NaN are errors, such as infinity less infinity, and so are poles such as
  // ln 0. Factorial stops at 170: 171! is about 1.2e309, beyond the largest double, while 170.5 is
  // refused although gamma(171.5), about 9.5e307, would still fit. The last row runs the divide
  // code in hexadecimal, where it works on integers.
  const Case cases[] = {
      {"divide by zero", 96, 7, 0, kBaseDecimal},
      {"negative to a fractional power", 105, -8, 0.5, kBaseDecimal},
      {"log of zero", 99, 1, 0, kBaseDecimal},
      {"log of a negative", 99, 1, -3, kBaseDecimal},
      {"ln of zero", 100, 1, 0, kBaseDecimal},
      {"ln1p of -1", 101, 1, -1, kBaseDecimal},
      {"ln1p of -2", 101, 1, -2, kBaseDecimal},
      {"inverse of zero", 106, 1, 0, kBaseDecimal},
      {"root of a negative", 108, 1, -4, kBaseDecimal},
      {"factorial of -3", 161, 1, -3, kBaseDecimal},
      {"factorial of 170.5", 161, 1, 170.5, kBaseDecimal},
      {"factorial of 171", 161, 1, 171, kBaseDecimal},
      {"0 to a negative power", 105, 0, -1, kBaseDecimal},
      {"arc cosine of 2", 129, 1, 2, kBaseDecimal},
      {"acosh below 1", 136, 1, 0.5, kBaseDecimal},
      {"atanh of 1", 137, 1, 1, kBaseDecimal},
      {"atanh of -1", 137, 1, -1, kBaseDecimal},
      {"atanh beyond 1", 137, 1, 1.5, kBaseDecimal},
      {"infinity less infinity", 94, kInf, kInf, kBaseDecimal},
      {"zero times infinity", 95, 0, kInf, kBaseDecimal},
      {"a NaN operand", 93, 1, std::nan(""), kBaseDecimal},
      {"a sine of infinity", 125, 1, kInf, kBaseDecimal},
      {"zero percent of infinity", 163, kInf, 0, kBaseDecimal},
      {"arc sine of 2", 128, 1, 2, kBaseDecimal},
      {"arc sine of -1.0000001", 128, 1, -1.0000001, kBaseDecimal},
      {"percent change from 0", 162, 0, 5, kBaseDecimal},
      {"integer divide by zero", 96, 9, 0, kBaseHex},
  };
  for (const Case& c : cases) {
    // Also has to drop the error bit left by the previous case: only the later snapshot is masked,
    // so a bit already set in the earlier one would show up as a difference.
    CalcReset();
    CalcSetBase(c.base);
    // Different contents in each register and level (0, 1.5, 3 and 100, 101, 102) make a stray
    // lift, drop or swap change the bytes; equal contents would hide it.
    for (int i = 0; i < kRegisterCount; ++i) CalcSetRegister(i, i * 1.5);
    for (int i = 0; i < kStackLevels; ++i) CalcPush(100 + i);
    CalcPush(c.y);
    CalcPush(c.x);
    CalcSetXSaveLastX(c.x);  // a known last X
    const std::vector<uint8_t> before = Snapshot();
    Execute(c.code);
    // ASSERT leaves the test at the first operation that fails to report an error, so the rows
    // after it are not run.
    ASSERT_TRUE(CalcTestStatus(kStatusError)) << c.what;
    std::vector<uint8_t> after = Snapshot();
    // The status follows the state bytes in the snapshot, so index kCalcStateSize holds the error
    // bit. Only that bit may differ; the other status bits are still compared.
    after[kCalcStateSize] &= static_cast<uint8_t>(~kStatusError);
    EXPECT_EQ(after, before) << c.what;
  }
}

TEST_F(ScientificTest, ArithmeticPowersAndRounding) {
  struct Case {
    const char* what;
    uint8_t code;
    double y, x, expected;
  };
  // The remainder takes the divisor's sign, as in y - x * floor(y / x): -7 mod 3 is -7 + 9 = 2,
  // and 7 mod -3 is 7 - 9 = -2. A divisor of 0 hands y back instead of raising an error. Overflow
  // to infinity is a valid result here, unlike the NaN cases of the error table.
  const Case binary[] = {
      {"2 ^ 3", 105, 2, 3, 8},
      {"-8 ^ 3", 105, -8, 3, -512},
      {"2 - 3", 94, 2, 3, -1},
      {"-7 mod 3", 98, -7, 3, 2},
      {"7 mod -3", 98, 7, -3, -2},
      {"7 mod 0", 98, 7, 0, 7},
      {"huge mod 3", 98, 1e300, 3, std::fmod(1e300, 3)},
      {"-0.5 mod 360", 98, -0.5, 360, 359.5},
      {"overflow is infinity, not an error", 95, 1e300, 1e300, kInf},
      {"0 ^ 0", 105, 0, 0, 1},
      {"0 ^ 2", 105, 0, 2, 0},
  };
  for (const Case& c : binary) {
    CalcReset();
    EXPECT_EQ(Binary(c.y, c.x, c.code), c.expected) << c.what;
    EXPECT_FALSE(CalcTestStatus(kStatusError)) << c.what;
    EXPECT_EQ(CalcGetLevel(kLastXLevel), c.x) << c.what;
  }

  // The y column is unused here. Halves round upwards, so -2.5 gives -2. The integer part cuts
  // towards zero, yet 2.9999999996 counts as 3 because it lies so close. The fraction of -3.7 is
  // written as a sum because the subtraction leaves -0.7000000000000002, not the double -0.7. Cube
  // roots must be exact, which a plain power of 1/3 misses for 1000, and ln1p must not form 1 +
  // 1e-20, which rounds to 1 and would give 0.
  const Case unary[] = {
      {"round 2.5", 110, 0, 2.5, 3},
      {"round -2.5", 110, 0, -2.5, -2},
      {"int 2.9999999996", 113, 0, 2.9999999996, 3},
      {"int -7.9", 113, 0, -7.9, -7},
      {"frac -3.7", 114, 0, -3.7, -3.7 + 3},
      {"frac 5.25", 114, 0, 5.25, 0.25},
      {"fact 170", 161, 0, 170, 7.257415615307994e306},
      {"fact 0", 161, 0, 0, 1},
      {"fact 0.5 is gamma(1.5)", 161, 0, 0.5, 0.886226925452758},
      {"fact -0.5 is the root of pi", 161, 0, -0.5, 1.772453850905516},
      {"fact 10", 161, 0, 10, 3628800},
      {"cbrt 27", 122, 0, 27, 3},
      {"cbrt 1000", 122, 0, 1000, 10},
      {"cbrt 1e300", 122, 0, 1e300, 1e100},
      {"cbrt -8", 122, 0, -8, -2},
      {"cbrt -1000", 122, 0, -1000, -10},
      {"pow10 3", 104, 0, 3, 1000},
      {"sq 1e200", 107, 0, 1e200, kInf},
      {"abs -2", 97, 0, -2, 2},
      {"inv 4", 106, 0, 4, 0.25},
      {"sqrt 2", 108, 0, 2, std::sqrt(2.0)},
      {"ln1p 1e-20", 101, 0, 1e-20, 1e-20},
      {"ln1p 0", 101, 0, 0, 0},
      {"ln1p -0.5", 101, 0, -0.5, -0.6931471805599453},
      {"ln1p -1e-20", 101, 0, -1e-20, -1e-20},
      {"expm1 1e-20", 103, 0, 1e-20, 1e-20},
  };
  for (const Case& c : unary) {
    CalcReset();
    EXPECT_EQ(Unary(c.x, c.code), c.expected) << c.what;
    EXPECT_EQ(CalcGetLevel(kLastXLevel), c.x) << c.what;
    EXPECT_FALSE(CalcTestStatus(kStatusError)) << c.what;
  }
  // The library's gamma function is within a few ulp elsewhere.
  CalcReset();
  // 3.5! is gamma(4.5). Doubles near 11.6 lie about 1.8e-15 apart, so the tolerance allows roughly
  // two steps.
  EXPECT_NEAR(Unary(3.5, 161), 11.631728396567448, 4e-15);
}

TEST_F(ScientificTest, ChopRoundsToTheDisplayDigits) {
  struct Case {
    double x;
    uint8_t digits;
    uint32_t format;
    double expected;
  };
  // Fixed counts digits after the decimal point, scientific after the leading digit: 123456.789 is
  // 1.23456789e5, so two digits leave 1.23e5. Scaling 1e300 by 1e9 would overflow, and a value
  // above 2^53 has no fraction left to round, so both must come back as they are.
  const Case cases[] = {
      {1.2355, 2, kFormatFixed, 1.24},
      {-1.2355, 2, kFormatFixed, -1.24},
      {-2.4, 0, kFormatFixed, -2},
      {2.5, 0, kFormatFixed, 3},
      {1.23456789012, kDigitsAll, kFormatFixed, 1.234567890},
      {123456.789, 2, kFormatScientific, 123000},
      {-0.000123456, 3, kFormatEngineering, -0.0001235},
      {6.022e23, 1, kFormatScientific, 6.0e23},
      {0, 3, kFormatFixed, 0},
      {1e300, 9, kFormatFixed, 1e300},      // no decimals to cut, and no overflow
      {123456789012345678.0, 2, kFormatFixed, 123456789012345678.0},
      {kInf, 3, kFormatScientific, kInf},
  };
  for (const Case& c : cases) {
    // Scaling by powers of ten may round, hence a comparison within 4 ulp. The digits are cast
    // because a uint8_t would print as a character.
    EXPECT_DOUBLE_EQ(Chop(c.x, c.digits, c.format), c.expected) << c.x << " " << int(c.digits);
  }
  // Through the key, with the calculator's own modes.
  CalcSetDigits(2);
  // 1.2355 cut to two digits is 1.24 in fixed and scientific format alike, so the check does not
  // hang on which of the two is in force.
  EXPECT_DOUBLE_EQ(Unary(1.2355, 115), 1.24);
}

TEST_F(ScientificTest, TrigQuadrantsAreExactInEveryUnit) {
  struct Case {
    uint32_t unit;
    uint8_t code;  // 125 sin, 126 cos, 127 tan
    double x, expected;
  };
  // Converting 180 degrees to radians first gives a sine of about 1.2e-16, since pi is not a
  // double. These values hold only if whole turns and quadrants are taken off in the unit itself.
  // 400 grads is a full turn, and for radians only 0 can be exact.
  const Case cases[] = {
      {kAngleDegrees, 125, 180, 0},     {kAngleDegrees, 125, 90, 1},    {kAngleDegrees, 125, 270, -1},
      {kAngleDegrees, 125, -90, -1},    {kAngleDegrees, 125, 360, 0},   {kAngleDegrees, 125, 720, 0},
      {kAngleDegrees, 126, 90, 0},      {kAngleDegrees, 126, 180, -1},  {kAngleDegrees, 126, 270, 0},
      {kAngleDegrees, 126, -360, 1},    {kAngleDegrees, 127, 180, 0},   {kAngleDegrees, 127, -180, 0},
      {kAngleGrads, 125, 100, 1},       {kAngleGrads, 125, 200, 0},     {kAngleGrads, 126, 100, 0},
      {kAngleGrads, 126, 400, 1},       {kAngleGrads, 125, -100, -1},
      {kAngleRadians, 125, 0, 0},       {kAngleRadians, 126, 0, 1},
  };
  for (const Case& c : cases) {
    CalcReset();
    CalcSetAngleMode(c.unit);
    EXPECT_EQ(Unary(c.x, c.code), c.expected) << "unit " << c.unit << " code " << int(c.code) << " x " << c.x;
    EXPECT_EQ(CalcGetLevel(kLastXLevel), c.x);
  }
  // Off the axes the library's rounding shows in the last bit only.
  struct Near {
    uint32_t unit;
    uint8_t code;
    double x, expected;
  };
  // The tolerance is just over 2.2e-16, the gap between 1 and the next double. Naming the type on
  // the first entry lets the list's type be deduced.
  for (Near c : {Near{kAngleDegrees, 125, 30, 0.5}, {kAngleDegrees, 127, 45, 1}, {kAngleDegrees, 127, -45, -1},
                 {kAngleDegrees, 127, 225, 1}, {kAngleGrads, 127, 50, 1}, {kAngleDegrees, 126, 60, 0.5}}) {
    CalcReset();
    CalcSetAngleMode(c.unit);
    EXPECT_NEAR(Unary(c.x, c.code), c.expected, 2.3e-16) << c.x;
  }

  // An odd number of right angles is the tangent's pole: an error, as a
  // division by zero is, with X and last X kept.
  struct Pole {
    uint32_t unit;
    double x;
  };
  // 450 is five right angles and -630 is minus seven, so the pole must be found after reduction
  // and for both signs; 300 grads is three.
  for (Pole c : {Pole{kAngleDegrees, 90}, {kAngleDegrees, -90}, {kAngleDegrees, 270}, {kAngleDegrees, 450},
                 {kAngleDegrees, -630}, {kAngleGrads, 100}, {kAngleGrads, 300}, {kAngleGrads, -100}}) {
    CalcReset();
    CalcSetAngleMode(c.unit);
    CalcPush(c.x);
    CalcSetXSaveLastX(c.x);
    Execute(127);
    EXPECT_TRUE(CalcTestStatus(kStatusError)) << "unit " << c.unit << " tan " << c.x;
    EXPECT_EQ(CalcGetLevel(0), c.x);
    EXPECT_EQ(CalcGetLevel(kLastXLevel), c.x);
  }
  // In radians no double is exactly a pole: the library's value stays.
  CalcReset();
  CalcSetAngleMode(kAngleRadians);
  // The double nearest pi / 2 falls just short of it, so the tangent is huge but finite.
  EXPECT_EQ(Unary(std::numbers::pi / 2, 127), std::tan(std::numbers::pi / 2));
  EXPECT_FALSE(CalcTestStatus(kStatusError));
}

// A negative angle is reduced as exactly as a positive one: sine and tangent
// are odd, bit for bit, and a tiny angle keeps its digits.
TEST_F(ScientificTest, NegativeAnglesKeepTheirPrecision) {
  struct Case {
    uint32_t unit;
    uint8_t code;
    double x, expected;  // the correctly rounded value of f(x)
  };
  // Adding 360 to bring a negative angle into range would ruin these: doubles near 360 are about
  // 5.7e-14 apart, which leaves -1e-10 some three digits and loses -1e-300 entirely.
  const Case exact[] = {
      {kAngleDegrees, 125, -1e-10, -1.7453292519943296e-12},
      {kAngleDegrees, 125, -1e-300, -1.7453292519943295e-302},
      {kAngleDegrees, 127, -1e-10, -1.7453292519943296e-12},
      {kAngleDegrees, 126, -1e-10, 1},
      {kAngleDegrees, 125, -30, -0.5},
      {kAngleDegrees, 126, -90, 0},
      {kAngleDegrees, 125, -360, 0},
  };
  for (const Case& c : exact) {
    CalcReset();
    CalcSetAngleMode(c.unit);
    EXPECT_EQ(Unary(c.x, c.code), c.expected) << "unit " << c.unit << " code " << int(c.code) << " x " << c.x;
  }
  // sin(-x) = -sin(x) and tan(-x) = -tan(x) exactly, cos(-x) = cos(x), over
  // angles of every size; and -5.32564 grads within an ulp of the truth.
  for (uint32_t unit : {kAngleDegrees, kAngleGrads}) {
    // None of these is a tangent pole in either unit. 1e15 grads is an even number of right
    // angles, so its tangent is 0, and the sign flip still passes because 0 equals -0.
    for (double x : {1e-200, 1e-10, 0.3, 5.32564, 44.999, 89.99999, 123.456, 271.5, 359.9999, 1e6 + 0.25, 1e15}) {
      for (uint8_t code : {125, 126, 127}) {
        CalcReset();
        CalcSetAngleMode(unit);
        const double positive = Unary(x, code);
        CalcReset();
        CalcSetAngleMode(unit);
        const double negative = Unary(-x, code);
        EXPECT_EQ(negative, code == 126 ? positive : -positive) << "unit " << unit << " code " << int(code) << " x " << x;
      }
    }
  }
  const double truth = -0.0835574199502154;
  CalcReset();
  CalcSetAngleMode(kAngleGrads);
  // The right-hand side is the distance from |truth| to the next larger double, about 1.4e-17,
  // which is one ulp at this size.
  EXPECT_LE(std::fabs(Unary(-5.32564, 125) - truth), std::nextafter(-truth, 1.0) - -truth);
}

// The angles users check by hand come out exact, so a program comparing the
// result with x=y behaves; the inverse functions give the angle back.
TEST_F(ScientificTest, MultiplesOfThirtyAndFortyFiveDegreesAreExact) {
  const double halfSqrt2 = 0.7071067811865476, halfSqrt3 = 0.8660254037844386;
  struct Case {
    uint32_t unit;
    uint8_t code;  // 125 sin, 126 cos, 127 tan, 128 asin, 129 acos, 130 atan
    double x, expected;
  };
  // Going through radians typically gives 0.49999999999999994 for the sine of 30 degrees and
  // 30.000000000000004 for the arc sine of 0.5. The square-root constants serve both as results
  // and as inputs, which checks the way back as well. Arc cosine runs from 0 to 180, so -0.5 gives
  // 120, and 30 degrees is 100 / 3 grads.
  const Case cases[] = {
      {kAngleDegrees, 125, 30, 0.5},     {kAngleDegrees, 125, 150, 0.5},        {kAngleDegrees, 125, -30, -0.5},
      {kAngleDegrees, 125, 210, -0.5},   {kAngleDegrees, 125, 390, 0.5},        {kAngleDegrees, 126, 60, 0.5},
      {kAngleDegrees, 126, 120, -0.5},   {kAngleDegrees, 126, 300, 0.5},        {kAngleDegrees, 127, 45, 1},
      {kAngleDegrees, 127, 135, -1},     {kAngleDegrees, 127, 225, 1},          {kAngleDegrees, 127, -45, -1},
      {kAngleDegrees, 125, 45, halfSqrt2}, {kAngleDegrees, 126, 45, halfSqrt2}, {kAngleDegrees, 125, 60, halfSqrt3},
      {kAngleDegrees, 127, 60, 1.7320508075688772},                             {kAngleDegrees, 127, 30, 0.5773502691896257},
      {kAngleGrads, 127, 50, 1},         {kAngleGrads, 125, 50, halfSqrt2},     {kAngleGrads, 127, 150, -1},
      {kAngleDegrees, 128, 0.5, 30},     {kAngleDegrees, 128, -0.5, -30},       {kAngleDegrees, 128, halfSqrt2, 45},
      {kAngleDegrees, 128, halfSqrt3, 60}, {kAngleDegrees, 129, 0.5, 60},       {kAngleDegrees, 129, -0.5, 120},
      {kAngleDegrees, 130, 1, 45},       {kAngleDegrees, 130, -1, -45},         {kAngleDegrees, 130, 1.7320508075688772, 60},
      {kAngleGrads, 130, 1, 50},         {kAngleGrads, 128, halfSqrt2, 50},     {kAngleGrads, 128, 0.5, 100.0 / 3},
  };
  for (const Case& c : cases) {
    CalcReset();
    CalcSetAngleMode(c.unit);
    EXPECT_EQ(Unary(c.x, c.code), c.expected) << "unit " << c.unit << " code " << int(c.code) << " x " << c.x;
  }
  // Other angles keep the library's accuracy.
  CalcReset();
  CalcSetAngleMode(kAngleDegrees);
  EXPECT_NEAR(Unary(20, 125), 0.3420201433256687, 1e-16);
  CalcReset();
  CalcSetAngleMode(kAngleDegrees);
  EXPECT_NEAR(Unary(0.3, 128), 17.457603123722095, 1e-13);
}

TEST_F(ScientificTest, InverseTrigAndAtan2FollowTheUnit) {
  CalcSetAngleMode(kAngleDegrees);
  EXPECT_EQ(Unary(0, 129), 90);  // acos 0
  EXPECT_EQ(Unary(1, 129), 0);

  CalcReset();
  CalcSetAngleMode(kAngleGrads);
  EXPECT_EQ(Unary(0, 129), 100);
  EXPECT_DOUBLE_EQ(Unary(1, 130), 50);  // atan 1

  CalcReset();
  CalcSetAngleMode(kAngleDegrees);
  // The quadrant comes from both signs; an arc tangent of y / x = -1 alone would give -45. With x
  // = 0, as in the radian check below, there is no division error either.
  EXPECT_DOUBLE_EQ(Binary(1, -1, 131), 135);  // the angle of the point (-1, 1)
  EXPECT_EQ(CalcGetLevel(kLastXLevel), -1);
  CalcReset();
  CalcSetAngleMode(kAngleRadians);
  EXPECT_DOUBLE_EQ(Binary(-1, 0, 131), -std::numbers::pi / 2);

  CalcReset();
  EXPECT_DOUBLE_EQ(Unary(180, 123), std::numbers::pi);
  EXPECT_DOUBLE_EQ(Unary(std::numbers::pi, 124), 180);
}

TEST_F(ScientificTest, PercentagesKeepTheDocumentedOperands) {
  // Percent replaces only x, leaving the base in level 1. Percent change consumes both operands:
  // (60 - 50) / 50 * 100 = 20, which is why a base of 0 is an error.
  EXPECT_DOUBLE_EQ(Binary(200, 15, 163), 30);  // 15 % of 200
  EXPECT_EQ(CalcGetLevel(1), 200);              // Y stays
  EXPECT_EQ(CalcGetLevel(kLastXLevel), 15);

  CalcReset();
  EXPECT_DOUBLE_EQ(Binary(50, 60, 162), 20);  // % change
  EXPECT_EQ(CalcGetLevel(1), 0);              // the stack dropped
  EXPECT_EQ(CalcGetLevel(kLastXLevel), 60);
}

TEST_F(ScientificTest, AngleOperationSetsAndReportsUnits) {
  struct Case {
    double x;
    uint32_t unit;
  };
  // The selector is rounded, so 2.6 picks grads. 7 and -2 end in degrees, which is also the unit
  // the reset leaves.
  const Case cases[] = {{1, kAngleDegrees}, {2, kAngleRadians}, {3, kAngleGrads}, {2.6, kAngleGrads},
                        {7, kAngleDegrees}, {-2, kAngleDegrees}};
  for (const Case& c : cases) {
    CalcReset();  // degrees, reported as 2
    // The result is the unit in force before the call, in a numbering other than the selector's:
    // degrees are chosen with 1 but reported as 2, and radians the other way round.
    EXPECT_EQ(Unary(c.x, 77), 2) << c.x;
    EXPECT_EQ(CalcGetAngleMode(), c.unit) << c.x;
  }
  CalcSetAngleMode(kAngleRadians);
  EXPECT_EQ(Unary(1, 77), 1);
}

TEST_F(ScientificTest, RandomStaysInRangeAndRestartsTheSameWay) {
  RandomReset();
  std::vector<double> first;
  double low = 1, high = 0;
  // With even draws, the chance that 5000 of them all miss the lowest hundredth is about 1e-22.
  // The reset above fixes the sequence, so the outcome repeats from run to run.
  for (int i = 0; i < 5000; ++i) {
    Execute(160);
    double r = CalcGetLevel(0);
    if (i < 5) first.push_back(r);
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_GE(low, 0);
  EXPECT_LE(high, 1);
  EXPECT_LT(low, 0.01);
  EXPECT_GT(high, 0.99);

  RandomReset();
  for (double expected : first) {
    Execute(160);
    EXPECT_EQ(CalcGetLevel(0), expected);
  }
}

}  // namespace
