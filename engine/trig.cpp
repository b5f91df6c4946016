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
  *u = *u * (kPi * (1.0 / (grads ? 200.0 : 180.0)));
}

double Evaluate(Fn fn, double x, uint32_t unit) {
  if (unit == kAngleRadians) {
    return fn == Fn::kSin ? std::sin(x) : fn == Fn::kCos ? std::cos(x) : std::tan(x);
  }
  if (!std::isfinite(x)) return NAN;
  int q;
  double u;
  Reduce(x, unit, &q, &u);
  switch (fn) {
    case Fn::kSin: {
      const double v[] = {std::sin(u), std::cos(u), -std::sin(u), -std::cos(u)};
      return v[q];
    }
    case Fn::kCos: {
      const double v[] = {std::cos(u), -std::sin(u), -std::cos(u), std::sin(u)};
      return v[q];
    }
    case Fn::kTan:
      return (q == 0 || q == 2) ? std::tan(u) : -1.0 / std::tan(u);
  }
  return NAN;
}

double Asin(double x) { return std::asin(x); }
double Atan(double x) { return std::atan(x); }
double Atan2(double x, double y) { return RadiansToUnit(std::atan2(y, x), CalcGetAngleMode()); }
double Sinh(double x) { return std::sinh(x); }
double Cosh(double x) { return std::cosh(x); }
double Tanh(double x) { return std::tanh(x); }
double Asinh(double x) { return std::asinh(x); }
double Acosh(double x) { return std::acosh(x); }
double Atanh(double x) { return std::atanh(x); }
double ToRadians(double x) { return x * kPi / 180; }
double ToDegrees(double x) { return x / kPi * 180; }

}  // namespace

double TrigSin(double x, uint32_t unit) { return Evaluate(Fn::kSin, x, unit); }
double TrigCos(double x, uint32_t unit) { return Evaluate(Fn::kCos, x, unit); }
double TrigTan(double x, uint32_t unit) { return Evaluate(Fn::kTan, x, unit); }

double TrigAcos(double x, uint32_t unit) {
  if (unit == kAngleRadians) return std::acos(x);
  // 90 degrees (100 grads) less the arc sine keeps acos 0 exactly a right angle.
  return (unit == kAngleGrads ? 100 : 90) - RadiansToUnit(std::asin(x), unit);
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
