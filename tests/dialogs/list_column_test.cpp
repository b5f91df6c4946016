// List view columns built from a form's records, and the first column's
// tap-and-hold on an item, driven by host pen messages on the offscreen host.
#include <chrono>
#include <thread>

#include "host/controls.h"
#include "platform/prefs.h"  // FourCC
#include "tests/dialogs/dialog_fixture.h"
#include "ui/widgets/widget_factory.h"
#include "ui/tables/image_map.h"

namespace {

// One hold report as FormProc receives it: item is the message word, at is lparam, which the tests
// compare with a point packed by HostPackPoint.
struct Held {
  uint32_t item;
  uintptr_t at;
};

// The log outlives a single test, since it is a function-local static that a plain window
// procedure can reach; SetUp empties it so that no test sees another's entries.
std::vector<Held>& HeldLog() {
  static std::vector<Held> log;
  return log;
}

// The procedure the list's parent had before SetUp put FormProc in its place.
HostWindowProc g_formProc = nullptr;

// Takes kEventListItemHeld for the log, answers 0 and stops there. Other messages go on to the
// former procedure, so the pane keeps working as before.
uintptr_t FormProc(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type == kEventListItemHeld) {
    HeldLog().push_back({word, lparam});
    return 0;
  }
  return g_formProc(w, type, word, lparam);
}

class ListColumnTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    HeldLog().clear();
    // Classes, columns and the root's factory are put in place before buildForm, which creates the
    // form's widgets from them.
    ASSERT_EQ(ClassRegisterAll(), ERR_NONE);
    ListColumnInstall();
    // The form's root as a plain pane: the columns are what is tested here.
    WidgetSetFactory(FourCC("PLst"), [](Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style,
                                        uint32_t extra, const char16_t* caption, Status* status) -> Widget* {
      return newPane(parent, tag, id, bounds, style | kStyleVisible, extra, caption, status);
    });
    Status status = ERR_NONE;
    form_ = buildForm(nullptr, 5101, &status);
    ASSERT_EQ(status, ERR_NONE);
    ASSERT_NE(form_, nullptr);
    auto* list = static_cast<NativeWidget*>(findChild(form_, FourCC("LVue"), 5106));
    ASSERT_NE(list, nullptr);
    list_ = list->window;
    ASSERT_NE(list_, nullptr);
    HostWindow parent = HostParent(list_);
    ASSERT_NE(parent, nullptr);
    // FormProc calls through g_formProc, so the old procedure must be stored before ordinary
    // messages arrive; the queue is pumped only after this.
    g_formProc = HostSetWindowProc(parent, FormProc);
    ASSERT_NE(g_formProc, nullptr);
    // Three rows give the items 0, 1 and 2 that the tests press, and leave room below them for
    // PointOnNoItem.
    HostListSetCount(list_, 3);
    HostPumpMessages();
  }
  void TearDown() override {
    // TearDown also runs when an assertion stopped SetUp, so the form may be null. The window
    // handle is read before destroy, because the widget must not be touched afterwards.
    if (form_) {
      HostWindow window = (form_->flags & kWidgetHasWindow) ? static_cast<NativeWidget*>(form_)->window : nullptr;
      form_->ops->destroy(form_, 1);
      if (window) HostDestroyWindow(window);
    }
    DialogTest::TearDown();
  }

  // A point in the middle of an item's row, found through the host's hit test.
  HostPoint PointOn(int32_t item) {
    HostRect r{};
    HostClientRect(list_, &r);
    const int32_t x = r.right / 4;
    // Scans one pixel column from top to bottom and takes the middle of the matching rows: hits
    // from y 20 to 35 give 27. With no hit both stay -1 and the expectation below fails.
    int32_t first = -1, last = -1;
    for (int32_t y = 0; y < r.bottom; ++y)
      if (HostListItemAt(list_, x, y) == item) {
        if (first < 0) first = y;
        last = y;
      }
    EXPECT_GE(first, 0) << "no row for item " << item;
    return {x, (first + last) / 2};
  }
  // A point below the last item.
  HostPoint PointOnNoItem() {
    HostRect r{};
    HostClientRect(list_, &r);
    // Two pixels above the bottom edge; the expectation fails if the rows ever grow far enough to
    // cover this point.
    const HostPoint p{r.right / 4, r.bottom - 2};
    EXPECT_EQ(HostListItemAt(list_, p.x, p.y), -1);
    return p;
  }
  void Pen(uint32_t type, HostPoint p) {
    // Posting and then pumping means the list has handled the message by the time Pen returns.
    HostPostMessage(list_, type, 0, HostPackPoint(p.x, p.y));
    HostPumpMessages();
  }
  // Lets the host run for a while, with its timers, as a user holding still.
  static void Wait(std::chrono::milliseconds span) {
    // A plain sleep would not dispatch the timer messages, so the queue is pumped about every 10
    // ms until the span is over.
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
      HostPumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  Widget* form_ = nullptr;
  HostWindow list_ = nullptr;
};

}  // namespace

