// The scroll table: rows and values, geometry and the scroll bar, selection by
// tap and by range, the modal run, keys and the wheel, resizing.
#include <string>

#include "tests/tables/table_fixture.h"

namespace {

// One call of the row painter, kept so that the order of the calls and their arguments can be
// compared after the paint.
struct PaintedRow {
  uint32_t value;
  bool selected;
};
// RecordRow is a plain function without access to the running test, so its calls gather in this
// static list. The entries stay from one test to the next: clear the list right before the paint
// that is to be checked.
std::vector<PaintedRow>& Painted() {
  static std::vector<PaintedRow> painted;
  return painted;
}
void RecordRow(uint32_t value, const Rect& r, bool selected) {
  Painted().push_back({value, selected});
  eraseRect(r);
}

// The cast is unchecked: it relies on the table's scroll bar being a NativeWidget, the type that
// holds the window.
HostWindow BarWindow(ScrollTable* t) { return static_cast<NativeWidget*>(t->scrollBar)->window; }

// One table goes through rising counts, and each case with a bar ends back at top row 0. The
// result of scrollTo tells whether the top row moved.
TEST_F(TableTest, TheScrollBarFollowsTheCountAndTheThumbReachesTheLastTopRow) {
  struct Case {
    uint16_t count;
    bool shown;
    int32_t maximum, page;  // the range as given to the bar: 0 to maximum, thumb spanning page
  };
  // 50 - 10 is less than 9 x 10: a paged range; 100 - 10 is not: one step per top row.
  const Case cases[] = {{4, false, 0, 0}, {10, false, 0, 0}, {11, true, 10, 10}, {50, true, 49, 10},
                        {99, true, 98, 10}, {100, true, 90, 1}, {400, true, 390, 1}};
  ScrollTable* t = MakeTable(kTableIndexRows | kStyleVisible, 10);
  for (const Case& c : cases) {
    setRowCount(t, c.count);
    EXPECT_EQ(HostIsVisible(BarWindow(t)), c.shown) << c.count;
    EXPECT_EQ(scrollBarShown(t), c.shown) << c.count;
    if (!c.shown) {
      // Fewer rows than fit: scrolling is ignored.
      EXPECT_FALSE(scrollTo(t, 3)) << c.count;
      EXPECT_EQ(t->topRow, 0) << c.count;
      continue;
    }
    HostScrollInfo info{};
    ASSERT_TRUE(HostScrollGetInfo(BarWindow(t), &info));
    EXPECT_EQ(info.minimum, 0) << c.count;
    EXPECT_EQ(info.maximum, c.maximum) << c.count;
    EXPECT_EQ(info.page, c.page) << c.count;
    // Past the end stops at count - visible rows, and the thumb is there too.
    EXPECT_TRUE(scrollTo(t, c.count + 5)) << c.count;
    EXPECT_EQ(t->topRow, c.count - 10) << c.count;
    ASSERT_TRUE(HostScrollGetInfo(BarWindow(t), &info));
    EXPECT_EQ(info.position, c.count - 10) << c.count;
    // The bar's last thumb position has to be the table's last top row for paged and stepped
    // ranges alike: for 99 rows 98 - 10 + 1 = 89, for 100 rows 90 - 1 + 1 = 90.
    EXPECT_EQ(info.maximum - info.page + 1, c.count - 10) << c.count;  // the thumb's last top
    // The table already stands at its end, so the clamped request moves nothing and the answer is
    // false.
    EXPECT_FALSE(scrollTo(t, c.count)) << c.count;
    EXPECT_TRUE(scrollTo(t, -4)) << c.count;
    EXPECT_EQ(t->topRow, 0) << c.count;
  }
}

// With 10 visible rows a page moves by 9, so one row stays in view: 20 becomes 11 or 29. The line,
// page, top and bottom codes work without the position, which is 0 in those cases. A thumb
// position past the end stops at 50 - 10 = 40.
TEST_F(TableTest, ScrollBarMessagesMoveTheRows) {
  ScrollTable* t = MakeTable(kTableIndexRows | kStyleVisible, 10);
  setRowCount(t, 50);
  struct Case {
    uint16_t code;
    int32_t position;
    int32_t top;  // after the message, starting from 20
  };
  const Case cases[] = {{kScrollLineUp, 0, 19},    {kScrollLineDown, 0, 21},  {kScrollPageUp, 0, 11},
                        {kScrollPageDown, 0, 29},  {kScrollThumbPosition, 33, 33}, {kScrollThumbTrack, 7, 7},
                        {kScrollTop, 0, 0},        {kScrollBottom, 0, 40},    {kScrollThumbTrack, 99, 40}};
  for (const Case& c : cases) {
    scrollTo(t, 20);
    // The code sits in the low 16 bits and the position in the high 16; the bar's window goes in
    // the last argument.
    HostPostMessage(t->window, kMsgVScroll, c.code | static_cast<uint32_t>(c.position) << 16,
                    reinterpret_cast<uintptr_t>(BarWindow(t)));
    HostPumpMessages();
    EXPECT_EQ(t->topRow, c.top) << "code " << c.code;
    HostScrollInfo info{};
    // The bar has to show where the rows ended up, not what was asked for: thumb position 99 must
    // read back as 40.
    ASSERT_TRUE(HostScrollGetInfo(BarWindow(t), &info));
    EXPECT_EQ(info.position, c.top) << "code " << c.code;
  }
}

// The table scrolls by the least that brings the row in. A row above the window becomes the top
// row; a row below becomes the last visible one, so row 35 gives top 35 - 10 + 1 = 26. Row -1, the
// value for no row, leaves the top alone.
TEST_F(TableTest, EnsureVisibleScrollsOnlyForRowsOutsideTheWindow) {
  ScrollTable* t = MakeTable(kTableIndexRows | kStyleVisible, 10);
  setRowCount(t, 40);
  struct Case {
    int32_t top, row, expected;
  };
  const Case cases[] = {{10, 10, 10}, {10, 19, 10}, {10, 20, 11}, {10, 35, 26},
                        {10, 9, 9},   {10, 0, 0},   {30, 39, 30}, {0, -1, 0}};
  for (const Case& c : cases) {
    scrollTo(t, c.top);
    ensureVisible(t, c.row);
    EXPECT_EQ(t->topRow, c.expected) << "top " << c.top << " row " << c.row;
  }
}

// Coordinates are logical units, four to a pixel, and the rows start one pixel in from the table's
// edges. Unscrolled, row 1 runs from y 44 to 84; with top row 6, row 8 is the third slot, from y
// 84 to 124.
TEST_F(TableTest, GeometryOfRowsAndHitTests) {
  ScrollTable* t = MakeTable(kTableIndexRows | kStyleVisible, 5);
  const int32_t m = OnePixel();
  setRowCount(t, 3);  // no bar: the rows take the whole width
  EXPECT_EQ(rowsArea(t), (Rect{0, 0, 400, 5 * kRow + 2 * m}));
  EXPECT_EQ(rowRect(t, 1), (Rect{m, m + kRow, 400 - m, m + 2 * kRow}));
  setRowCount(t, 20);
  scrollTo(t, 6);
  const int32_t bar = DeviceToLogical(HostScrollBarWidth());
  EXPECT_EQ(rowsArea(t).right, 400 - bar);
  EXPECT_EQ(rowRect(t, 8), (Rect{m, m + 2 * kRow, 400 - bar - m, m + 3 * kRow}));
  struct Case {
    int32_t x, y, row;
  };
  // A row includes its top edge and excludes its bottom: y 43 is still row 6, y 44 is row 7, and y
  // 204, just past the fifth slot, hits nothing. The same holds for left and right.
  const Case cases[] = {{m, m, 6},       {m - 1, m, -1},          {100, m + kRow - 1, 6}, {100, m + kRow, 7},
                        {100, m - 1, -1}, {100, m + 5 * kRow, -1}, {400 - bar - m, m, -1}};
  for (const Case& c : cases) EXPECT_EQ(rowAt(t, c.x, c.y), c.row) << c.x << "," << c.y;
  // Insertion rows: the nearer gap between rows; valid to one past the last visible row.
  const Case gaps[] = {{0, m, 6},        {0, m + kRow / 2 - 1, 6}, {0, m + kRow / 2, 7},
                       {0, m + 5 * kRow, 11}, {0, m + 6 * kRow, -1}};
  // The answer changes halfway down a row: y 23 gives gap 6 and y 24 gives gap 7. At y 204 it is 6
  // + 5 = 11, the gap below the last visible row.
  for (const Case& c : gaps) EXPECT_EQ(insertionRowAt(t, c.y), c.row) << c.y;
  // Eight rows with five visible allow a top row of at most 3, so the old top row 6 is pulled
  // back. The last gap is then 3 + 5 = 8, the row count itself, which stands for the end of the
  // list.
  setRowCount(t, 8);
  EXPECT_EQ(t->topRow, 3);  // fewer rows: the last ones stay in view
  EXPECT_EQ(insertionRowAt(t, m + 5 * kRow), 8);
}

TEST_F(TableTest, ValuesAndIndexRows) {
  ScrollTable* values = MakeTable(kStyleVisible, 5);
  ASSERT_EQ(reserveRows(values, 20), ERR_NONE);
  // The values differ from the row numbers, so a mix-up of the two would show in the checks below.
  for (uint16_t i = 0; i < 4; ++i) ASSERT_EQ(insertRow(values, i, 100 + i), ERR_NONE);
  ASSERT_EQ(insertRow(values, 1, 7), ERR_NONE);  // 100 7 101 102 103
  removeRow(values, 3);                          // 100 7 101 103
  setRowValue(values, 0, 5);                     // 5 7 101 103
  EXPECT_EQ(values->rowCount, 4);
  const uint32_t expected[] = {5, 7, 101, 103};
  for (uint16_t i = 0; i < 4; ++i) EXPECT_EQ(rowValue(values, i), expected[i]);
  EXPECT_EQ(findRowValue(values, 101), 2);
  EXPECT_EQ(findRowValue(values, 102), -1);

  ScrollTable* index = MakeTable(kTableIndexRows | kStyleVisible, 5, 40, 400, 400, 11);
  setRowCount(index, 9);
  // In an index table a row's value is its number, so the 77 is dropped and only the count grows,
  // from 9 to 10. A search then finds values below the count: 9 is there, 10 is not.
  insertRow(index, 0, 77);
  EXPECT_EQ(index->rowCount, 10);
  EXPECT_EQ(rowValue(index, 6), 6u);
  EXPECT_EQ(findRowValue(index, 9), 9);
  EXPECT_EQ(findRowValue(index, 10), -1);
  EXPECT_EQ(index->values.items, nullptr);  // no array is kept
}

// Each row holds its own number as its value. A refused insert that had already moved the rows up
// would leave 0xFFFD in the last row instead of 0xFFFE, so the last check covers the whole array's
// order.
TEST_F(TableTest, AFullValueArrayRefusesARowAndKeepsItsCount) {
  ScrollTable* t = MakeTable(kStyleVisible, 5);
  ASSERT_EQ(reserveRows(t, 0xFFFF), ERR_NONE);
  for (uint32_t i = 0; i < 0xFFFF; ++i) ASSERT_EQ(insertRow(t, static_cast<uint16_t>(i), i), ERR_NONE);
  EXPECT_EQ(insertRow(t, 3, 7), ERR_NO_MEMORY);
  EXPECT_EQ(t->rowCount, 0xFFFF);
  EXPECT_EQ(rowValue(t, 3), 3u);
  EXPECT_EQ(rowValue(t, 0xFFFE), 0xFFFEu);
}

TEST_F(TableTest, TheScrollBarTakesAnIdTheFormDoesNotUse) {
  ScrollTable* first = MakeTable(kTableIndexRows | kStyleVisible, 5, 40, 40, 400, 10);
  EXPECT_EQ(first->scrollBar->id, 30);
  // 31 is taken by a table of the form: the next table's bar goes elsewhere.
  MakeTable(kTableIndexRows | kStyleVisible, 2, 40, 300, 400, 31);
  ScrollTable* second = MakeTable(kTableIndexRows | kStyleVisible, 5, 40, 500, 400, 11);
  // The new bar shares the owner with the first table (10), its bar (30), the table with id 31 and
  // its own table (11), so its id must differ from all four.
  EXPECT_NE(second->scrollBar->id, 31);
  EXPECT_NE(second->scrollBar->id, 30);
  EXPECT_NE(second->scrollBar->id, 10);
  EXPECT_NE(second->scrollBar->id, 11);
}

// With top row 1 and four visible rows, rows 1 to 4 are painted, which hold 51 to 54. The range
// from 2 to 3 marks 52 and 53; rows 0 and 5 are out of view and must not reach the painter.
TEST_F(TableTest, PaintingCallsThePainterForVisibleRowsWithTheirSelection) {
  ScrollTable* t = MakeTable(kStyleVisible | kTableFramed, 4);
  for (uint16_t i = 0; i < 6; ++i) insertRow(t, i, 50 + i);
  scrollTo(t, 1);
  select(t, 2);
  extendSelection(t, 3);
  setRowPainter(t, RecordRow);
  // Entries from earlier tests are dropped here, so the list holds just what the full repaint
  // below adds: one call for each visible row, from the top down.
  Painted().clear();
  HostInvalidate(t->window, nullptr, false);
  HostPumpMessages();
  ASSERT_EQ(Painted().size(), 4u);
  const PaintedRow expected[] = {{51, false}, {52, true}, {53, true}, {54, false}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Painted()[i].value, expected[i].value);
    EXPECT_EQ(Painted()[i].selected, expected[i].selected);
  }
  // Without a painter nothing is drawn, not even the frame.
  setRowPainter(t, nullptr);
  Painted().clear();
  HostInvalidate(t->window, nullptr, false);
  HostPumpMessages();
  EXPECT_TRUE(Painted().empty());
}

