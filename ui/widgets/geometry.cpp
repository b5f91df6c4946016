/*
 * Converts coordinates by multiplying or dividing by the factor of a scale class. Device
 * conversions read one process-wide screen class, so pixels computed before that class changes do
 * not convert back to the same logical units after it.
 */
#include "ui/widgets/geometry.h"

#include "host/window.h"

namespace {

struct Geometry {
  int32_t screenClass = 1;
  int32_t layoutClass = 0;
};

Geometry& G() {
  static Geometry g;
  return g;
}

// Scaling is done on the signed value (a negative offset stays negative);
// only the default position is kept as it is.
int32_t Scale(int32_t value, int32_t factor, bool down) {
  if (value == kHostDefault) return value;
  // An unknown class has factor 0, which must not reach the division. With factor 4, 10 gives 2
  // and -10 gives -2.
  if (down) return factor ? value / factor : 0;
  return static_cast<int32_t>(static_cast<int64_t>(value) * factor);
}

}  // namespace

int32_t ScaleFactor(int32_t scaleClass) {
  switch (scaleClass) {
    case 0: return 6;
    case 1: return 4;
    case 2: return 3;
    case 3: return 2;
    default: return 0;
  }
}

void ScreenSetScaleClass(int32_t scaleClass) { G().screenClass = scaleClass; }
int32_t ScreenScaleClass() { return G().screenClass; }
int32_t ScreenFactor() { return ScaleFactor(G().screenClass); }

int32_t LogicalToDevice(int32_t value) { return Scale(value, ScreenFactor(), true); }
int32_t DeviceToLogical(int32_t value) { return Scale(value, ScreenFactor(), false); }
int32_t ResourceToLogical(int32_t value, int32_t scaleClass) { return Scale(value, ScaleFactor(scaleClass), false); }

Rect ResourceRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t scaleClass) {
  // The far edges are scaled as sums: x 10 and width 20 at class 1 give left 40 and right 120.
  return {ResourceToLogical(x, scaleClass), ResourceToLogical(y, scaleClass), ResourceToLogical(x + width, scaleClass),
          ResourceToLogical(y + height, scaleClass)};
}

void LayoutSetScaleClass(int32_t scaleClass) { G().layoutClass = scaleClass; }
int32_t LayoutScaleClass() { return G().layoutClass; }

void GeometryReset() { G() = Geometry{}; }
