#include "engine/trig.h"

#include <cmath>
#include <numbers>

#include "engine/calc_state.h"
#include "engine/operations.h"

namespace {

constexpr double kPi = std::numbers::pi;

enum class Fn { kSin, kCos, kTan };

// Reduces x (degrees or grads) to a quadrant and an offset u within it, the
// offset already in radians. The thresholds are those of the integer part of
// the reduced angle.
void Reduce(double x, uint32_t unit, int* quadrant, double* u) {
  const bool grads = unit == kAngleGrads;
  const double full = grads ? 400 : 360;
  const double quarter = full / 4;
  double r = std::fmod(x, full);
  if (r < 0) r += full;
  double c = std::trunc(r);
  // Quadrant 0 reaches up to 45 (50) degrees, quadrant 1 from 46 to 134
  // (51 to 149), and so on: the integer part decides.
  const double half = quarter / 2;
  if (c <= half) {
    *quadrant = 0;
    *u = r;
  } else if (c <= 3 * half - 1) {
    *quadrant = 1;
    *u = r - quarter;
  } else if (c <= 5 * half) {
    *quadrant = 2;
    *u = r - 2 * quarter;
  } else if (c <= 7 * half - 1) {
    *quadrant = 3;
    *u = r - 3 * quarter;
  } else {
    *quadrant = 0;
    *u = r - full;
  }
}

// Correctly rounded values at the angles users check by hand.
constexpr double kHalfSqrt3 = 0.8660254037844386;  // sin 60, cos 30
constexpr double kHalfSqrt2 = 0.7071067811865476;  // sin 45, cos 45
constexpr double kInvSqrt3 = 0.5773502691896257;   // tan 30
constexpr double kSqrt3 = 1.7320508075688772;      // tan 60

// sin, cos and tan of an offset within a quadrant, in degrees or grads:
// exact (correctly rounded) at 0, 30 and 45 degrees and at 50 grads, so that
// sin 30 is 0.5 and tan 45 is 1; std's results elsewhere.
struct Offset {
  double sin, cos, tan, cot;
};
Offset OffsetValues(double u, bool grads) {
  const double a = std::fabs(u);
  const double sign = u < 0 ? -1 : 1;
  const bool at45 = grads ? a == 50 : a == 45;
  const bool at30 = !grads && a == 30;
  if (a == 0) return {u, 1, u, u == 0 && std::signbit(u) ? -INFINITY : INFINITY};
  if (at45) return {sign * kHalfSqrt2, kHalfSqrt2, sign, sign};
  if (at30) return {sign * 0.5, kHalfSqrt3, sign * kInvSqrt3, sign * kSqrt3};
  // pi/180 (pi/200) as a sum of two doubles: the offset in radians is then
  // rounded once, not three times.
  const double hi = grads ? 0.015707963267948967 : 0.017453292519943295;
  const double lo = grads ? -7.754553812077691e-19 : 2.9486522708701687e-19;
  const double r = std::fma(u, hi, u * lo);
  const double t = std::tan(r);
  return {std::sin(r), std::cos(r), t, 1.0 / t};
}

double Evaluate(Fn fn, double x, uint32_t unit) {
  if (unit == kAngleRadians) {
    return fn == Fn::kSin ? std::sin(x) : fn == Fn::kCos ? std::cos(x) : std::tan(x);
  }
  if (!std::isfinite(x)) return NAN;
  // Sine and tangent are odd, cosine even: the angle's magnitude is reduced,
  // exactly (fmod is exact and each quadrant's offset is a difference of
  // nearby numbers), so sin(-x) is -sin(x) and a small negative angle keeps
  // all its digits instead of losing them to a full turn added to it.
  const bool negative = std::signbit(x);
  int q;
  double u;
  Reduce(std::fabs(x), unit, &q, &u);
  const Offset o = OffsetValues(u, unit == kAngleGrads);
  double v = NAN;
  switch (fn) {
    case Fn::kSin: {
      const double values[] = {o.sin, o.cos, -o.sin, -o.cos};
      v = values[q];
      break;
    }
    case Fn::kCos: {
      const double values[] = {o.cos, -o.sin, -o.cos, o.sin};
      return values[q];
    }
    case Fn::kTan:
      // An odd number of right angles is a pole: no value, so an error.
      if ((q == 1 || q == 3) && u == 0) return NAN;
      v = (q == 0 || q == 2) ? o.tan : -o.cot;
      break;
  }
  return negative ? -v : v;
}

// The exact angle (in degrees or grads) of an inverse function at the values
// the exact angles give; false elsewhere.
bool ExactInverse(int code, double x, uint32_t unit, double* angle) {
  if (unit == kAngleRadians) return false;
  const double a = std::fabs(x), sign = x < 0 ? -1 : 1;
  double degrees = -1;
  if (code == 128) {  // arc sine
    if (a == 0.5) degrees = 30;
    if (a == kHalfSqrt2) degrees = 45;
    if (a == kHalfSqrt3) degrees = 60;
    if (a == 1) degrees = 90;
  } else if (code == 130) {  // arc tangent
    if (a == kInvSqrt3) degrees = 30;
    if (a == 1) degrees = 45;
    if (a == kSqrt3) degrees = 60;
  }
  if (degrees < 0) return false;
  if (unit == kAngleGrads) degrees = degrees == 30 ? 100.0 / 3 : degrees == 60 ? 200.0 / 3 : degrees / 9 * 10;
  *angle = sign * degrees;
  return true;
}

double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Atan2(double x, double y) { return RadiansToUnit(std::atan2(y, x), CalcGetAngleMode()); }
double Sinh(double x) { return std::sinh(x); }
double Cosh(double x) { return std::cosh(x); }
double Tanh(double x) { return std::tanh(x); }
double Asinh(double x) { return std::asinh(x); }
double Acosh(double x) { return std::acosh(x); }
double Atanh(double x) { return std::fabs(x) == 1 ? NAN : std::atanh(x); }  // poles at -1 and 1
double ToRadians(double x) { return x * kPi / 180; }
double ToDegrees(double x) { return x / kPi * 180; }

}  // namespace

