// Keypads on the offscreen platform under a calculator-like pane that records
// the program's own events it is given, with pen strokes sent as host
// messages in device pixels.
#pragma once

#include <utility>
#include <vector>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "host/message_loop.h"
#include "platform/prefs.h"  // FourCC
#include "tests/support/gui_test.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/keypad/keypad.h"
#include "ui/skin/colour_scheme.h"
#include "ui/skin/shape_cache.h"
#include "ui/widgets/class_registry.h"
#include "ui/widgets/pen_tracker.h"
#include "ui/widgets/widget_factory.h"

using Heard = std::vector<std::pair<uint16_t, uint32_t>>;  // event type, word

inline Heard& PaneHeard() {
  static Heard h;
  return h;
}
inline Heard& KeypadHeard() {
  static Heard h;
  return h;
}

inline uint32_t PaneRecord(Widget*, const WidgetEvent& e, uintptr_t*) {
  if (e.type >= 1024) PaneHeard().push_back({e.type, e.word});
  return 0;
}

// The keypad's own handler, recorded first.
inline const WidgetOps*& KeypadOriginalOps() {
  static const WidgetOps* ops = nullptr;
  return ops;
}
inline uint32_t KeypadRecord(Widget* w, const WidgetEvent& e, uintptr_t* result) {
  if (e.type >= 1024) KeypadHeard().push_back({e.type, e.word});
  return KeypadOriginalOps()->handleEvent(w, e, result);
}

class KeypadTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    GeometryReset();
    drawReset();
    penTrackerReset();
    ClassRegistryReset();
    WidgetFactoryReset();
    NotifyReset();
    shapeCacheReset();
    unloadColourScheme();
    CalcSetShift(kShiftNone);
    CalcSetPrefFlags(kPrefQuietButtons, true);
    KeypadSetXeqChooser(nullptr);
    loadFonts();
    ASSERT_TRUE(loadColourScheme(1400));
    PaneHeard().clear();
    KeypadHeard().clear();
  }
  void TearDown() override {
    if (pane_) {
      HostWindow window = pane_->window;
      pane_->ops->destroy(pane_, 1);
      HostDestroyWindow(window);
      pane_ = nullptr;
    }
    KeypadSetXeqChooser(nullptr);
    CalcSetShift(kShiftNone);
    unloadColourScheme();
    shapeCacheReset();
    GeometryReset();
    GuiTest::TearDown();
  }

  // The recording pane, 240 x 320 device pixels.
  Pane* MakePane() {
    static const WidgetOps ops = [] {
      WidgetOps o = kPaneOps;
      o.handleEvent = PaneRecord;
      return o;
    }();
    Status status = ERR_NONE;
    const Rect bounds{0, 0, 960, 1280};
    pane_ = newPane(nullptr, FourCC("Calc"), 1, &bounds, kStyleVisible, 0, u"Calc", &status);
    EXPECT_EQ(status, ERR_NONE);
    pane_->ops = &ops;
    return pane_;
  }

  // A keypad of 'sKEY' id at the top of the pane, laid out in scale class cls.
  Keypad* MakeKeypad(uint16_t id, int32_t scaleClass, const Rect& bounds) {
    LayoutSetScaleClass(scaleClass);
    Status status = ERR_NONE;
    Keypad* k = createKeypad(pane_ ? pane_ : MakePane(), id, bounds, &status);
    EXPECT_EQ(status, ERR_NONE);
    if (k) Record(k);
    return k;
  }
  static void Record(Keypad* k) {
    static WidgetOps ops;
    KeypadOriginalOps() = k->ops;
    ops = *k->ops;
    ops.handleEvent = KeypadRecord;
    k->ops = &ops;
  }

  // Pen messages at logical positions of the keypad's window.
  static void Pen(HostWindow window, uint32_t type, int32_t x, int32_t y) {
    HostPostMessage(window, type, 0, HostPackPoint(x / 4, y / 4));
    HostPumpMessages();
  }
  static void Tap(Key* key) {
    HostWindow window = static_cast<Keypad*>(key->parent)->window;
    const int32_t x = (key->bounds.left + key->bounds.right) / 2, y = (key->bounds.top + key->bounds.bottom) / 2;
    Pen(window, kMsgPenDown, x, y);
    Pen(window, kMsgPenUp, x, y);
  }

  Pane* pane_ = nullptr;
};
