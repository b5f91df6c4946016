#include "engine/statistics.h"

#include <algorithm>
#include <cmath>

#include "engine/calc_state.h"
#include "engine/integer_ops.h"
#include "engine/operations.h"
#include "engine/scientific.h"
#include "host/sys/clock.h"

namespace {

// Null selects the host clock.
int64_t (*g_clock)() = nullptr;

bool SumXY() { return (CalcGetPrefFlags() & kPrefSumXY) != 0; }

void Accumulate(double sign) {
  const double x = CalcGetX();
  const double y = CalcGetLevel(1);
  CalcSetRegister(kRegSumX, CalcGetRegister(kRegSumX) + sign * x);
  CalcSetRegister(kRegSumX2, CalcGetRegister(kRegSumX2) + sign * (x * x));
  CalcSetRegister(kRegSumY, CalcGetRegister(kRegSumY) + sign * y);
  CalcSetRegister(kRegSumY2, CalcGetRegister(kRegSumY2) + sign * (y * y));
  CalcSetRegister(kRegCount, CalcGetRegister(kRegCount) + sign);
  if (SumXY()) CalcSetRegister(kRegSumXY, CalcGetRegister(kRegSumXY) + sign * (y * x));
  CalcSetXSaveLastX(CalcGetRegister(kRegCount));
  // The count in X is for reading: the next x keyed replaces it rather than
  // lifting it into Y, where the next point's y would be taken from.
  CalcSetStatus(kStatusOverwrite, true);
}

void StatsPlus() { Accumulate(1); }
void StatsMinus() { Accumulate(-1); }

void Mean() {
  CalcFinishEntry();
  const double n = CalcGetRegister(kRegCount);
  if (n == 0) {
    CalcSetError(CalcError::kNoData);
    return;
  }
  const double mx = CalcGetRegister(kRegSumX) / n, my = CalcGetRegister(kRegSumY) / n;
  if (std::isnan(mx) || std::isnan(my)) {  // sums of infinities of both signs
    CalcSetError(CalcError::kUndefined);
    return;
  }
  CalcSetXSaveLastX(mx);
  CalcSetLevel(1, my);
}

// Sample standard deviation from the sums. Rounding can leave the sum of
// squared deviations a hair below zero for equal values; that is zero.
double Deviation(double sum, double sumSquares, double n) {
  // For 2, 4 and 6: 56 - 144 / 3 = 8, and the root of 8 / 2 is 2.
  double squares = sumSquares - sum * sum / n;
  if (squares < 0) squares = 0;
  return std::sqrt(squares / (n - 1));
}

void StandardDeviation() {
  CalcFinishEntry();
  const double n = CalcGetRegister(kRegCount);
  if (n == 1) {
    CalcSetError(CalcError::kNoData);
    return;
  }
  const double sx = Deviation(CalcGetRegister(kRegSumX), CalcGetRegister(kRegSumX2), n);
  const double sy = Deviation(CalcGetRegister(kRegSumY), CalcGetRegister(kRegSumY2), n);
  // No points (0 / 0) has no deviation: an error, as for one point, rather
  // than NaN on the stack.
  if (std::isnan(sx) || std::isnan(sy)) {
    CalcSetError(n == 0 ? CalcError::kNoData : CalcError::kUndefined);
    return;
  }
  CalcSetXSaveLastX(sx);
  CalcSetLevel(1, sy);
}

void ClearStatistics() {
  CalcFinishEntry();
  for (int r : {kRegCount, kRegSumX, kRegSumX2, kRegSumY, kRegSumY2}) CalcSetRegister(r, 0);
  if (SumXY()) CalcSetRegister(kRegSumXY, 0);
}

double HmsKey(double x) {
  CalcSetAnnunciator(u"HH.MMSS =");
  return HoursToHms(x);
}

double HoursKey(double x) {
  CalcSetAnnunciator(u"HOURS =");
  return HmsToHours(x);
}

void PushSeconds() {
  CalcFinishEntry();
  CalcPush(ClockSeconds(g_clock ? g_clock() : HostSecondsSince1601()));
}

}  // namespace

double HoursToHms(double x) {
  const double a = std::fabs(x);
  // Rounding the whole time once, before splitting it, lets carries reach minutes and hours.
  // 2.5125 hours is 9045 seconds, which splits into 2, 30 and 45 and gives 2.3045.
  const double t = std::floor(a * 36000000 + 0.5) * 0.0001;  // seconds, to a ten-thousandth
  const double s = FloorMod(t, 60);
  const double minutesTotal = std::floor(t * (1.0 / 60));
  const double m = FloorMod(minutesTotal, 60);
  const double h = std::floor(minutesTotal * (1.0 / 60));
  const double r = h + m * 0.01 + s * 0.0001;
  return x < 0 ? -r : r;
}

double HmsToHours(double x) {
  const double v = std::fabs(x);
  const double h = std::floor(v);
  // 2.3 - 2 comes out slightly below 0.3; without the nudge, 30 minutes would be read as 29.
  const double minutes = std::floor(RoundNudge((v - h) * 100, 9));
  // What follows the minutes is seconds / 100, hence 1/36: for 2.3045, 0.45 / 36 is 0.0125 hours.
  const double seconds = (v * 100 - std::floor(RoundNudge(v * 100, 9))) * (1.0 / 36);
  const double r = h + minutes * (1.0 / 60) + seconds;
  return x < 0 ? -r : r;
}

double ClockSeconds(int64_t secondsSince1601) {
  // The count wraps modulo 2^32: one second before the starting point gives 4294967295.
  const uint64_t count = static_cast<uint64_t>(secondsSince1601 - 9561974400LL);
  return static_cast<double>(static_cast<uint32_t>(count));
}

void StatisticsSetClock(int64_t (*clock)()) { g_clock = clock; }

void StatisticsInstall() {
  OperationSetPlain(155, StatsPlus);
  OperationSetPlain(156, StatsMinus);
  OperationSetPlain(157, Mean);
  OperationSetPlain(158, StandardDeviation);
  OperationSetPlain(159, ClearStatistics);
  OperationSetUnary(118, HmsKey);
  OperationSetUnary(117, HoursKey);
  OperationSetPlain(116, PushSeconds);
}