TEST_F(TableTest, PaintingFramesTheRowsAndErasesWhatNoRowCovers) {
  // Five slots of 10 pixels, two rows, and a 2-pixel strip left under the last slot.
  const Rect bounds{40, 40, 440, 40 + 5 * kRow + 2 * OnePixel() + 8};
  Status status = ERR_NONE;
  ScrollTable* t = createScrollTable(owner_, 10, &bounds, kStyleVisible | kTableFramed | kTableIndexRows, 0, u"", &status);
  setRowHeight(t, kRow);
  setRowCount(t, 2);
  setRowPainter(t, [](uint32_t, const Rect& r, bool) {
    setForeColour(MakeColour(0, 200, 0));
    fillRect(r);
  });
  HostPumpMessages();
  // Red ink everywhere first: whatever the paint leaves red was not painted.
  HostSurface* surface = getWindowSurface(t->window);
  HostSurface* previous = setTarget(surface);
  setForeColour(MakeColour(200, 0, 0));
  fillRect({0, 0, 400, 300});
  // The former drawing target comes back before the surface is released; otherwise later drawing
  // would still aim at a released surface.
  setTarget(previous);
  releaseWindowSurface(t->window);
  HostInvalidate(t->window, nullptr, false);
  HostPumpMessages();
  surface = getWindowSurface(t->window);
  const HostColour back = HostGetSystemColour(HostSystemColour::kWindow);
  const HostColour frame = HostGetSystemColour(HostSystemColour::kWindowFrame);
  struct Probe {
    int32_t x, y;
    HostColour colour;
  };
  const Probe probes[] = {
      {0, 0, frame},      {50, 0, frame},    {99, 30, frame},     {0, 53, frame},  // the frame, right and bottom
      {1, 1, 0x00C800},   {98, 20, 0x00C800},                                      // rows 0 and 1
      {1, 21, back},      {50, 50, back},                                          // slots without rows
      {50, 51, back},     {50, 52, back},                                          // under the last slot
  };
  for (const Probe& p : probes)
    EXPECT_EQ(HostGetPixel(surface, p.x, p.y), p.colour) << p.x << "," << p.y;
  releaseWindowSurface(t->window);
}

