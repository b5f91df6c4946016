// Following one pen stroke: a widget hands every pen event it gets to
// trackPen with its rectangle, and the callback hears when the pen goes in
// and out of it and whether it was lifted inside. One stroke at a time.
#pragma once

#include <cstdint>

#include "ui/widgets/geometry.h"

struct Widget;
struct WidgetEvent;

using PenCallback = void (*)(const WidgetEvent& event, Widget* w, const Rect& rect, bool inside);

// rect is in logical units of the window the widget is drawn in.
void trackPen(const WidgetEvent& event, const Rect& rect, Widget* w, PenCallback callback);
bool penTracking();
// Ends a stroke that belongs to a widget going away (no callback).
void penTrackerForget(Widget* w);
void penTrackerReset();
