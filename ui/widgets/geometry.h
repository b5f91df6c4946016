// Rectangles and the coordinate spaces of the user interface. Widgets work in
// logical units, in which the screen is 960 wide; resources give coordinates
// in units of a scale class (factor 6, 4, 3 or 2) and the host works in
// device pixels (the screen's factor, 4 on this screen).
#pragma once

#include <cstdint>

struct Rect {
  int32_t left, top, right, bottom;
};

constexpr int32_t RectWidth(const Rect& r) { return r.right - r.left; }
constexpr int32_t RectHeight(const Rect& r) { return r.bottom - r.top; }
// Open interiors overlap.
constexpr bool RectsIntersect(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// Left and top inclusive, right and bottom exclusive.
constexpr bool RectContains(const Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
constexpr bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The factor of a scale class: 6, 4, 3, 2 for classes 0 to 3, else 0.
int32_t ScaleFactor(int32_t scaleClass);

// The screen's scale class (process-wide; 1 until set).
void ScreenSetScaleClass(int32_t scaleClass);
int32_t ScreenScaleClass();
int32_t ScreenFactor();
// One device pixel in logical units.
inline int32_t OnePixel() { return ScreenFactor(); }

// Logical units to device pixels (truncating) and back. The platform's
// default position passes unchanged both ways.
int32_t LogicalToDevice(int32_t value);
int32_t DeviceToLogical(int32_t value);
// A resource coordinate of a scale class to logical units.
int32_t ResourceToLogical(int32_t value, int32_t scaleClass);
// (x, y, width, height) in resource units to a logical rectangle.
Rect ResourceRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t scaleClass);

// The scale class of the layout built last; the skin drawing code reads it.
void LayoutSetScaleClass(int32_t scaleClass);
int32_t LayoutScaleClass();

// Back to the start-up values (tests).
void GeometryReset();