// The row is selected as soon as the pen comes down, but the event is posted only when the pen
// lifts on that same row. It carries the table's id, 10, and the row.
TEST_F(TableTest, ATapChoosesItsRowAndATapThatLeavesItsRowChoosesNothing) {
  ScrollTable* t = MakeTable(kTableIndexRows | kTableTapSelect | kStyleVisible, 6);
  setRowCount(t, 6);
  Tap(t, 2);
  EXPECT_EQ(OwnerHeard(), (PostedList{{kEvRowChosen, 10, 2}}));
  EXPECT_EQ(selection(t, nullptr), 2);

  struct Case {
    const char* name;
    int32_t downRow;
    std::vector<int32_t> moves;  // rows the pen passes over
    int32_t upRow;
    int32_t chosen;     // -1: nothing posted
    int32_t selected;   // at the end
  };
  // The cases share one table, so each starts with the selection the last one left; the pen coming
  // down replaces it.
  const Case cases[] = {
      {"leaves and is lifted on another row", 1, {4}, 4, -1, -1},
      {"leaves and comes back", 1, {4, 1}, 1, 1, 1},
      {"wanders inside its row", 3, {3}, 3, 3, 3},
  };
  for (const Case& c : cases) {
    OwnerHeard().clear();
    const HostPoint down = RowCentre(t, c.downRow);
    Pen(t, kMsgPenDown, down.x, down.y);
    EXPECT_EQ(selection(t, nullptr), c.downRow) << c.name;
    for (int32_t row : c.moves) {
      const HostPoint p = RowCentre(t, row);
      Pen(t, kMsgPenMove, p.x, p.y);
      // The selection disappears while the pen is over another row and returns with it, so what is
      // shown always matches what lifting the pen would choose.
      EXPECT_EQ(selection(t, nullptr), row == c.downRow ? c.downRow : -1) << c.name;
    }
    const HostPoint up = RowCentre(t, c.upRow);
    Pen(t, kMsgPenUp, up.x, up.y);
    EXPECT_EQ(OwnerHeard(), c.chosen < 0 ? PostedList{} : (PostedList{{kEvRowChosen, 10, c.chosen}})) << c.name;
    EXPECT_EQ(selection(t, nullptr), c.selected) << c.name;
  }
  // A capture left behind would keep sending pen messages to this table's window.
  EXPECT_EQ(HostCapture(), nullptr);
}

