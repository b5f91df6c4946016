// Dragging rows between tables and within one: the events both sides hear,
// the half-row exclusion around the dragged row, a move made by the owner,
// and auto-scrolling at the target's edges on the drag source's timer.
#include <string>

#include "host/message_loop.h"
#include "tests/tables/table_fixture.h"

namespace {

struct TargetHeard {
  uint16_t type;
  uint32_t word;
  int32_t y;
  bool operator==(const TargetHeard&) const = default;
};
std::vector<TargetHeard>& DropLog() {
  static std::vector<TargetHeard> log;
  return log;
}
const WidgetOps*& TargetOriginal() {
  static const WidgetOps* ops = nullptr;
  return ops;
}
uint32_t TargetRecord(Widget* w, const WidgetEvent& e, uintptr_t* result) {
  if (e.type >= kEvDragEntered && e.type <= kEvAutoScrollTick) {
    int32_t x, y;
    UnpackDragPosition(e.lparam, &x, &y);
    DropLog().push_back({e.type, e.word, y});
  }
  return TargetOriginal()->handleEvent(w, e, result);
}

class DragTest : public TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    DropLog().clear();
  }
  // A table whose drag events are logged as well as handled.
  static void Listen(ScrollTable* t) {
    static WidgetOps ops;
    TargetOriginal() = t->ops;
    ops = *t->ops;
    ops.handleEvent = TargetRecord;
    t->ops = &ops;
  }
  // A point of `to` (device pixels) as seen from `from`'s window.
  static HostPoint Across(ScrollTable* from, ScrollTable* to, int32_t x, int32_t y) {
    HostPoint p{x, y};
    HostClientToScreen(to->window, &p);
    HostScreenToClient(from->window, &p);
    return p;
  }
  // Device y of a logical y inside a table.
  static int32_t Dev(int32_t logical) { return LogicalToDevice(logical); }
};

TEST_F(DragTest, ARowDroppedOnAnotherTableIsDroppedBeforeTheRowUnderThePen) {
  ScrollTable* source = MakeTable(kStyleVisible | kTableDragSource | kTableIndexRows, 6, 40, 40, 400, 10);
  ScrollTable* target = MakeTable(kStyleVisible | kTableDropTarget | kTableIndexRows, 10, 480, 40, 400, 20);
  setRowCount(source, 6);
  setRowCount(target, 8);
  Listen(target);
  const int32_t m = OnePixel();
  const HostPoint down = RowCentre(source, 1);
  Pen(source, kMsgPenDown, down.x, down.y);
  EXPECT_EQ(HostCapture(), source->window);
  EXPECT_EQ(OwnerHeard(), (PostedList{{kEvRowChosen, 10, 1}, {kEvDragStarted, 10, 1}}));
  // Onto the gap before target row 2, then a little lower.
  const HostPoint gap = Across(source, target, Dev(200), Dev(m + 2 * kRow));
  Pen(source, kMsgPenMove, gap.x, gap.y);
  EXPECT_EQ(target->insertionMark, 2);
  Pen(source, kMsgPenMove, gap.x, gap.y + 1);
  Pen(source, kMsgPenUp, gap.x, gap.y + 1);
  const int32_t y = DeviceToLogical(Dev(m + 2 * kRow));
  EXPECT_EQ(DropLog(), (std::vector<TargetHeard>{{kEvDragEntered, 10, y},
                                                 {kEvDragMoved, 10, y + m},
                                                 {kEvDropped, 10, y + m}}));
  EXPECT_EQ(Heard(kEvDroppedBefore), (PostedList{{kEvDroppedBefore, 20, 2}}));
  EXPECT_EQ(Heard(kEvDragEnded), PostedList{});
  EXPECT_EQ(target->insertionMark, -1);
  EXPECT_EQ(HostCapture(), nullptr);
}

