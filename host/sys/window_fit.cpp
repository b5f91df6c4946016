/*
 * Computes window sizes at whole zoom steps and places windows on screens, as plain arithmetic
 * without any calls to the desktop. One size function serves both zoom searches, which differ in
 * whether the frame counts.
 */
#include "host/sys/window_fit.h"

#include <algorithm>

namespace host {

FitSize WindowSizeAtZoom(const WindowShape& shape, int32_t zoom, bool withFrame) {
  zoom = std::max(1, zoom);
  const size_t n = shape.barHeights.size();
  // Entry 0 is for zoom 1; zooms past the end of the list use its last height, and an empty list
  // means no bar.
  const int32_t bar = n == 0 ? 0 : shape.barHeights[std::min(n, static_cast<size_t>(zoom)) - 1];
  FitSize size{shape.clientWidth * zoom, shape.clientHeight * zoom + bar};
  if (withFrame) {
    size.width += shape.frameWidth;
    size.height += shape.frameHeight;
  }
  return size;
}

namespace {

bool Within(FitSize size, FitSize room) { return size.width <= room.width && size.height <= room.height; }

int32_t LargestWithin(const WindowShape& shape, FitSize room, int32_t maxZoom, bool withFrame) {
  // Zoom 1 is returned without a test, so the result is 1 even when nothing fits.
  for (int32_t zoom = maxZoom; zoom > 1; --zoom)
    if (Within(WindowSizeAtZoom(shape, zoom, withFrame), room)) return zoom;
  return 1;
}

// Where a side of length snapped goes, given where it was and where the
// desktop asked it to be.
int32_t SnappedStart(int32_t beforeStart, int32_t beforeLength, int32_t start, int32_t length, int32_t snapped) {
  // The edge that did not move stays put. A left edge dragged from 100 to 50 with the right edge
  // at 400, snapped to 300 wide, gives 400 - 300 = 100. If both or neither moved, the difference
  // is split.
  const bool startKept = start == beforeStart;
  const bool endKept = start + length == beforeStart + beforeLength;
  if (startKept && !endKept) return start;
  if (endKept && !startKept) return start + length - snapped;
  return start + (length - snapped) / 2;
}

int32_t KeptStart(int32_t start, int32_t length, int32_t areaStart, int32_t areaLength) {
  // The start is clamped last, so a window larger than the area keeps its top left corner visible.
  if (start + length > areaStart + areaLength) start = areaStart + areaLength - length;
  return std::max(start, areaStart);
}

}  // namespace

int32_t LargestZoomWithin(const WindowShape& shape, FitSize room, int32_t maxZoom) {
  return LargestWithin(shape, room, maxZoom, true);
}

int32_t ZoomForRequestedSize(const WindowShape& shape, FitSize requested, int32_t fitting) {
  return LargestWithin(shape, requested, std::max(1, fitting), false);
}

FitRect SnappedPlace(const FitRect& before, const FitRect& requested, FitSize snapped) {
  return {SnappedStart(before.x, before.width, requested.x, requested.width, snapped.width),
          SnappedStart(before.y, before.height, requested.y, requested.height, snapped.height), snapped.width,
          snapped.height};
}

// The centre decides, so a window across two screens belongs to one; the first match wins, and -1
// means none.
int ScreenHolding(const FitRect& saved, std::span<const FitRect> screens) {
  const int64_t cx = saved.x + saved.width / 2, cy = saved.y + saved.height / 2;
  for (size_t i = 0; i < screens.size(); ++i) {
    const FitRect& s = screens[i];
    if (cx >= s.x && cx < s.right() && cy >= s.y && cy < s.bottom()) return static_cast<int>(i);
  }
  return -1;
}

FitRect KeptWithin(const FitRect& window, const FitRect& area) {
  return {KeptStart(window.x, window.width, area.x, area.width),
          KeptStart(window.y, window.height, area.y, area.height), window.width, window.height};
}

}  // namespace host