TEST_F(TableTest, APreTapHookSeesTapsFirstAndMayKeepThem) {
  ScrollTable* t = MakeTable(kTableIndexRows | kTableTapSelect | kStyleVisible, 6);
  setRowCount(t, 6);
  // Static because the hook below captures nothing and could not reach an ordinary local. It
  // outlives the test, so it is cleared before use.
  static std::vector<std::pair<int32_t, int32_t>> seen;
  seen.clear();
  // Taps in the first 40 units belong to the hook (a breakpoint column).
  setPreTapHook(t, [](ScrollTable*, int32_t x, int32_t row) {
    seen.push_back({x, row});
    return x < 40;
  });
  const Rect r = rowRect(t, 3);
  // The pen lands at x 4 + 4 = 8, below 40, so the hook returns true and the table neither selects
  // nor posts. The later tap on row 4 hits the row's middle, the hook returns false, and the tap
  // goes on as usual.
  Pen(t, kMsgPenDown, LogicalToDevice(r.left + 4), LogicalToDevice(r.top + 4));
  Pen(t, kMsgPenUp, LogicalToDevice(r.left + 4), LogicalToDevice(r.top + 4));
  EXPECT_EQ(selection(t, nullptr), -1);
  EXPECT_TRUE(OwnerHeard().empty());
  Tap(t, 4);
  EXPECT_EQ(selection(t, nullptr), 4);
  EXPECT_EQ(OwnerHeard(), (PostedList{{kEvRowChosen, 10, 4}}));
  // Two taps give two entries: the hook is asked when the pen comes down and not again when it
  // lifts.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (std::pair<int32_t, int32_t>{r.left + 4, 3}));
  EXPECT_EQ(seen[1].second, 4);
}