double TrigSin(double x, uint32_t unit) { return Evaluate(Fn::kSin, x, unit); }
double TrigCos(double x, uint32_t unit) { return Evaluate(Fn::kCos, x, unit); }
double TrigTan(double x, uint32_t unit) { return Evaluate(Fn::kTan, x, unit); }

double TrigAcos(double x, uint32_t unit) {
  if (unit == kAngleRadians) return std::acos(x);
  // 90 degrees (100 grads) less the arc sine keeps acos 0 exactly a right angle.
  return (unit == kAngleGrads ? 100 : 90) - TrigInverseToUnit(128, x, std::asin(x), unit);
}

double TrigInverseToUnit(int code, double x, double radians, uint32_t unit) {
  double angle = 0;
  if (ExactInverse(code, x, unit, &angle)) return angle;
  return RadiansToUnit(radians, unit);
}

double RadiansToUnit(double r, uint32_t unit) {
  if (unit == kAngleDegrees) return r / kPi * 180;
  if (unit == kAngleGrads) return r / kPi * 200;
  return r;
}

void TrigInstall() {
  OperationSetTrig(125, TrigSin);
  OperationSetTrig(126, TrigCos);
  OperationSetTrig(127, TrigTan);
  OperationSetUnary(128, Asin);
  OperationSetTrig(129, TrigAcos);
  OperationSetUnary(130, Atan);
  OperationSetBinary(131, Atan2);
  OperationSetUnary(132, Sinh);
  OperationSetUnary(133, Cosh);
  OperationSetUnary(134, Tanh);
  OperationSetUnary(135, Asinh);
  OperationSetUnary(136, Acosh);
  OperationSetUnary(137, Atanh);
  OperationSetUnary(123, ToRadians);
  OperationSetUnary(124, ToDegrees);
}