TEST_F(DragTest, ADragThatEndsAwayFromATargetEndsWithoutADrop) {
  ScrollTable* source = MakeTable(kStyleVisible | kTableDragSource | kTableIndexRows, 6, 40, 40, 400, 10);
  ScrollTable* target = MakeTable(kStyleVisible | kTableDropTarget | kTableIndexRows, 10, 480, 40, 400, 20);
  setRowCount(source, 6);
  setRowCount(target, 8);
  Listen(target);
  struct Case {
    const char* name;
    bool moveAway;  // leave the target by a move before lifting the pen
  };
  const Case cases[] = {{"left, then lifted", true}, {"lifted outside without a move", false}};
  for (const Case& c : cases) {
    OwnerHeard().clear();
    DropLog().clear();
    const HostPoint down = RowCentre(source, 2);
    Pen(source, kMsgPenDown, down.x, down.y);
    const HostPoint over = Across(source, target, Dev(200), Dev(100));
    Pen(source, kMsgPenMove, over.x, over.y);
    EXPECT_GE(target->insertionMark, 0) << c.name;
    // Below both tables, on the owner.
    const HostPoint away = Across(source, target, Dev(200), Dev(600));
    if (c.moveAway) Pen(source, kMsgPenMove, away.x, away.y);
    Pen(source, kMsgPenUp, away.x, away.y);
    ASSERT_EQ(DropLog().size(), 2u) << c.name;
    EXPECT_EQ(DropLog()[0].type, kEvDragEntered) << c.name;
    EXPECT_EQ(DropLog()[1].type, kEvDragLeft) << c.name;
    EXPECT_EQ(OwnerHeard(),
              (PostedList{{kEvRowChosen, 10, 2}, {kEvDragStarted, 10, 2}, {kEvDragEnded, 10, 0}}))
        << c.name;
    EXPECT_EQ(target->insertionMark, -1) << c.name;
  }
}

TEST_F(DragTest, WithinHalfARowOfItsOwnPlaceARowIsNotDropped) {
  ScrollTable* t =
      MakeTable(kStyleVisible | kTableDragSource | kTableDropTarget | kTableIndexRows, 8, 40, 40, 400, 10);
  setRowCount(t, 8);
  const int32_t m = OnePixel();
  const Rect own = rowRect(t, 3);  // 124 to 164; the exclusion runs from 104 to 184
  struct Case {
    const char* name;
    int32_t y;  // logical, where the pen is moved and lifted
    PostedList after;  // what the owner hears after the drag started
  };
  const Case cases[] = {
      {"on its own row", own.top + 20, {{kEvRowChosen, 10, 3}}},
      {"half a row above, over the row above", own.top - kRow / 2, {{kEvDragEnded, 10, 0}}},
      {"just inside half a row below", own.bottom + kRow / 2 - m, {{kEvDragEnded, 10, 0}}},
      {"just past half a row below", own.bottom + kRow / 2, {{kEvDroppedBefore, 10, 5}}},
  };
  for (const Case& c : cases) {
    OwnerHeard().clear();
    const HostPoint down = RowCentre(t, 3);
    Pen(t, kMsgPenDown, down.x, down.y);
    Pen(t, kMsgPenMove, down.x, Dev(c.y));
    Pen(t, kMsgPenUp, down.x, Dev(c.y));
    PostedList expected{{kEvRowChosen, 10, 3}, {kEvDragStarted, 10, 3}};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(OwnerHeard(), expected) << c.name;
    EXPECT_EQ(t->insertionMark, -1) << c.name;
  }
}