// ---- the modal run ----

class ModalTest : public TableTest {
 protected:
  // Made without kStyleVisible, so the table stays hidden until runModal shows it. Twelve rows
  // with five visible put the last top row at 7.
  ScrollTable* MakeModal() {
    ScrollTable* t = MakeTable(kTableIndexRows | kTableTapSelect | kTableFramed, 5, 200, 200, 400);
    setRowCount(t, 12);
    setRowPainter(t, RecordRow);
    return t;
  }
};

TEST_F(ModalTest, APickEndsTheRunWithTheRowAndPostsNothing) {
  ScrollTable* t = MakeModal();
  static ScrollTable* table;
  table = t;
  // The hook is called inside runModal when the table is already shown and flagged modal. It must
  // only post: pumping messages here would take the tap away from the run's own loop.
  ScrollTableSetModalHookForTesting([](ScrollTable* shown) {
    EXPECT_EQ(shown, table);
    EXPECT_TRUE(HostIsVisible(shown->window));
    EXPECT_NE(shown->tableFlags & kTableFlagModal, 0);
    // Posted now, handled by the run's loop.
    const HostPoint p = RowCentre(shown, 3);
    HostPostMessage(shown->window, kMsgPenDown, 0, HostPackPoint(p.x, p.y));
    HostPostMessage(shown->window, kMsgPenUp, 0, HostPackPoint(p.x, p.y));
  });
  EXPECT_EQ(runModal(t), 3);
  EXPECT_EQ(selection(t, nullptr), 3);
  EXPECT_FALSE(HostIsVisible(t->window));
  EXPECT_EQ(t->tableFlags & kTableFlagModal, 0);
  // An event posted to the owner during the run could still be waiting; pumping delivers it, so
  // that the empty list proves something.
  HostPumpMessages();
  EXPECT_TRUE(OwnerHeard().empty());
}

