/*
 * Presses the statistics keys and checks the running sums they keep in ordinary registers, then
 * the means and deviations derived from those sums. It also covers conversion between decimal
 * hours and HH.MMSS, and the clock in seconds. Sums build up from one point to the next, so the
 * order of the steps within a test matters.
 */
#include "engine/statistics.h"

#include <cmath>

#include "tests/engine/engine_fixture.h"

namespace {

constexpr uint8_t kPlus = 155, kMinus = 156, kMean = 157, kStd = 158, kClear = 159, kHms = 118, kHours = 117,
                  kSeconds = 116;

using StatisticsTest = EngineTest;

// Pushes y first so that x lies in level 0, where the key reads it; kMinus takes a point out
// again.
void Point(double x, double y, uint8_t code = kPlus) {
  CalcPush(y);
  CalcPush(x);
  CalcPressKey(code);
}

TEST_F(StatisticsTest, SumsMeansAndDeviations) {
  Point(1, 2);
  EXPECT_EQ(CalcGetLevel(0), 1);  // n
  EXPECT_EQ(CalcGetLevel(kLastXLevel), 1);
  EXPECT_EQ(CalcGetLevel(1), 2);  // Y untouched, no lift
  Point(3, 4);
  // For (1, 2) and (3, 4), the squares of x add to 1 + 9 = 10 and the products to 2 + 12 = 14.
  EXPECT_EQ(CalcGetRegister(kRegCount), 2);
  EXPECT_EQ(CalcGetRegister(kRegSumX), 4);
  EXPECT_EQ(CalcGetRegister(kRegSumX2), 10);
  EXPECT_EQ(CalcGetRegister(kRegSumY), 6);
  EXPECT_EQ(CalcGetRegister(kRegSumY2), 20);
  EXPECT_EQ(CalcGetRegister(kRegSumXY), 14);

  CalcPressKey(kMean);
  EXPECT_EQ(CalcGetLevel(0), 2);
  EXPECT_EQ(CalcGetLevel(1), 3);
  CalcPressKey(kStd);
  // The divisor is n - 1: (10 - 4 * 4 / 2) / 1 = 2. One remaining point would divide by 0, hence
  // the error further down.
  EXPECT_DOUBLE_EQ(CalcGetLevel(0), std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(CalcGetLevel(1), std::sqrt(2.0));

  Point(3, 4, kMinus);
  EXPECT_EQ(CalcGetRegister(kRegCount), 1);
  EXPECT_EQ(CalcGetRegister(kRegSumXY), 2);
  CalcPressKey(kStd);
  EXPECT_TRUE(CalcTestStatus(kStatusError));
}

TEST_F(StatisticsTest, ErrorsAndEdges) {
  CalcPush(5);
  CalcPressKey(kMean);  // n = 0
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  EXPECT_EQ(CalcGetLevel(0), 5);
  CalcPressKey(kClear);  // clears the error only

  CalcPressKey(kStd);  // n = 0: no deviation, an error rather than NaN on the stack
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  EXPECT_EQ(CalcGetLevel(0), 5);
  EXPECT_EQ(CalcGetLevel(kLastXLevel), 0);

  // Equal values whose sums round below an exact cancellation still give a
  // deviation of 0, not NaN (0.7 five times and 2.3 seven times do).
  CalcReset();
  for (int i = 0; i < 5; ++i) Point(0.7, 1);
  CalcPressKey(kStd);
  EXPECT_EQ(CalcGetLevel(0), 0);
  CalcReset();
  for (int i = 0; i < 7; ++i) Point(2.3, 2.3);
  CalcPressKey(kStd);
  EXPECT_EQ(CalcGetLevel(0), 0);
  EXPECT_EQ(CalcGetLevel(1), 0);
}

TEST_F(StatisticsTest, SumOfProductsFollowsThePreference) {
  // With the preference off, the products register is ordinary storage, neither added to nor
  // cleared.
  CalcSetPrefFlags(kPrefSumXY, false);
  CalcSetRegister(kRegSumXY, 77);
  Point(2, 3);
  EXPECT_EQ(CalcGetRegister(kRegSumXY), 77);
  CalcPressKey(kClear);
  EXPECT_EQ(CalcGetRegister(kRegSumXY), 77);
  EXPECT_EQ(CalcGetRegister(kRegCount), 0);

  CalcSetPrefFlags(kPrefSumXY, true);
  CalcPressKey(kClear);
  EXPECT_EQ(CalcGetRegister(kRegSumXY), 0);
}

TEST_F(StatisticsTest, HoursMinutesSeconds) {
  struct Case {
    double in, out;
  };
  // Digits after the point are minutes, then seconds: 1.999999 hours is 59 minutes 59.9964
  // seconds, not rounded up to 2.
  for (Case c : {Case{2.5, 2.3}, {-2.5, -2.3}, {1.999999, 1.59599964}, {0, 0}, {0.25, 0.15}, {10.0 / 3, 3.2}}) {
    EXPECT_NEAR(HoursToHms(c.in), c.out, 1e-12) << c.in;
  }
  // Sixty seconds are accepted and carried: 1.3060 is 1 hour 31 minutes.
  for (Case c : {Case{2.3, 2.5}, {-2.3, -2.5}, {0.0015, 0.0015 / 0.36}, {1.3060, 1 + 30.0 / 60 + 60.0 / 3600},
                 {2.3015, 2 + 30.0 / 60 + 15.0 / 3600}, {12.5959, 12 + 59.0 / 60 + 59.0 / 3600}}) {
    EXPECT_NEAR(HmsToHours(c.in), c.out, 1e-12) << c.in;
  }
  CalcPush(2.5);
  CalcPressKey(kHms);
  EXPECT_NEAR(CalcGetLevel(0), 2.3, 1e-15);
  EXPECT_EQ(CalcGetAnnunciator(), u"HH.MMSS =");
  CalcPressKey(kHours);
  EXPECT_NEAR(CalcGetLevel(0), 2.5, 1e-15);
  EXPECT_EQ(CalcGetAnnunciator(), u"HOURS =");
}

TEST_F(StatisticsTest, ClockSecondsCountFrom1904AndWrap) {
  const int64_t start = 9561974400LL;  // 1904-01-05 00:00:00 in seconds since 1601
  // The count is modulo 2^32, so one second before the start reads 4294967295.
  EXPECT_EQ(ClockSeconds(start), 0);
  EXPECT_EQ(ClockSeconds(start + 86400), 86400);
  EXPECT_EQ(ClockSeconds(start + 4294967296LL + 5), 5);
  EXPECT_EQ(ClockSeconds(start - 1), 4294967295.0);

  StatisticsSetClock([] { return int64_t{9561974400LL + 1234}; });
  CalcPush(7);
  CalcPressKey(kSeconds);
  EXPECT_EQ(CalcGetLevel(0), 1234);
  EXPECT_EQ(CalcGetLevel(1), 7);
  // Puts the default clock back, since the replacement would outlive this test.
  StatisticsSetClock(nullptr);
  CalcPressKey(kSeconds);
  EXPECT_GT(CalcGetLevel(0), 0);
}

}  // namespace
