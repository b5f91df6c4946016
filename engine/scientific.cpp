#include "engine/scientific.h"

#include <cmath>

#include "engine/calc_state.h"
#include "engine/integer_ops.h"
#include "engine/operations.h"
#include "engine/power_of_ten.h"

namespace {

// Only the four basic operations ask this; in any other base they hand over to the integer
// routines.
bool Decimal() { return CalcGetBase() == kBaseDecimal; }

// ---- Arithmetic (x is the former X, y the former Y) ----
double Add(double x, double y) { return Decimal() ? y + x : IntegerAdd(x, y); }
double Subtract(double x, double y) { return Decimal() ? y - x : IntegerSubtract(x, y); }
double Multiply(double x, double y) { return Decimal() ? y * x : IntegerMultiply(x, y); }
double Divide(double x, double y) {
  if (!Decimal()) return IntegerDivide(x, y);
  if (x == 0) {
    CalcSetError(CalcError::kDivideByZero);
    return 0;
  }
  return y / x;
}
double Mod(double x, double y) { return FloorMod(y, x); }
double Power(double x, double y) {
  // A negative y needs a whole power; 0 to a negative power is a pole.
  if (y < 0 && x != std::floor(x)) {
    CalcSetError(CalcError::kNegative);
    return 0;
  }
  if (y == 0 && x < 0) {
    CalcSetError(CalcError::kDivideByZero);
    return 0;
  }
  return std::pow(y, x);
}

// ---- One operand ----
double Abs(double x) { return std::fabs(x); }
double Log10(double x) { return std::log10(x); }
double Ln(double x) { return std::log(x); }
double Ln1p(double x) { return std::log1p(x); }
double Exp(double x) { return std::exp(x); }
double Expm1(double x) { return std::expm1(x); }
double Pow10(double x) { return std::pow(10.0, x); }
double Inverse(double x) {
  if (x == 0) {
    CalcSetError(CalcError::kDivideByZero);
    return 0;
  }
  return 1 / x;
}
double Square(double x) { return x * x; }
double Sqrt(double x) {
  if (x < 0) {
    CalcSetError(CalcError::kNegative);
    return 0;
  }
  return std::sqrt(x);
}
double Round(double x) { return std::floor(x + 0.5); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
double IntPart(double x) { return std::trunc(RoundNudge(x, 9)); }
double FracPart(double x) {
  return x >= 0 ? x - std::floor(RoundNudge(x, 9)) : x - std::ceil(RoundNudge(x, 9));
}
double ChopKey(double x) { return Chop(x, CalcGetDigits(), CalcGetDisplayFormat()); }

// n! of a whole n as the product, exact as far as doubles are; of any other
// x, the gamma function: x! = Γ(x + 1), so 0.5! = √π / 2. Negative integers
// are its poles, and beyond 170 the result overflows.
double Factorial(double x) {
  const bool whole = x == std::floor(x);
  if (x > 170 || (whole && x < 0) || std::isnan(x)) {
    CalcSetError(std::isnan(x) ? CalcError::kUndefined : CalcError::kOutOfRange);
    return 0;
  }
  if (!whole) return std::tgamma(x + 1);
  double product = 1;
  for (double k = 2; k <= x; ++k) product *= k;
  return product;
}

// "angle": 1 degrees, 2 radians, 3 grads, anything else degrees; returns the
// previous unit as radians 1, degrees 2, grads 3.
double SetAngleUnit(double x) {
  static const double kCodeOf[] = {1, 2, 3};  // indexed by unit
  // Must be read before CalcSetAngleMode replaces it. The mode is the array index, so it has to
  // stay within 0 to 2.
  double previous = kCodeOf[CalcGetAngleMode()];
  double v = std::floor(x + 0.5);
  CalcSetAngleMode(v == 2 ? kAngleRadians : v == 3 ? kAngleGrads : kAngleDegrees);
  return previous;
}

// ---- Plain ----
void PushRandom() {
  CalcFinishEntry();
  CalcPush(RandomNext() * (1.0 / 32767));
}

void Percent() {
  double x = CalcGetX();
  double y = CalcGetY();
  const double r = y * x * 0.01;
  if (std::isnan(r)) {  // zero percent of infinity
    CalcSetError(CalcError::kUndefined);
    return;
  }
  CalcSetXSaveLastX(r);
}

void PercentChange() {
  double y = CalcGetY();
  const double r = y == 0 ? NAN : (CalcGetX() - y) / y * 100;
  if (std::isnan(r)) {
    CalcSetError(y == 0 ? CalcError::kDivideByZero : CalcError::kUndefined);
    return;
  }
  double x = CalcPop();
  CalcSetXAndLastX(r, x);
}

unsigned long g_random = 1;

}  // namespace

double RoundNudge(double v, int n) {
  // Written as a negation so that NaN is returned unchanged too.
  if (!(std::fabs(v) < 1e16)) return v;
  double half = 0.5 * PowerOfTen(-n);
  return v < 0 ? v - half : v + half;
}

double Chop(double x, uint8_t digits, uint32_t format) {
  // Zero has no logarithm, so it must leave before the exponent is computed.
  if (x == 0 || !std::isfinite(x)) return x;
  const int n = digits == kDigitsAll ? 9 : digits;
  const double scale = PowerOfTen(n);
  const double sign = x < 0 ? -1 : 1;
  const double a = std::fabs(x);
  auto round = [&](double v) {
    double scaled = v * scale;
    // A value this large has no decimals left to cut.
    if (!std::isfinite(scaled) || v >= 4503599627370496.0) return v;
    return std::floor(scaled + 0.5) / scale;
  };
  // With 2 digits, 1234.567 becomes 1234.57 here; otherwise its mantissa 1.234567 is cut to 1.23,
  // giving 1230. Since the sign is set aside, halves round away from zero.
  if (format == kFormatFixed) return sign * round(a);
  int e = static_cast<int>(std::floor(std::log10(a)));
  double p = PowerOfTen(e);
  return sign * round(a / p) * p;
}

double CubeRoot(double x) {
  if (x < 0) return -CubeRoot(-x);  // a negative number has a real cube root
  if (x == 0 || !std::isfinite(x)) return x;
  // One Newton step in extended precision from the library's estimate makes
  // perfect cubes come out exact (27 gives 3, not 3.0000000000000004).
  long double r = std::cbrt(x);
  r -= (r * r * r - x) / (3 * r * r);
  return static_cast<double>(r);
}

int RandomNext() {
  // The portable generator of the C standard's example: 0 to 32767.
  g_random = g_random * 1103515245ul + 12345ul;
  return static_cast<int>((g_random / 65536ul) % 32768ul);
}

// The next RandomNext after this returns 16838.
void RandomReset() { g_random = 1; }

// Each code's class must accept the kind of handler given here; otherwise the setter installs
// nothing.
void ScientificInstall() {
  OperationSetBinary(93, Add);
  OperationSetBinary(94, Subtract);
  OperationSetBinary(95, Multiply);
  OperationSetBinary(96, Divide);
  OperationSetBinary(98, Mod);
  OperationSetBinary(105, Power);
  OperationSetUnary(97, Abs);
  OperationSetUnary(99, Log10);
  OperationSetUnary(100, Ln);
  OperationSetUnary(101, Ln1p);
  OperationSetUnary(102, Exp);
  OperationSetUnary(103, Expm1);
  OperationSetUnary(104, Pow10);
  OperationSetUnary(106, Inverse);
  OperationSetUnary(107, Square);
  OperationSetUnary(108, Sqrt);
  OperationSetUnary(110, Round);
  OperationSetUnary(111, Floor);
  OperationSetUnary(112, Ceil);
  OperationSetUnary(113, IntPart);
  OperationSetUnary(114, FracPart);
  OperationSetUnary(115, ChopKey);
  OperationSetUnary(122, CubeRoot);
  OperationSetUnary(161, Factorial);
  OperationSetUnary(77, SetAngleUnit);
  OperationSetPlain(160, PushRandom);
  OperationSetPlain(162, PercentChange);
  OperationSetPlain(163, Percent);
}