TEST_F(ModalTest, ATapOutsideReturnsMinusOneAndKeepsTheSelection) {
  ScrollTable* t = MakeModal();
  select(t, 4);
  // A tap on the owner beside the table: swallowed, the run dismissed.
  HostPostMessage(owner_->window, kMsgPenDown, 0, HostPackPoint(10, 10));
  // Both messages wait in the queue until the run's loop reads them. Pixel 10 is 40 units, while
  // the table starts at 200, so the tap is outside.
  HostPostMessage(owner_->window, kMsgPenUp, 0, HostPackPoint(10, 10));
  EXPECT_EQ(runModal(t), kTableModalDismissed);
  EXPECT_EQ(selection(t, nullptr), 4);
  EXPECT_FALSE(HostIsVisible(t->window));
  HostPumpMessages();
  EXPECT_TRUE(OwnerHeard().empty());
}

TEST_F(ModalTest, KeysPickOrDismissAndQuitEndsTheRun) {
  struct Case {
    const char* name;
    std::vector<uint32_t> keys;
    int32_t result;
  };
  // A page is 4 rows, one fewer than the 5 visible: home gives 0, page down 4, up 3. End selects
  // row 11 and moves the top row to 11 - 5 + 1 = 7.
  const Case cases[] = {
      {"down twice and enter", {kKeyDown, kKeyDown, kKeyReturn}, 1},  // from none: the top row, then 1
      {"end and enter", {kKeyEnd, kKeyReturn}, 11},
      {"page down, up, enter", {kKeyHome, kKeyPageDown, kKeyUp, kKeyReturn}, 3},
      {"escape", {kKeyDown, kKeyEscape}, kTableModalDismissed},
  };
  for (const Case& c : cases) {
    ScrollTable* t = MakeModal();
    for (uint32_t key : c.keys) HostPostMessage(t->window, kMsgKeyDown, key, 0);
    EXPECT_EQ(runModal(t), c.result) << c.name;
    if (c.result == 11) {
      EXPECT_EQ(t->topRow, 7) << c.name;  // the chosen row was brought into view
    }
    // Each case needs a fresh table without a selection, because the first key down then goes to
    // the top row instead of one row further.
    HostDestroyWindow(t->window);
  }
  ScrollTable* t = MakeModal();
  HostPostQuit(4);
  EXPECT_EQ(runModal(t), kTableModalQuit);
  HostMessage m{};
  // The run ends on the quit message but must leave it for the outer loop. Messages ahead of it
  // are passed over undispatched; a paint message also stops the search, and the check below then
  // fails.
  while (HostPeekMessage(&m, true) && m.type != kMsgQuit && m.type != kMsgPaint) {
  }
  EXPECT_EQ(m.type, kMsgQuit);
}

TEST_F(TableTest, KeysMoveTheSelectionAndEnterChoosesIt) {
  ScrollTable* t = MakeTable(kTableIndexRows | kTableTapSelect | kStyleVisible, 5);
  setRowCount(t, 30);
  struct Case {
    uint32_t key;
    int32_t selected, top;
  };
  // The steps build on each other, so their order matters. From row 1 a page down gives 1 + 4 = 5,
  // and the top row moves just far enough to show it, to 5 - 5 + 1 = 1. At either end the keys
  // stay on the last or first row.
  const Case cases[] = {{kKeyDown, 0, 0},     {kKeyDown, 1, 0},   {kKeyPageDown, 5, 1}, {kKeyPageDown, 9, 5},
                        {kKeyEnd, 29, 25},    {kKeyDown, 29, 25}, {kKeyPageUp, 25, 25}, {kKeyUp, 24, 24},
                        {kKeyHome, 0, 0},     {kKeyUp, 0, 0}};
  for (const Case& c : cases) {
    Key(t, c.key);
    EXPECT_EQ(selection(t, nullptr), c.selected) << "key " << c.key;
    EXPECT_EQ(t->topRow, c.top) << "key " << c.key;
  }
  EXPECT_TRUE(OwnerHeard().empty());
  Key(t, kKeyReturn);
  EXPECT_EQ(OwnerHeard(), (PostedList{{kEvRowChosen, 10, 0}}));
}

