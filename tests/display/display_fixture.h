// Calculator displays on the offscreen platform, under a pane that records
// the events it is given, with a fresh engine, notifier and drawing state for
// every test. Pixels are read from the display's window surface.
#pragma once

#include <utility>
#include <vector>

#include "engine/calc_state.h"
#include "engine/entry.h"
#include "engine/key_press.h"
#include "engine/notifier.h"
#include "engine/operations.h"
#include "host/draw_surface.h"
#include "host/message_loop.h"
#include "platform/memory.h"
#include "platform/prefs.h"  // FourCC
#include "tests/support/gui_test.h"
#include "ui/display/display.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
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

inline uint32_t PaneRecord(Widget*, const WidgetEvent& e, uintptr_t*) {
  PaneHeard().push_back({e.type, e.word});
  return 1;
}

// The display sizes their layouts and forms give them, in logical units.
constexpr Rect kBounds1300{0, 0, 960, 164};  // 240 x 41, class 1
constexpr Rect kBounds1100{0, 0, 960, 168};  // 160 x 28, class 0
constexpr Rect kBounds1000{0, 0, 960, 120};  // 160 x 20, class 0

class DisplayTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    MemStop();
    ASSERT_EQ(MemStart(), ERR_NONE);
    GeometryReset();
    drawReset();
    penTrackerReset();
    ClassRegistryReset();
    WidgetFactoryReset();
    NotifyReset();
    shapeCacheReset();
    unloadColourScheme();
    CalcReset();
    OperationsReset();
    DisplaySetChooser(nullptr);
    loadFonts();
    ASSERT_TRUE(loadColourScheme(1400));
    PaneHeard().clear();
  }
  void TearDown() override {
    for (Pane* pane : panes_) {
      HostWindow window = pane->window;
      pane->ops->destroy(pane, 1);
      HostDestroyWindow(window);
    }
    panes_.clear();
    DisplaySetChooser(nullptr);
    MemSetAllocationHookForTesting(nullptr);
    unloadColourScheme();
    shapeCacheReset();
    GeometryReset();
    CalcReset();
    NotifyReset();
    GuiTest::TearDown();
    MemStop();
  }

  // A recording pane, 240 x 320 device pixels.
  Pane* MakePane() {
    static const WidgetOps ops = [] {
      WidgetOps o = kPaneOps;
      o.handleEvent = PaneRecord;
      return o;
    }();
    Status status = ERR_NONE;
    const Rect bounds{0, 0, 960, 1280};
    Pane* pane = newPane(nullptr, FourCC("Calc"), 1, &bounds, kStyleVisible, 0, u"Calc", &status);
    EXPECT_EQ(status, ERR_NONE);
    pane->ops = &ops;
    panes_.push_back(pane);
    return pane;
  }
  Pane* pane() { return panes_.empty() ? MakePane() : panes_.front(); }

  // A display of 'sDSP' id built in a layout of scale class scaleClass.
  Display* MakeDisplay(uint16_t id, int32_t scaleClass, const Rect& bounds, Pane* parent = nullptr) {
    LayoutSetScaleClass(scaleClass);
    Status status = ERR_NONE;
    Display* d = createDisplay(parent ? parent : pane(), id, bounds, &status);
    EXPECT_EQ(status, ERR_NONE);
    return d;
  }
  Display* Make1300() { return MakeDisplay(1300, 1, kBounds1300); }

  static std::vector<DisplayLine*> Lines(Display* d) {
    std::vector<DisplayLine*> lines;
    for (uint16_t i = 0; i < d->childCount; ++i) lines.push_back(static_cast<DisplayLine*>(d->children[i]));
    return lines;
  }
  static DisplayLine* VisibleLine(Display* d, uint32_t element) {
    for (DisplayLine* line : Lines(d))
      if ((line->flags & kWidgetVisible) && LineElementId(line) == element) return line;
    return nullptr;
  }
  // Lit and not waiting to be erased.
  static uint32_t Shown(const Display* d) { return d->lit & ~d->toClear; }

  // An element's rectangle in the display's window, from its resource units.
  static Rect ElementRect(const Display* d, uint32_t index) {
    const DisplayElement& e = d->elements[index];
    return ResourceRect(e.x, e.y, e.width, e.height, d->scaleClass);
  }
  static uint32_t IndexOf(const Display* d, uint32_t id) {
    for (uint32_t i = 0; i < d->elementCount; ++i)
      if (d->elements[i].id == id) return i;
    ADD_FAILURE() << "no element " << id;
    return 0;
  }

  // ---- Pixels (device pixels of the display's window) ----
  static HostColour SchemeColour(uint32_t index) { return ToHostColour(DisplayColour(index)); }
  static HostColour Pixel(Display* d, int32_t x, int32_t y) { return HostGetPixel(HostWindowSurface(d->window), x, y); }
  // Pixels of the text colour inside a logical rectangle.
  static int Ink(Display* d, const Rect& r) {
    const HostRect p = ToDeviceRect(r);
    int n = 0;
    for (int32_t y = p.top; y < p.bottom; ++y)
      for (int32_t x = p.left; x < p.right; ++x) n += Pixel(d, x, y) == SchemeColour(kDisplayTextColour);
    return n;
  }
  // The device rows and columns holding ink inside a logical rectangle.
  struct Extent {
    int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  };
  static Extent InkExtent(Display* d, const Rect& r) {
    const HostRect p = ToDeviceRect(r);
    Extent e;
    for (int32_t y = p.top; y < p.bottom; ++y)
      for (int32_t x = p.left; x < p.right; ++x)
        if (Pixel(d, x, y) == SchemeColour(kDisplayTextColour)) {
          e.left = std::min(e.left, x);
          e.right = std::max(e.right, x);
          e.top = std::min(e.top, y);
          e.bottom = std::max(e.bottom, y);
        }
    return e;
  }
  // Every pixel of a logical rectangle, row by row.
  static std::vector<HostColour> Snapshot(Display* d, const Rect& r) {
    const HostRect p = ToDeviceRect(r);
    std::vector<HostColour> pixels;
    for (int32_t y = p.top; y < p.bottom; ++y)
      for (int32_t x = p.left; x < p.right; ++x) pixels.push_back(Pixel(d, x, y));
    return pixels;
  }
  static std::vector<HostColour> Whole(Display* d) {
    Rect c;
    d->ops->getContentRect(d, &c);
    return Snapshot(d, c);
  }

  // Pen messages at a logical position of the display's window.
  static void PenDown(Display* d, int32_t x, int32_t y) {
    HostPostMessage(d->window, kMsgPenDown, 0, HostPackPoint(LogicalToDevice(x), LogicalToDevice(y)));
    HostPumpMessages();
    HostPostMessage(d->window, kMsgPenUp, 0, HostPackPoint(LogicalToDevice(x), LogicalToDevice(y)));
    HostPumpMessages();
  }
  static void TapCentre(Display* d, const Rect& r) { PenDown(d, (r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  // Key presses as the calculator pane makes them.
  static void Keys(std::initializer_list<int> codes) {
    for (int c : codes) CalcPressKey(static_cast<uint8_t>(c));
  }

 private:
  std::vector<Pane*> panes_;
};
