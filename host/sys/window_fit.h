// How a window shown at a whole-number zoom fits the desktop: which zoom fits
// a screen's free area, which zoom a size the desktop asks for comes to, where
// the window goes then, and whether a place kept from an earlier run is still
// on a screen. Plain sizes in screen pixels, so the rules are the same for the
// desktop and for tests without one.
#pragma once

#include <cstdint>
#include <span>

namespace host {

struct FitSize {
  int32_t width = 0, height = 0;
};

struct FitRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t right() const { return x + width; }
  int32_t bottom() const { return y + height; }
};

// What the window measures at a zoom: its client area (device pixels, times
// the zoom), the bar above it (its text grows with the zoom, its height is
// whole device rows) and the frame the desktop draws round it.
struct WindowShape {
  int32_t clientWidth = 0, clientHeight = 0;  // device pixels
  // The bar's height in screen pixels at zoom 1, 2, ...; a zoom past the end
  // takes the last. Empty without a bar.
  std::span<const int32_t> barHeights;
  int32_t frameWidth = 0, frameHeight = 0;  // both sides together, screen pixels
};

// The window's size at a zoom without the desktop's frame (withFrame false)
// or with it.
FitSize WindowSizeAtZoom(const WindowShape& shape, int32_t zoom, bool withFrame);

// The largest zoom from 1 to maxZoom at which the framed window fits within
// room; 1 when none does (the smallest is shown rather than none).
int32_t LargestZoomWithin(const WindowShape& shape, FitSize room, int32_t maxZoom);

// The zoom a size the desktop asks for (a resize, without the frame) comes
// to: the largest whose window fits within it, never above fitting (the
// largest that fits the screen), at least 1.
int32_t ZoomForRequestedSize(const WindowShape& shape, FitSize requested, int32_t fitting);

// Where a window resized from before to requested goes once it takes the
// size snapped: an edge the desktop kept stays where it is (a drag of the
// right edge keeps the left one), and when both edges of a side moved, or
// neither did, the window is centred on the rectangle asked for (a
// maximise). Returns the window's new rectangle.
FitRect SnappedPlace(const FitRect& before, const FitRect& requested, FitSize snapped);

// The screen (an index into screens, their free areas) that a window kept at
// saved is on: the one holding its centre. -1 when none does: that place is
// no longer on any screen.
int ScreenHolding(const FitRect& saved, std::span<const FitRect> screens);

// The window moved the least so that it lies within area (its top-left edge
// kept inside when it is the larger).
FitRect KeptWithin(const FitRect& window, const FitRect& area);

}  // namespace host