// Without tap or range selection the same keys move the top row instead. A page is again 4 rows,
// from 1 to 5, and 30 - 5 = 25 is the last top row. Enter has no row to choose and posts nothing.
TEST_F(TableTest, KeysScrollATableThePenCannotSelectIn) {
  ScrollTable* t = MakeTable(kTableIndexRows | kTableFramed | kStyleVisible, 5);
  setRowCount(t, 30);
  struct Case {
    uint32_t key;
    int32_t top;
  };
  const Case cases[] = {{kKeyDown, 1}, {kKeyPageDown, 5}, {kKeyEnd, 25}, {kKeyDown, 25},
                        {kKeyUp, 24},  {kKeyPageUp, 20},  {kKeyHome, 0}, {kKeyUp, 0}};
  for (const Case& c : cases) {
    Key(t, c.key);
    EXPECT_EQ(t->topRow, c.top) << "key " << c.key;
    EXPECT_EQ(selection(t, nullptr), -1) << "key " << c.key;
  }
  Key(t, kKeyReturn);
  EXPECT_TRUE(OwnerHeard().empty());
}

TEST_F(TableTest, TheWheelScrollsThreeRowsANotch) {
  ScrollTable* t = MakeTable(kTableIndexRows | kStyleVisible, 5);
  setRowCount(t, 30);
  struct Case {
    int16_t turn;
    int32_t top;
  };
  // A turn of 120 is one notch, so 60 is one and a half rows: the first moves 6 to 7 and keeps the
  // half, the second adds it and reaches 9. Large turns stop at top row 0 or 25.
  const Case cases[] = {{-120, 3}, {-120, 6}, {-60, 7}, {-60, 9}, {120, 6}, {1200, 0}, {-2400, 25}};
  for (const Case& c : cases) {
    // The cast to 16 bits keeps the sign of a downward turn out of the upper half of the argument:
    // -120 is sent as 0xFF88.
    HostPostMessage(t->window, kMsgWheel, static_cast<uint16_t>(c.turn), HostPackPoint(10, 10));
    HostPumpMessages();
    EXPECT_EQ(t->topRow, c.top) << c.turn;
  }
}

// ---- range selection ----

TEST_F(TableTest, RangeSelectionFollowsThePenAndScrollsEveryTenUnitsBeyondTheRows) {
  ScrollTable* t = MakeTable(kTableIndexRows | kTableRangeSelect | kStyleVisible, 10, 40, 200);
  setRowCount(t, 40);
  scrollTo(t, 10);
  // The table's height in pixels, 408 / 4 = 102, so its last pixel line is 101. The distance below
  // is counted from that line: a pen at 103 is 2 pixels, or 8 units, beyond.
  const int32_t height = LogicalToDevice(10 * kRow + 2 * OnePixel());
  const HostPoint down = RowCentre(t, 12);
  Pen(t, kMsgPenDown, down.x, down.y);
  EXPECT_EQ(OwnerHeard(), (PostedList{{kEvRowChosen, 10, 12}}));
  EXPECT_EQ(HostCapture(), t->window);
  struct Step {
    int32_t row;  // the pen at this row's centre, or at y when -1
    int32_t y;    // device pixels in the table
    int32_t top, anchor, end, accumulated;
  };
  const Step steps[] = {
      {15, 0, 10, 12, 15, 0},
      {-1, -3, 9, 12, 9, 2},          // 12 units above: one row up, 2 kept
      {-1, -2, 9, 12, 9, 10},         // 8 more: exactly 10 is not beyond it
      {-1, -1, 8, 12, 8, 4},          // 4 more: 14, one row up
      {-1, -8, 5, 12, 5, 6},          // 32 more: 36, three rows
      {7, 0, 5, 12, 7, 0},            // back inside: the row under the pen
      {-1, height + 1, 5, 12, 7, 8},  // below the rows: 8 units, not yet
      {-1, height, 6, 12, 15, 2},     // 4 more: 12, one row down to the new last row
  };
  for (const Step& s : steps) {
    // The row's centre is worked out anew at each step, because the steps before it may have
    // scrolled the table.
    const int32_t y = s.row >= 0 ? RowCentre(t, s.row).y : s.y;
    Pen(t, kMsgPenMove, down.x, y);
    int32_t end = 0;
    EXPECT_EQ(t->topRow, s.top) << s.row << " " << s.y;
    EXPECT_EQ(selection(t, &end), s.anchor) << s.row << " " << s.y;
    EXPECT_EQ(end, s.end) << s.row << " " << s.y;
    EXPECT_EQ(t->dragAccumulator, s.accumulated) << s.row << " " << s.y;
  }
  EXPECT_TRUE(isSelected(t, 13));
  EXPECT_FALSE(isSelected(t, 16));
  OwnerHeard().clear();
  // Row 9 lies above the anchor, row 12. The closing event carries the row where the pen was
  // lifted, even when the range runs upwards.
  const HostPoint up = RowCentre(t, 9);
  Pen(t, kMsgPenUp, up.x, up.y);
  EXPECT_EQ(OwnerHeard(), (PostedList{{kEvRangeFinished, 10, 9}}));
  EXPECT_EQ(HostCapture(), nullptr);
}

