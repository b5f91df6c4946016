#include "engine/coordinates.h"

#include <cmath>

#include "engine/calc_state.h"
#include "engine/operations.h"
#include "engine/trig.h"

namespace {

// Binary class: x is the former X, y the former Y, and the stack has dropped.
// Each leaves its second result in level 0, pushes the first, and returns it
// for the class to store as X with last X = x.
double RectToPolar(double x, double y) {
  const uint32_t unit = CalcGetAngleMode();
  double theta = RadiansToUnit(std::atan2(y, x), unit);
  double r = std::hypot(x, y);
  CalcSetLevel(0, theta);
  CalcPush(r);
  CalcSetAnnunciator(u"POLAR");
  return r;
}

double PolarToRect(double r, double theta) {
  const uint32_t unit = CalcGetAngleMode();
  double along = r * TrigCos(theta, unit);
  CalcSetLevel(0, r * TrigSin(theta, unit));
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
