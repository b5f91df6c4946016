// Widgets that record what happens to them, for the widget model's tests.
#pragma once

#include <string>
#include <vector>

#include "platform/prefs.h"  // FourCC
#include "tests/support/gui_test.h"
#include "ui/draw/draw.h"
#include "ui/widgets/class_registry.h"
#include "ui/widgets/geometry.h"
#include "ui/widgets/pen_tracker.h"
#include "ui/widgets/widget.h"
#include "ui/widgets/widget_factory.h"

// What the probes saw, as "<id> <what>" lines.
inline std::vector<std::string>& ProbeLog() {
  static std::vector<std::string> log;
  return log;
}

// A plain widget whose handleEvent logs the event and answers with the id's
// wish: ids 900-999 handle everything, others nothing.
inline uint32_t ProbeHandle(Widget* w, const WidgetEvent& e, uintptr_t* result) {
  // Creation, size, activation and focus come and go with the desktop.
  const bool noise = e.type == kEvCreated || e.type == kMsgSize || e.type == kEvActivate ||
                     e.type == kEvFocusGained || e.type == kEvFocusLost;
  if (!noise) ProbeLog().push_back(std::to_string(w->id) + " event " + std::to_string(e.type));
  if (w->id >= 900 && w->id < 1000) {
    *result = w->id;
    return 1;
  }
  return 0;
}
inline void ProbePaint(Widget* w, const Rect& update) {
  ProbeLog().push_back(std::to_string(w->id) + " paint " + std::to_string(update.left) + "," +
                       std::to_string(update.top) + "," + std::to_string(update.right) + "," +
                       std::to_string(update.bottom));
  kWidgetOps.paint(w, update);
}
inline void ProbeDestroy(Widget* w, uint32_t deleteSelf) {
  ProbeLog().push_back(std::to_string(w->id) + " destroy");
  kWidgetOps.destroy(w, deleteSelf);
}

inline const WidgetOps* ProbeOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = kWidgetOps;
    o.handleEvent = ProbeHandle;
    o.paint = ProbePaint;
    o.destroy = ProbeDestroy;
    return o;
  }();
  return &ops;
}

inline Widget* NewProbe(Widget* parent, uint16_t id, const Rect& bounds) {
  auto* w = static_cast<Widget*>(WidgetAlloc(sizeof(Widget)));
  initWidget(w, ProbeOps(), parent, FourCC("Prob"), id, &bounds);
  return w;
}

inline void NativeProbeDestroy(Widget* w, uint32_t deleteSelf) {
  ProbeLog().push_back(std::to_string(w->id) + " destroy");
  kNativeWidgetOps.destroy(w, deleteSelf);
}

// A native widget (class "NativePane", generic handler) that logs.
inline NativeWidget* NewNativeProbe(Widget* parent, uint16_t id, const Rect& bounds, uint32_t style = kStyleVisible) {
  static const WidgetOps ops = [] {
    WidgetOps o = kNativeWidgetOps;
    o.handleEvent = ProbeHandle;
    o.destroy = NativeProbeDestroy;
    return o;
  }();
  auto* w = static_cast<NativeWidget*>(WidgetAlloc(sizeof(NativeWidget)));
  initNativeWidget(w, &ops, parent, FourCC("NatV"), id, &bounds, style, 0, u"Probe");
  return w;
}

// A pane (class "CalcPane", pane handler).
inline Pane* NewPane(Widget* parent, uint16_t id, const Rect& bounds) {
  Status status = ERR_NONE;
  return newPane(parent, FourCC("Calc"), id, &bounds, kStyleVisible, 0, u"Pane", &status);
}

class WidgetTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    GeometryReset();
    drawReset();
    penTrackerReset();
    ClassRegistryReset();
    WidgetFactoryReset();
    ProbeLog().clear();
  }
  void TearDown() override {
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) {
      Widget* w = *it;
      HostWindow window = (w->flags & kWidgetHasWindow) ? static_cast<NativeWidget*>(w)->window : nullptr;
      w->ops->destroy(w, 1);
      if (window) HostDestroyWindow(window);
    }
    roots_.clear();
    GuiTest::TearDown();
  }
  // A root the test owns; destroyed (with its window) at the end.
  template <class W>
  W* Root(W* w) {
    roots_.push_back(w);
    return w;
  }
  std::vector<Widget*> roots_;
};