// ---- resizing ----

TEST_F(TableTest, ResizingSetsTheVisibleRowsAndMovesTheScrollBar) {
  ScrollTable* t = MakeTable(kTableIndexRows | kStyleVisible, 5);
  setRowCount(t, 30);
  // setFrame takes a width and a height, while bounds holds the right and bottom edges: 40 + 600 =
  // 640. The height of 8 x 40 + 8 units gives exactly eight rows.
  t->ops->setFrame(t, 40, 40, 600, 8 * kRow + 2 * OnePixel());
  HostPumpMessages();
  EXPECT_EQ(t->visibleRows, 8);
  EXPECT_EQ(t->bounds, (Rect{40, 40, 640, 40 + 8 * kRow + 2 * OnePixel()}));
  HostRect bar{}, table{};
  HostWindowRect(BarWindow(t), &bar);
  HostWindowRect(t->window, &table);
  EXPECT_EQ(bar.right, table.right);
  EXPECT_EQ(bar.right - bar.left, HostScrollBarWidth());
  EXPECT_EQ(bar.top, table.top);
  EXPECT_EQ(bar.bottom, table.bottom);
  // Fitting to fewer rows shrinks the table to them.
  setRowCountFit(t, 3);
  HostPumpMessages();
  HostWindowRect(t->window, &table);
  EXPECT_EQ(table.bottom - table.top, LogicalToDevice(3 * kRow + 2 * OnePixel()));
  EXPECT_EQ(t->visibleRows, 3);
  EXPECT_FALSE(HostIsVisible(BarWindow(t)));
  setRowCountFit(t, 20);  // more rows never grow it
  HostWindowRect(t->window, &table);
  EXPECT_EQ(table.bottom - table.top, LogicalToDevice(3 * kRow + 2 * OnePixel()));
}

TEST_F(TableTest, TheFactoryMakesTablesByTag) {
  Status status = ERR_NONE;
  const Rect bounds{0, 0, 400, 400};
  // The tag picks the class to create, which is what permits the unchecked casts below. The
  // options word alone has to yield the three table flags, and the row height must be usable
  // without a call to setRowHeight.
  Widget* w = createWidget(owner_, FourCC("SLst"), 12, &bounds, 0x10002300, 0, u"", &status);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(status, ERR_NONE);
  EXPECT_EQ(w->tag, FourCC("SLst"));
  auto* t = static_cast<ScrollTable*>(w);
  EXPECT_EQ(t->tableFlags, kTableFlagIndexRows | kTableFlagTapSelect | kTableFlagFramed);
  EXPECT_GT(t->rowHeight, 0);
  // The extra word holds the rows in its upper hex digit and the columns in its lower one: 0x23 is
  // 2 rows by 3 columns.
  Widget* s = createWidget(owner_, FourCC("Tabl"), 13, &bounds, kStyleVisible, 0x23, u"", &status);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(static_cast<SimpleTable*>(s)->rows, 2);
  EXPECT_EQ(static_cast<SimpleTable*>(s)->columns, 3);
}

}  // namespace