TEST_F(DragTest, TheOwnerMovesARowDraggedFromRowOneToBeforeRowFour) {
  ScrollTable* t = MakeTable(kStyleVisible | kTableDragSource | kTableDropTarget | kTableFramed, 6);
  for (uint16_t i = 0; i < 6; ++i) insertRow(t, i, 10 + i);
  setRowPainter(t, [](uint32_t, const Rect& r, bool) { eraseRect(r); });
  static ScrollTable* table;
  table = t;
  // The owner's rule: a row dropped before another is taken out and put there.
  OwnerAction() = [](const WidgetEvent& e) {
    if (e.type != kEvDroppedBefore) return;
    const int32_t from = selection(table, nullptr);
    const int32_t before = static_cast<int32_t>(e.lparam);
    const uint32_t value = rowValue(table, static_cast<uint16_t>(from));
    removeRow(table, static_cast<uint16_t>(from));
    const int32_t at = before > from ? before - 1 : before;
    insertRow(table, static_cast<uint16_t>(at), value);
    select(table, at);
  };
  const HostPoint down = RowCentre(t, 1);
  Pen(t, kMsgPenDown, down.x, down.y);
  const int32_t y = Dev(rowRect(t, 4).top) + 1;  // the top of row 4's slot
  Pen(t, kMsgPenMove, down.x, y);
  EXPECT_EQ(t->insertionMark, 4);
  // The mark: a bar two pixels high across the row's top, in a grey of
  // alternating text and background pixels.
  HostPumpMessages();
  HostSurface* surface = getWindowSurface(t->window);
  const HostColour ink = HostGetSystemColour(HostSystemColour::kWindowText);
  const HostColour paper = HostGetSystemColour(HostSystemColour::kWindow);
  const HostRect bar = ToDeviceRect(rowRect(t, 4));
  for (int32_t x = bar.left; x < bar.right; ++x) {
    const HostColour top = HostGetPixel(surface, x, bar.top), under = HostGetPixel(surface, x, bar.top + 1);
    EXPECT_TRUE(top == ink || top == paper) << x;
    EXPECT_NE(top, under) << x;
    if (x > bar.left) {
      EXPECT_NE(top, HostGetPixel(surface, x - 1, bar.top)) << x;
    }
  }
  releaseWindowSurface(t->window);
  Pen(t, kMsgPenUp, down.x, y);
  EXPECT_EQ(OwnerHeard(),
            (PostedList{{kEvRowChosen, 10, 1}, {kEvDragStarted, 10, 1}, {kEvDroppedBefore, 10, 4}}));
  const uint32_t expected[] = {10, 12, 13, 11, 14, 15};
  ASSERT_EQ(t->rowCount, 6);
  for (uint16_t i = 0; i < 6; ++i) EXPECT_EQ(rowValue(t, i), expected[i]) << i;
  EXPECT_EQ(selection(t, nullptr), 3);
}

// Waits for the auto-scroll timer's next message on window and handles it.
void NextTick(HostWindow window) {
  HostMessage m{};
  for (;;) {
    ASSERT_TRUE(HostGetMessage(&m));
    HostProcessMessage(m);
    if (m.type == kMsgTimer && m.window == window && m.word == kTableAutoScrollTimer) return;
  }
}

TEST_F(DragTest, HoldingThePenAtATargetsEdgeScrollsItOnTheSourcesTimer) {
  ScrollTable* source = MakeTable(kStyleVisible | kTableDragSource | kTableIndexRows, 6, 40, 40, 400, 10);
  ScrollTable* target = MakeTable(kStyleVisible | kTableDropTarget | kTableIndexRows, 10, 480, 40, 400, 20);
  setRowCount(source, 6);
  setRowCount(target, 30);
  scrollTo(target, 10);
  Listen(target);
  const HostPoint down = RowCentre(source, 0);
  Pen(source, kMsgPenDown, down.x, down.y);
  // The top edge: the gap before the top row. The first move sets the mark,
  // the second, on the same gap, starts the timer.
  const HostPoint top = Across(source, target, Dev(200), 1);
  Pen(source, kMsgPenMove, top.x, top.y);
  EXPECT_EQ(target->insertionMark, 10);
  EXPECT_EQ(target->scrollRow, -1);
  Pen(source, kMsgPenMove, top.x, top.y);
  EXPECT_EQ(target->scrollRow, 10);
  NextTick(source->window);
  EXPECT_EQ(target->topRow, 9);
  EXPECT_EQ(target->insertionMark, 9);
  NextTick(source->window);
  EXPECT_EQ(target->topRow, 8);
  EXPECT_EQ(target->scrollRow, 8);
  EXPECT_EQ(DropLog().back(), (TargetHeard{kEvAutoScrollTick, 10, 0}));

  // The bottom edge: the gap after the last visible row.
  const HostPoint bottom = Across(source, target, Dev(200), Dev(OnePixel() + 10 * kRow - kRow / 2));
  Pen(source, kMsgPenMove, bottom.x, bottom.y);
  EXPECT_EQ(target->insertionMark, 18);
  EXPECT_EQ(target->scrollRow, -1);  // a new gap: the timer waits for the next move
  Pen(source, kMsgPenMove, bottom.x, bottom.y);
  EXPECT_EQ(target->scrollRow, 18);
  NextTick(source->window);
  EXPECT_EQ(target->topRow, 9);
  EXPECT_EQ(target->insertionMark, 19);
  EXPECT_EQ(target->scrollRow, 19);

  Pen(source, kMsgPenUp, bottom.x, bottom.y);
  EXPECT_EQ(Heard(kEvDroppedBefore), (PostedList{{kEvDroppedBefore, 20, 19}}));
  EXPECT_FALSE(HostKillTimer(source->window, kTableAutoScrollTimer));  // stopped with the drop
}

}  // namespace