TEST_F(ListColumnTest, AHeldPenOnAnItemSendsItsIndexAndPositionToTheParent) {
  for (int32_t item : {0, 2}) {
    HeldLog().clear();
    const HostPoint p = PointOn(item);
    Pen(kMsgPenDown, p);
    EXPECT_TRUE(HeldLog().empty()) << "before the hold time";
    // The extra 300 ms is slack for a late timer. The size is checked after the pen is lifted, so
    // a second report on release would fail too.
    Wait(std::chrono::milliseconds(kListHoldMs + 300));
    Pen(kMsgPenUp, p);
    ASSERT_EQ(HeldLog().size(), 1u) << item;
    EXPECT_EQ(HeldLog()[0].item, static_cast<uint32_t>(item));
    EXPECT_EQ(HeldLog()[0].at, HostPackPoint(p.x, p.y));
  }
}

TEST_F(ListColumnTest, AMovingPenAQuickTapOrNoItemSendsNothing) {
  struct Case {
    const char* name;
    bool onItem;
    int32_t moveBy;      // 0: the pen stays still
    bool liftEarly;      // released before the hold time
  } cases[] = {{"pen moved off", true, 20, false}, {"quick tap", true, 0, true}, {"no item", false, 0, false}};
  for (const Case& c : cases) {
    HeldLog().clear();
    const HostPoint p = c.onItem ? PointOn(1) : PointOnNoItem();
    Pen(kMsgPenDown, p);
    if (c.moveBy) Pen(kMsgPenMove, {p.x + c.moveBy, p.y});
    // The quick tap is released before the wait, so a hold timer left running would still fire
    // inside it and be logged.
    if (c.liftEarly) Pen(kMsgPenUp, p);
    Wait(std::chrono::milliseconds(kListHoldMs + 300));
    if (!c.liftEarly) Pen(kMsgPenUp, p);
    EXPECT_TRUE(HeldLog().empty()) << c.name;
  }
}

TEST_F(ListColumnTest, TheFormRecordsBuildTheColumnsWithTheirWidthsAndTitles) {
  // Widths in host pixels: 0x75 is 117, 0x28 is 40 and 0x46 is 70.
  const std::pair<int32_t, std::u16string> expected[] = {{0x75, u"Program"}, {0x28, u"Version"}, {0x46, u"Info"}};
  ASSERT_EQ(HostListColumnCount(list_), 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(HostListColumnWidth(list_, i), expected[i].first) << i;
    EXPECT_EQ(HostListColumnTitle(list_, i), expected[i].second) << i;
  }
}

TEST_F(ListColumnTest, TheRightButtonHoldsAtOnceOnAnItemOnly) {
  const HostPoint p = PointOn(2);
  Pen(kMsgPenHold, p);
  ASSERT_EQ(HeldLog().size(), 1u) << "no waiting for the hold time";
  EXPECT_EQ(HeldLog()[0].item, 2u);
  EXPECT_EQ(HeldLog()[0].at, HostPackPoint(p.x, p.y));
  HeldLog().clear();
  // Off the items the wait is needed as well: a report that was merely delayed, not absent, would
  // otherwise go unnoticed.
  Pen(kMsgPenHold, PointOnNoItem());
  Wait(std::chrono::milliseconds(kListHoldMs + 300));
  EXPECT_TRUE(HeldLog().empty());
}
