#include "engine/coordinates.h"

#include <cmath>

#include "engine/calc_state.h"
#include "engine/operations.h"
#include "engine/trig.h"

namespace {

// Binary class: x is the former X, y the former Y, and the stack has dropped.
// Each leaves its second result in level 0, pushes the first, and returns it
// for the class to store as X with last X = x; or returns NaN, touching
// nothing, when a result would not be a number.
double RectToPolar(double x, double y) {
  const uint32_t unit = CalcGetAngleMode();
  double theta = RadiansToUnit(std::atan2(y, x), unit);
  double r = std::hypot(x, y);
  if (std::isnan(theta) || std::isnan(r)) return NAN;  // the class fails before the stack is touched
  CalcSetLevel(0, theta);
  CalcPush(r);
  CalcSetAnnunciator(u"POLAR");
  return r;
}

double PolarToRect(double r, double theta) {
  const uint32_t unit = CalcGetAngleMode();
  const double along = r * TrigCos(theta, unit), across = r * TrigSin(theta, unit);
  if (std::isnan(along) || std::isnan(across)) return NAN;  // an infinite angle or infinity times 0
  CalcSetLevel(0, across);
  CalcPush(along);
  CalcSetAnnunciator(u"RECT");
  return along;
}

}  // namespace

void CoordinatesInstall() {
  OperationSetBinary(119, RectToPolar);
  OperationSetBinary(120, PolarToRect);
  // 62-66, 86 and 121 keep no handler: executing them changes nothing.
}
