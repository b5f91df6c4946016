// Tables on the offscreen platform under an owner window that records the
// program's own events it is posted, driven by pen and key messages posted to
// the tables' windows in device pixels.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "host/controls.h"
#include "host/message_loop.h"
#include "platform/prefs.h"  // FourCC
#include "tests/support/gui_test.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/tables/scroll_table.h"
#include "ui/tables/simple_table.h"
#include "ui/widgets/class_registry.h"
#include "ui/widgets/pen_tracker.h"
#include "ui/widgets/widget_factory.h"

struct Posted {
  uint16_t type;
  uint32_t word;
  intptr_t row;
  bool operator==(const Posted&) const = default;
};
using PostedList = std::vector<Posted>;

inline PostedList& OwnerHeard() {
  static PostedList heard;
  return heard;
}
// What the owner does with an event after recording it (a test's own rules).
inline std::function<void(const WidgetEvent&)>& OwnerAction() {
  static std::function<void(const WidgetEvent&)> action;
  return action;
}

inline uint32_t OwnerRecord(Widget*, const WidgetEvent& e, uintptr_t*) {
  if (e.type < 1024) return 0;
  OwnerHeard().push_back({e.type, e.word, static_cast<intptr_t>(e.lparam)});
  if (OwnerAction()) OwnerAction()(e);
  return 1;
}

class TableTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    GeometryReset();
    drawReset();
    penTrackerReset();
    ClassRegistryReset();
    WidgetFactoryReset();
    loadFonts();
    TablesInstall();
    OwnerHeard().clear();
    OwnerAction() = nullptr;
    static const WidgetOps ops = [] {
      WidgetOps o = kNativeWidgetOps;
      o.handleEvent = OwnerRecord;
      return o;
    }();
    Status status = ERR_NONE;
    const Rect bounds{0, 0, 960, 1280};
    owner_ = newNativeWidget(nullptr, FourCC("NatV"), 1, &bounds, kStyleVisible, 0, u"Owner", &status);
    ASSERT_EQ(status, ERR_NONE);
    owner_->ops = &ops;
    HostPumpMessages();
  }
  void TearDown() override {
    ScrollTableSetModalHookForTesting(nullptr);
    OwnerAction() = nullptr;
    HostWindow window = owner_->window;
    owner_->ops->destroy(owner_, 1);
    HostDestroyWindow(window);
    HostReleaseCapture();
    penTrackerReset();
    GuiTest::TearDown();
  }

  // Rows 40 units (10 pixels) high: a table of `visible` rows is
  // visible * 40 + 8 high. Left and top in logical units of the owner.
  ScrollTable* MakeTable(uint32_t options, int32_t visible, int32_t left = 40, int32_t top = 40,
                         int32_t width = 400, uint16_t id = 10) {
    const Rect bounds{left, top, left + width, top + visible * kRow + 2 * OnePixel()};
    Status status = ERR_NONE;
    ScrollTable* t = createScrollTable(owner_, id, &bounds, options, 0, u"", &status);
    EXPECT_EQ(status, ERR_NONE);
    setRowHeight(t, kRow);
    EXPECT_EQ(t->visibleRows, visible);
    HostPumpMessages();
    return t;
  }

  // Pen messages at device pixels of a table's window.
  static void Pen(ScrollTable* t, uint32_t type, int32_t x, int32_t y) {
    HostPostMessage(t->window, type, 0, HostPackPoint(x, y));
    HostPumpMessages();
  }
  // The centre of a visible row in device pixels.
  static HostPoint RowCentre(ScrollTable* t, int32_t row) {
    const Rect r = rowRect(t, row);
    return {LogicalToDevice((r.left + r.right) / 2), LogicalToDevice((r.top + r.bottom) / 2)};
  }
  static void Tap(ScrollTable* t, int32_t row) {
    const HostPoint p = RowCentre(t, row);
    Pen(t, kMsgPenDown, p.x, p.y);
    Pen(t, kMsgPenUp, p.x, p.y);
  }
  static void Key(ScrollTable* t, uint32_t key) {
    HostPostMessage(t->window, kMsgKeyDown, key, 0);
    HostPumpMessages();
  }
  PostedList Heard(uint16_t type) const {
    PostedList out;
    for (const Posted& p : OwnerHeard())
      if (p.type == type) out.push_back(p);
    return out;
  }

  static constexpr int32_t kRow = 40;
  NativeWidget* owner_ = nullptr;
};
