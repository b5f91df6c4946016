/*
 * Keeps one process-wide record of the stroke in progress. A pen down fills it and captures the
 * pen, a move is reported only when it crosses the edge, and the lift or penTrackerForget clears
 * it and releases the capture. Moves and lifts without a recorded stroke are ignored.
 */
#include "ui/widgets/pen_tracker.h"

#include "host/window.h"
#include "ui/widgets/widget.h"
#include "ui/widgets/window_handlers.h"

namespace {

struct Tracker {
  bool tracking = false;
  Rect rect{};
  Widget* widget = nullptr;
  PenCallback callback = nullptr;
  bool inside = false;
};

Tracker& T() {
  static Tracker t;
  return t;
}

}  // namespace

void trackPen(const WidgetEvent& event, const Rect& rect, Widget* w, PenCallback callback) {
  Tracker& t = T();
  int32_t x, y;
  if (!eventPenPosition(event, &x, &y)) return;
  // Moves and the lift are judged against the rectangle given at pen down.
  const bool in = RectContains(event.type == kEvPenDown ? rect : t.rect, x, y);
  switch (event.type) {
    case kEvPenDown:
      t = Tracker{true, rect, w, callback, true};
      // The rest of the stroke must reach this window whatever it crosses.
      HostSetCapture(w->ops->nativeWindow(w));
      if (callback) callback(event, w, rect, in);
      break;
    case kEvPenMove:
      if (!t.tracking || in == t.inside) return;
      t.inside = in;
      if (t.callback) t.callback(event, t.widget, t.rect, in);
      break;
    case kEvPenUp: {
      if (!t.tracking) return;
      Tracker ended = t;
      // Cleared before the callback runs, so the callback finds penTracking() false and a stroke
      // it starts is not wiped afterwards; the copy supplies the widget and rectangle.
      t = Tracker{};
      HostReleaseCapture();
      if (ended.inside && ended.callback) ended.callback(event, ended.widget, ended.rect, in);
      break;
    }
    default:
      break;
  }
}

bool penTracking() { return T().tracking; }

void penTrackerForget(Widget* w) {
  if (T().tracking && T().widget == w) {
    T() = Tracker{};
    HostReleaseCapture();
  }
}

void penTrackerReset() { T() = Tracker{}; }
