/*
 * Implements a scrolling table whose rows each carry a 32-bit value and are drawn by a painter the
 * owner supplies, with selection by pen or keys, a scroll bar, drag and drop between tables, and
 * use as a modal popup. Events enter through TableHandleEvent; pen strokes are tracked in one
 * record shared by all tables, while drag events sent by a source table end in TargetEvent. Layout
 * follows from topRow, visibleRows and the client size, so painting and hit tests use the same row
 * rectangles. Code that changes the row count, the visible count or the top row must then call
 * UpdateScrollBar. Nothing is painted until a painter is set.
 */
#include "ui/tables/scroll_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/controls.h"
#include "host/message_loop.h"
#include "platform/prefs.h"  // FourCC
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/tables/image_map.h"
#include "ui/tables/scroll_table_internal.h"
#include "ui/widgets/modal_loop.h"
#include "ui/widgets/pen_tracker.h"
#include "ui/widgets/widget_factory.h"
#include "ui/widgets/window_handlers.h"

namespace {

constexpr uint8_t kRowFont = 6;
constexpr uint8_t kGreyPattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// System colours and bar width, held once for all tables rather than copied into each.
struct SharedLook {
  bool read = false;
  ColourValue back = 0, text = 0, selectedBack = 0, selectedText = 0, frame = 0;
  int32_t barWidth = 0;  // logical units
};

// The first call asks the host and fills the record; later calls return the stored values, so a
// system colour changed while the program runs does not show up here.
SharedLook& Look() {
  static SharedLook look;
  if (!look.read) {
    auto colour = [](HostSystemColour which) {
      const HostColour c = HostGetSystemColour(which);
      // Bits 16-23 become the first component, 8-15 the second and 0-7 the third: 0x112233 is
      // passed on as 0x11, 0x22, 0x33.
      return MakeColour(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c));
    };
    look.back = colour(HostSystemColour::kWindow);
    look.text = colour(HostSystemColour::kWindowText);
    look.selectedBack = colour(HostSystemColour::kHighlight);
    look.selectedText = colour(HostSystemColour::kHighlightText);
    look.frame = colour(HostSystemColour::kWindowFrame);
    // The host reports device pixels, while the layout below works in logical units.
    look.barWidth = DeviceToLogical(HostScrollBarWidth());
    look.read = true;
  }
  return look;
}

// The one pen interaction in progress: a tap, a range selection or a drag.
enum class Stroke { kNone, kTap, kRange, kDrag };
// Assigning a fresh Interaction ends a stroke. The row and target must be copied out first if they
// are still needed.
struct Interaction {
  Stroke stroke = Stroke::kNone;
  ScrollTable* table = nullptr;   // the table the stroke began on (the drag source)
  int32_t row = -1;               // the tapped row
  ScrollTable* target = nullptr;  // the drop target under the pen
  // The window that owns the running auto-scroll timer, or null when none runs. It can differ from
  // the target's window, so StopTimer relies on this field to kill the right timer.
  HostWindow timerWindow = nullptr;
};

// A single instance, so the source and the target of a drag see the same target and timer.
Interaction& Pen() {
  static Interaction i;
  return i;
}

// Run once by runModal, when its message loop is set up but no message has been fetched yet.
void (*g_modalHook)(ScrollTable*) = nullptr;

// If the host cannot give a client rectangle, the stored bounds stand in.
int32_t ClientHeight(const ScrollTable* t) {
  HostRect r;
  if (!HostClientRect(t->window, &r)) return RectHeight(t->bounds);
  return DeviceToLogical(r.bottom - r.top);
}

int32_t ClientWidth(const ScrollTable* t) {
  HostRect r;
  if (!HostClientRect(t->window, &r)) return RectWidth(t->bounds);
  return DeviceToLogical(r.right - r.left);
}

// One past the last row on screen: with 10 rows, topRow 7 and 5 visible it gives 10, not 12.
int32_t LastVisibleEnd(const ScrollTable* t) { return std::min<int32_t>(t->rowCount, t->topRow + t->visibleRows); }

// Counts whole rows after taking one pixel off the top and the bottom: with a one-unit pixel,
// height 102 and rows of 20 give 100 / 20 = 5. The clamp covers a window too small for its margins
// and the 16-bit field.
void ComputeVisibleRows(ScrollTable* t, int32_t height) {
  const int32_t rows = t->rowHeight > 0 ? (height - 2 * OnePixel()) / t->rowHeight : 0;
  t->visibleRows = static_cast<uint16_t>(std::clamp(rows, 0, 0xFFFF));
}

// fontHeight measures the current font, so the row font is set for the measurement and the
// caller's font is put back.
void MeasureRowHeight(ScrollTable* t) {
  const uint8_t previous = setFont(kRowFont);
  t->rowHeight = fontHeight();
  setFont(previous);
  if (t->rowHeight <= 0) t->rowHeight = 12 * OnePixel();  // no platform font: a plausible line
}

// Takes an inclusive range in either order, since a selection dragged upwards ends above its
// anchor, and cuts it to the rows on screen. With topRow 10 and 5 visible, rows 3 to 12 repaint as
// 10 to 12.
void RepaintRows(ScrollTable* t, int32_t from, int32_t to) {
  if (from > to) std::swap(from, to);
  from = std::max<int32_t>(from, t->topRow);
  to = std::min<int32_t>(to, t->topRow + t->visibleRows - 1);
  if (from > to) return;
  const Rect a = rowRect(t, from), b = rowRect(t, to);
  const Rect r{a.left, a.top, b.right, b.bottom};
  redraw(t, &r);
}

// Selection changes call this both before and after the fields are altered, so rows losing the
// highlight repaint as well as those gaining it.
void RepaintSelection(ScrollTable* t) {
  if (t->anchor < 0) return;
  RepaintRows(t, t->anchor, t->rangeEnd < 0 ? t->anchor : t->rangeEnd);
}

// The strip lies along the top of the given row. For topRow + visibleRows it falls just below the
// last visible row, which marks an insertion after it.
Rect MarkRect(const ScrollTable* t, int32_t row) {
  const Rect r = rowRect(t, row);
  return {r.left, r.top, r.right, r.top + 2 * OnePixel()};
}

// A row of -1 takes the mark away. Both the old strip and the new one are repainted, and an
// unchanged mark costs no repaint while the pen moves within one gap.
void SetMark(ScrollTable* t, int32_t row) {
  if (t->insertionMark == row) return;
  // Only the bar's strip: the rows under it repaint within the update area.
  auto repaint = [t](int32_t mark) {
    if (mark < 0) return;
    const Rect bar = MarkRect(t, mark);
    redraw(t, &bar);
  };
  repaint(t->insertionMark);
  t->insertionMark = static_cast<int16_t>(row);
  repaint(row);
}

// Brings the bar into line with rowCount, visibleRows and topRow. It returns at once while the bar
// does not exist yet, so it can run during creation.
void UpdateScrollBar(ScrollTable* t) {
  if (!t->scrollBar) return;
  auto* bar = static_cast<NativeWidget*>(t->scrollBar);
  const bool wasShown = HostIsVisible(bar->window);
  const int32_t count = t->rowCount, visible = t->visibleRows;
  if (count <= visible) {
    setFlag(bar, kWidgetVisible, false);
    HostShowWindow(bar->window, false);
  } else {
    HostScrollInfo info{};
    info.minimum = 0;
    info.position = t->topRow;
    // With 10 visible rows, 99 rows take the first form (89 < 90): maximum 98, page 10. With 100
    // rows (90 is not below 90) the second applies: maximum 90, which is the highest topRow, and
    // page 1.
    if (count - visible < 9 * visible) {
      info.maximum = count - 1;  // paged: the thumb shows the visible share
      info.page = visible;
    } else {
      info.maximum = count - visible;  // too many rows for a useful thumb: one step per top row
      info.page = 1;
    }
    HostScrollSetInfo(bar->window, info);
    setFlag(bar, kWidgetVisible, true);
    HostShowWindow(bar->window, true);
  }
  // The rows area changes width with the bar.
  if (wasShown != HostIsVisible(bar->window)) redraw(t, nullptr);
}

// Sets the bar against the right edge over the full client height, whether or not it is shown at
// the moment.
void PlaceScrollBar(ScrollTable* t) {
  if (!t->scrollBar) return;
  const int32_t w = Look().barWidth;
  t->scrollBar->ops->setFrame(t->scrollBar, ClientWidth(t) - w, 0, w, ClientHeight(t));
}

// Searches the widget and its whole subtree, depth first.
bool IdUsed(Widget* w, uint16_t id) {
  if (w->id == id) return true;
  for (uint16_t i = 0; i < w->childCount; ++i)
    if (IdUsed(w->children[i], id)) return true;
  return false;
}

// The scroll bar takes the table's id + 20 unless the form already uses it.
uint16_t ScrollBarId(ScrollTable* t) {
  // Ids are compared across the whole tree from its root, not just among the table's siblings.
  Widget* root = t;
  while (root->parent) root = root->parent;
  // Table 100 asks for 120 and, if 120 and 121 are taken, gets 122. The 16-bit id wraps past 65535
  // to 0, which is skipped, and the try count ends the search even if no id is free.
  uint16_t id = static_cast<uint16_t>(t->id + 20);
  for (uint32_t tries = 0; tries < 0x10000 && (id == 0 || IdUsed(root, id)); ++tries) ++id;
  return id;
}

// ---- painting ----

void UseNormalColours() {
  // The normal set of colours for a row; the selected row's colours replace it just for the time
  // its painter runs.
  const SharedLook& look = Look();
  setBackColour(look.back);
  setTextColour(look.text);
  setForeColour(look.text);
}

// Draws the frame, the rows, the strip left under them and last the insertion mark. Rows outside
// the update area are skipped, so a caller that changes a row must invalidate its rectangle.
void TablePaint(Widget* w, const Rect& update) {
  auto* t = static_cast<ScrollTable*>(w);
  if (!(t->flags & kWidgetVisible) || !t->painter) return;
  const SharedLook& look = Look();
  const int32_t m = OnePixel();
  const Rect area = rowsArea(t);
  const uint8_t previousFont = setFont(kRowFont);
  if (t->tableFlags & kTableFlagFramed) {
    setForeColour(look.frame);
    frameRect({area.left, area.top, area.right - m, area.bottom - m});
  }
  UseNormalColours();
  for (int32_t i = 0; i < t->visibleRows; ++i) {
    const int32_t row = t->topRow + i;
    const Rect r = rowRect(t, row);
    if (!RectsIntersect(r, update)) continue;
    // Slots past the last row are erased, which removes the text of rows that have gone.
    if (row >= t->rowCount) {
      eraseRect(r);
      continue;
    }
    const bool selected = isSelected(t, row);
    if (selected) {
      setBackColour(look.selectedBack);
      setTextColour(look.selectedText);
      setForeColour(look.selectedText);
    }
    // A row's text never spills onto its neighbours or the frame.
    clipTo(r);
    t->painter(rowValue(t, static_cast<uint16_t>(row)), r, selected);
    clearClip();
    // Resets the colours after each row, so neither the highlight nor a colour set by the painter
    // carries over to the next one.
    UseNormalColours();
  }
  // Whole-number row heights can leave a remainder. With a one-unit pixel, client height 103 and 5
  // rows, each row is 101 / 5 = 20 high and the rows end at 101, so the strip from 101 to 102 is
  // erased here.
  const int32_t below = m + t->visibleRows * drawnRowHeight(t);
  const Rect rest{m, below, area.right - m, area.bottom - m};
  if (rest.top < rest.bottom && RectsIntersect(rest, update)) eraseRect(rest);
  // The upper bound is inclusive because a mark at topRow + visibleRows stands for the gap below
  // the last visible row. It is drawn after the rows so they do not cover it.
  if (t->insertionMark >= t->topRow && t->insertionMark <= t->topRow + t->visibleRows) {
    const Rect bar = MarkRect(t, t->insertionMark);
    if (RectsIntersect(bar, update)) {
      setPattern(kGreyPattern);
      fillPattern(bar);
    }
  }
  setFont(previousFont);
}

// ---- pen strokes ----

void TapPen(const WidgetEvent& event, Widget* w, const Rect&, bool inside) {
  auto* t = static_cast<ScrollTable*>(w);
  const int32_t row = Pen().row;
  // Until the pen is lifted the highlight follows it: on the row it is selected, off the row the
  // selection is cleared.
  if (event.type != kEvPenUp) {
    select(t, inside ? row : -1);
    return;
  }
  // The row was copied above because this wipes the record.
  Pen() = Interaction{};
  if (!inside) return;
  // A modal table posts the row to its own window, where the loop in runModal picks it up as the
  // result; otherwise the parent is told.
  if (t->tableFlags & kTableFlagModal)
    HostPostMessage(t->window, kEvPopupEnd, static_cast<uint32_t>(row), 0);
  else
    postToParent(t, kEvRowChosen, t->id, static_cast<uintptr_t>(row));
}

// Inside the rows the range end follows the pen. Above or below them the table scrolls, and the
// distance outside adds up from move to move, so a pen farther away scrolls faster.
void RangeMove(ScrollTable* t, int32_t x, int32_t y) {
  const Rect area = rowsArea(t);
  auto lastVisible = [t] { return LastVisibleEnd(t) - 1; };
  if (y >= area.top && y < area.bottom) {
    t->dragAccumulator = 0;
    // x is pulled into the rows so that a pen drifting sideways, even over the scroll bar, still
    // finds its row.
    int32_t row = rowAt(t, std::clamp(x, area.left + OnePixel(), area.right - OnePixel() - 1), y);
    // rowAt fails on the margin pixels and on empty slots. The top margin counts as the top row,
    // anything else as the last visible row, which is -1 in an empty table and then extends
    // nothing.
    if (row < 0) row = y < area.top + OnePixel() ? t->topRow : lastVisible();
    if (row >= 0) extendSelection(t, row);
    return;
  }
  // Distances are measured from the pen's pixel edge nearer the rows, so a
  // pixel just above and one just below count alike.
  const bool above = y < area.top;
  // With a one-unit pixel and an area from 0 to 100, y = -3 and y = 102 both add 3.
  int32_t accumulated = t->dragAccumulator + (above ? area.top - y : y + OnePixel() - area.bottom);
  // Each full step scrolls one row and extends the range to the row at that edge; what is left
  // over is kept for the next move.
  while (accumulated > kTableRangeScrollStep) {
    accumulated -= kTableRangeScrollStep;
    scrollBy(t, above ? -1 : 1);
    const int32_t row = above ? t->topRow : lastVisible();
    if (row >= 0) extendSelection(t, row);
  }
  t->dragAccumulator = static_cast<int16_t>(accumulated);
}

// Calls the target's handler directly instead of posting, so the target has finished before this
// returns. Its result is dropped, and the event word carries the source's id.
void SendToTarget(ScrollTable* source, ScrollTable* target, uint16_t type, uintptr_t position) {
  const WidgetEvent e{target->window, type, source->id, position};
  uintptr_t result = 0;
  target->ops->handleEvent(target, e, &result);
}

// The pen (device pixels in the source's window) in another window's client
// space, in logical units.
void PointIn(HostWindow from, HostPoint device, HostWindow to, int32_t* x, int32_t* y) {
  // Two windows have no common origin of their own, so the point goes by way of screen
  // coordinates.
  HostClientToScreen(from, &device);
  HostScreenToClient(to, &device);
  *x = DeviceToLogical(device.x);
  *y = DeviceToLogical(device.y);
}

// Looks just among the widgets under the source's parent, so a table elsewhere is not found.
// Returns null where a drop is not possible.
ScrollTable* TargetUnder(ScrollTable* source, HostPoint device) {
  Widget* parent = source->parent;
  if (!parent) return nullptr;
  HostWindow parentWindow = parent->ops->nativeWindow(parent);
  int32_t x, y;
  PointIn(source->window, device, parentWindow, &x, &y);
  // When the parent has its own window, the point is relative to that window; adding the parent's
  // origin brings it back to the space its bounds are given in.
  if (parent->flags & kWidgetHasWindow) {
    x += parent->bounds.left;
    y += parent->bounds.top;
  }
  Widget* hit = hitTest(parent, x, y);
  while (hit && !IsScrollTable(hit)) hit = hit->parent;
  // The climb above turns a hit on a child of a table, such as its scroll bar, into the table
  // itself.
  auto* candidate = static_cast<ScrollTable*>(hit);
  if (!candidate || !(candidate->tableFlags & kTableFlagDropTarget)) return nullptr;
  if (candidate == source && source->anchor >= 0) {
    // Close to its own place a row is not moved.
    const int32_t ly = DeviceToLogical(device.y);
    const Rect r = rowRect(source, source->anchor);
    // For rows 20 high and the dragged row at 40 to 60, a pen from y = 30 up to but not including
    // 70 has no target.
    const int32_t half = drawnRowHeight(source) / 2;
    if (ly >= r.top - half && ly < r.bottom + half) return nullptr;
  }
  return candidate;
}

// The position is packed in the target's own client coordinates, which is what TargetEvent
// unpacks.
uintptr_t TargetPosition(ScrollTable* source, HostPoint device, ScrollTable* target) {
  int32_t x, y;
  PointIn(source->window, device, target->window, &x, &y);
  return PackDragPosition(x, y);
}

// Keeps the order a target depends on: the old target is told the drag left before the new one is
// told it entered, and moves go just to a target that has already been entered.
void DragMove(ScrollTable* t, HostPoint device) {
  Interaction& pen = Pen();
  ScrollTable* candidate = TargetUnder(t, device);
  if (candidate != pen.target) {
    if (pen.target) SendToTarget(t, pen.target, kEvDragLeft, 0);
    pen.target = candidate;
    if (candidate) SendToTarget(t, candidate, kEvDragEntered, TargetPosition(t, device, candidate));
  } else if (candidate) {
    SendToTarget(t, candidate, kEvDragMoved, TargetPosition(t, device, candidate));
  }
}

// Can be called at any time; with no timer running it does nothing.
void StopTimer() {
  Interaction& pen = Pen();
  if (pen.timerWindow) HostKillTimer(pen.timerWindow, kTableAutoScrollTimer);
  pen.timerWindow = nullptr;
}

// Ends the stroke before sending anything: the target is copied, then the timer, the record and
// the capture are given up, so a handler that starts something new does not meet the old drag.
void DragUp(ScrollTable* t, HostPoint device, int32_t x, int32_t y) {
  ScrollTable* target = Pen().target;
  StopTimer();
  Pen() = Interaction{};
  HostReleaseCapture();
  if (target) {
    int32_t tx, ty;
    PointIn(t->window, device, target->window, &tx, &ty);
    // The pen may be lifted away from where the last move was seen, so the point is checked
    // against the target's client area again. Outside it the drop turns into a leave and the
    // parent hears that the drag ended.
    if (tx >= 0 && ty >= 0 && tx < ClientWidth(target) && ty < ClientHeight(target)) {
      SendToTarget(t, target, kEvDropped, PackDragPosition(tx, ty));
    } else {
      SendToTarget(t, target, kEvDragLeft, 0);
      postToParent(t, kEvDragEnded, t->id, 0);
    }
    return;
  }
  const int32_t row = rowAt(t, x, y);
  // Lifted over the selected row with no target, the drag counts as a plain tap. PenDown has
  // already posted kEvRowChosen once, so the parent gets it again here.
  if (row >= 0 && row == t->anchor)
    postToParent(t, kEvRowChosen, t->id, static_cast<uintptr_t>(row));
  else
    postToParent(t, kEvDragEnded, t->id, 0);
}

// The flags are tested in the order drag source, range, tap, and the first one set decides the
// stroke. A table with none of them takes the focus and no more.
void PenDown(ScrollTable* t, const WidgetEvent& event, int32_t x, int32_t y) {
  HostSetFocus(t->window);
  const int32_t row = rowAt(t, x, y);
  if (row < 0) return;
  // A hook that returns true has taken the tap: no stroke starts and the selection stays as it
  // was.
  if (t->preTap && t->preTap(t, x, row)) return;
  Interaction& pen = Pen();
  if (t->tableFlags & kTableFlagDragSource) {
    pen = Interaction{Stroke::kDrag, t, row, nullptr, nullptr};
    HostSetCapture(t->window);
    selectAndNotify(t, row);
    postToParent(t, kEvDragStarted, t->id, static_cast<uintptr_t>(row));
  } else if (t->tableFlags & kTableFlagRangeSelect) {
    pen = Interaction{Stroke::kRange, t, row, nullptr, nullptr};
    t->dragAccumulator = 0;
    HostSetCapture(t->window);
    selectAndNotify(t, row);
  } else if (t->tableFlags & kTableFlagTapSelect) {
    pen = Interaction{Stroke::kTap, t, row, nullptr, nullptr};
    // Unlike the other two strokes, a tap sets no capture here and leaves following the pen to
    // trackPen, which calls TapPen back.
    trackPen(event, rowRect(t, row), t, TapPen);
  }
}

void HandlePen(ScrollTable* t, const WidgetEvent& event) {
  int32_t x, y;
  if (!eventPenPosition(event, &x, &y)) return;
  if (event.type == kEvPenDown) {
    PenDown(t, event, x, y);
    return;
  }
  Interaction& pen = Pen();
  // Moves and lifts count just for the table where the pen went down.
  if (pen.table != t) return;
  const HostPoint device = HostUnpackPoint(event.lparam);
  switch (pen.stroke) {
    case Stroke::kTap:
      trackPen(event, rowRect(t, pen.row), t, TapPen);
      // Lifted outside the row, the tracker calls nobody: the tap ends here.
      if (event.type == kEvPenUp) pen = Interaction{};
      break;
    case Stroke::kRange:
      if (event.type == kEvPenMove) {
        RangeMove(t, x, y);
      } else {
        // The record is cleared before the parent is told. The event carries the row under the
        // pen, or -1 if it was lifted off the rows; the range itself is read through selection.
        pen = Interaction{};
        HostReleaseCapture();
        postToParent(t, kEvRangeFinished, t->id, static_cast<uintptr_t>(rowAt(t, x, y)));
      }
      break;
    case Stroke::kDrag:
      if (event.type == kEvPenMove)
        DragMove(t, device);
      else
        DragUp(t, device, x, y);
      break;
    case Stroke::kNone:
      break;
  }
}

// ---- the drop target's side ----

void StartTimer(ScrollTable* t) {
  Interaction& pen = Pen();
  // The window holding the capture (the drag source) owns the timer and
  // hands each tick to the table under the pen.
  HostWindow owner = HostCapture() ? HostCapture() : t->window;
  // A timer already running for this owner is left alone, so repeated pen moves do not restart its
  // interval.
  if (pen.timerWindow == owner) return;
  StopTimer();
  if (HostSetTimer(owner, kTableAutoScrollTimer, kTableAutoScrollMs)) pen.timerWindow = owner;
}

// Scrolls one row per tick while the mark rests on an edge, and moves the mark along so the next
// tick goes on. With topRow 4, 5 visible and the mark at 9, a tick gives topRow 5 and mark 10.
// Once scrollTo reports no movement, nothing changes.
void AutoScrollTick(ScrollTable* t) {
  if (t->scrollRow < 0 || t->scrollRow != t->insertionMark) return;
  if (t->scrollRow == t->topRow) {
    if (!scrollTo(t, t->topRow - 1)) return;
    t->scrollRow = static_cast<int16_t>(t->topRow);
    SetMark(t, t->topRow);
  } else if (t->scrollRow == t->topRow + t->visibleRows) {
    if (!scrollTo(t, t->topRow + 1)) return;
    const int32_t row = std::min<int32_t>(t->topRow + t->visibleRows, t->rowCount);
    t->scrollRow = static_cast<int16_t>(row);
    SetMark(t, row);
  }
}

// Handles what a source table sends through SendToTarget. A scrollRow of -1 means that
// auto-scrolling is off.
uint32_t TargetEvent(ScrollTable* t, const WidgetEvent& event) {
  int32_t x, y;
  UnpackDragPosition(event.lparam, &x, &y);
  switch (event.type) {
    case kEvDragEntered:
      StopTimer();
      t->scrollRow = -1;
      SetMark(t, insertionRowAt(t, y));
      return 1;
    case kEvDragMoved: {
      const int32_t row = insertionRowAt(t, y);
      const bool edge = row >= 0 && (row == t->topRow || row == t->topRow + t->visibleRows);
      // The first move onto an edge just sets the mark; a further move that finds it already there
      // starts the timer. A pen that merely crosses the edge therefore does not scroll.
      if (edge && row == t->insertionMark) {
        t->scrollRow = static_cast<int16_t>(row);
        StartTimer(t);
      } else {
        t->scrollRow = -1;
        StopTimer();
      }
      SetMark(t, row);
      return 1;
    }
    case kEvDropped: {
      StopTimer();
      t->scrollRow = -1;
      SetMark(t, -1);
      // The row is worked out from the drop point itself, not from the last mark, and a point that
      // fits no gap posts nothing.
      const int32_t row = insertionRowAt(t, y);
      if (row >= 0) postToParent(t, kEvDroppedBefore, t->id, static_cast<uintptr_t>(row));
      return 1;
    }
    case kEvDragLeft:
      StopTimer();
      t->scrollRow = -1;
      SetMark(t, -1);
      return 1;
    case kEvAutoScrollTick:
      AutoScrollTick(t);
      return 1;
    default:
      return 0;
  }
}

// ---- keys, wheel, scroll bar, size ----

// A table the pen cannot select in (a list of values to look at) is
// scrolled by the keys instead.
bool ScrollByKey(ScrollTable* t, uint32_t key) {
  switch (key) {
    case kKeyUp: scrollBy(t, -1); return true;
    case kKeyDown: scrollBy(t, 1); return true;
    case kKeyPageUp: scrollPage(t, -1); return true;
    case kKeyPageDown: scrollPage(t, 1); return true;
    case kKeyHome: scrollTo(t, 0); return true;
    case kKeyEnd: scrollTo(t, t->rowCount - t->visibleRows); return true;
    default: return false;
  }
}

// Returns whether the key was used. In a table without selecting flags the movement keys scroll,
// while Return and Escape still reach the switch below.
bool HandleKey(ScrollTable* t, uint32_t key) {
  constexpr uint16_t kSelecting = kTableFlagTapSelect | kTableFlagRangeSelect | kTableFlagDragSource | kTableFlagModal;
  if (!(t->tableFlags & kSelecting) && ScrollByKey(t, key)) return true;
  const int32_t last = t->rowCount - 1;
  // One row fewer than the page, so a row of the old page stays in view; at least 1 for very small
  // tables.
  const int32_t page = std::max(1, t->visibleRows - 1);
  const int32_t at = t->anchor;
  int32_t row = -2;
  switch (key) {
    // With nothing selected, the arrow and page keys start at the top row on screen.
    case kKeyUp: row = at < 0 ? t->topRow : at - 1; break;
    case kKeyDown: row = at < 0 ? t->topRow : at + 1; break;
    case kKeyPageUp: row = at < 0 ? t->topRow : at - page; break;
    case kKeyPageDown: row = at < 0 ? t->topRow : at + page; break;
    case kKeyHome: row = 0; break;
    case kKeyEnd: row = last; break;
    case kKeyReturn:
      if (t->tableFlags & kTableFlagModal) {
        if (at >= 0) HostPostMessage(t->window, kEvPopupEnd, static_cast<uint32_t>(at), 0);
      } else if (at >= 0) {
        postToParent(t, kEvRowChosen, t->id, static_cast<uintptr_t>(at));
      }
      return true;
    case kKeyEscape:
      // Outside a popup Escape is reported as unused.
      if (!(t->tableFlags & kTableFlagModal)) return false;
      HostPostMessage(t->window, kEvPopupEnd, static_cast<uint32_t>(kTableModalDismissed), 0);
      return true;
    default:
      return false;
  }
  // An empty table swallows the key. It must return here, because clamp needs its upper bound not
  // to be below 0.
  if (last < 0) return true;
  row = std::clamp(row, 0, last);
  // Moving by keys selects without telling the parent; kEvRowChosen follows with Return.
  select(t, row);
  ensureVisible(t, row);
  return true;
}

void HandleWheel(ScrollTable* t, uint32_t word) {
  // Three rows a notch, as desktop lists scroll.
  constexpr int32_t kPerRow = 40;
  const int32_t turn = t->wheelRest + static_cast<int16_t>(word & 0xFFFF);
  // The remainder waits for the next event, so small turns add up: two turns of 100 scroll 2 rows
  // with 20 left over, then 3 rows with 0 left. A positive turn scrolls towards the top.
  t->wheelRest = static_cast<int16_t>(turn % kPerRow);
  if (const int32_t rows = turn / kPerRow) scrollBy(t, -rows);
}

void HandleScroll(ScrollTable* t, uint32_t word) {
  const uint16_t code = static_cast<uint16_t>(word & 0xFFFF);
  const int32_t position = static_cast<int16_t>(word >> 16);
  switch (code) {
    case kScrollLineUp: scrollBy(t, -1); break;
    case kScrollLineDown: scrollBy(t, 1); break;
    case kScrollPageUp: scrollPage(t, -1); break;
    case kScrollPageDown: scrollPage(t, 1); break;
    case kScrollThumbPosition:
    case kScrollThumbTrack:
      if (position != t->topRow) scrollTo(t, position);
      break;
    case kScrollTop: scrollTo(t, 0); break;
    case kScrollBottom: scrollTo(t, t->rowCount - t->visibleRows); break;
    default: break;
  }
  // The bar moved its thumb itself; put it where the rows are.
  UpdateScrollBar(t);
}

// The high half of lparam is the new client height in device pixels. The order matters: the
// visible count needs a row height, and the bar's range needs the visible count.
void HandleSize(ScrollTable* t, uintptr_t lparam) {
  // Kept current for hit tests, which read the bounds field.
  t->ops->getBounds(t, &t->bounds);
  // Covers a size event that comes before createScrollTable has measured the font.
  if (t->rowHeight <= 0) MeasureRowHeight(t);
  ComputeVisibleRows(t, DeviceToLogical(static_cast<int32_t>(lparam >> 16 & 0xFFFF)));
  PlaceScrollBar(t);
  UpdateScrollBar(t);
  redraw(t, nullptr);
}

uint32_t TableHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  auto* t = static_cast<ScrollTable*>(w);
  switch (event.type) {
    case kEvPenDown:
    case kEvPenMove:
    case kEvPenUp:
      HandlePen(t, event);
      return 1;
    case kMsgTimer:
      if (event.word != kTableAutoScrollTimer) return 0;
      // Ticks arrive at the source, whose window holds the capture, and are passed to the table
      // under the pen, since that is the one to scroll.
      if (Pen().stroke == Stroke::kDrag && Pen().table == t && Pen().target) {
        SendToTarget(t, Pen().target, kEvAutoScrollTick, 0);
      } else if (!(Pen().stroke == Stroke::kDrag && Pen().table == t)) {
        // A tick left over from a drag that has ended.
        HostKillTimer(t->window, kTableAutoScrollTimer);
        if (Pen().timerWindow == t->window) Pen().timerWindow = nullptr;
      }
      return 1;
    case kEvScroll:
      HandleScroll(t, event.word);
      return 1;
    case kMsgSize:
      HandleSize(t, event.lparam);
      return 0;
    case kEvKeyDown:
      return HandleKey(t, event.word) ? 1 : 0;
    case kMsgWheel:
      HandleWheel(t, event.word);
      return 1;
    // Asks the dialog code for all keys, so that arrows, Return and Escape reach HandleKey.
    case kMsgGetDialogCode:
      *result = kDialogWantsAllKeys;
      return 1;
    default:
      return TargetEvent(t, event);
  }
}

// The shared pen record may point at this table, so those references go before the memory does.
void TableDestroy(Widget* w, uint32_t deleteSelf) {
  auto* t = static_cast<ScrollTable*>(w);
  Interaction& pen = Pen();
  if (pen.timerWindow == t->window) StopTimer();
  if (pen.table == t || pen.target == t) {
    if (pen.table == t) {
      StopTimer();
      // A tap took no capture in PenDown, so there is none to give back.
      if (pen.stroke != Stroke::kTap) HostReleaseCapture();
      pen = Interaction{};
    } else {
      // If just the target goes away, the drag itself continues and can find another target.
      pen.target = nullptr;
    }
  }
  std::free(t->values.items);
  t->values = {};
  t->scrollBar = nullptr;
  kNativeWidgetOps.destroy(w, deleteSelf);
}

// Copies the native widget's operations once and replaces three of them; the rest keep their
// native behaviour.
const WidgetOps* TableOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = kNativeWidgetOps;
    o.destroy = TableDestroy;
    o.paint = TablePaint;
    o.handleEvent = TableHandleEvent;
    return o;
  }();
  return &ops;
}

Widget* MakeScrollTable(Widget* parent, uint32_t, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                        const char16_t* caption, Status* status) {
  return createScrollTable(parent, id, bounds, style, extra, caption, status);
}

// Makes room for at least the needed number of values, doubling from 8: capacity 8 with 9 needed
// becomes 16, and 40000 stops at 65535, the most the 16-bit fields hold. If realloc fails the old
// array is still valid and stays in place.
Status Grow(ScrollTable* t, uint32_t needed) {
  if (needed <= t->values.capacity) return ERR_NONE;
  if (needed > 0xFFFF) return ERR_NO_MEMORY;
  uint32_t capacity = std::max<uint32_t>(t->values.capacity ? t->values.capacity * 2u : 8u, needed);
  capacity = std::min<uint32_t>(capacity, 0xFFFF);
  auto* items = static_cast<uint32_t*>(std::realloc(t->values.items, capacity * sizeof(uint32_t)));
  if (!items) return ERR_NO_MEMORY;
  t->values.items = items;
  t->values.capacity = static_cast<uint16_t>(capacity);
  return ERR_NONE;
}

// In such a table a row's value is its own index and the values array is not used.
bool IndexRows(const ScrollTable* t) { return (t->tableFlags & kTableFlagIndexRows) != 0; }

}  // namespace

// By tag: an owner may give a table a class of its own derived from this one.
bool IsScrollTable(const Widget* w) { return w && w->tag == FourCC("SLst") && (w->flags & kWidgetHasWindow); }

// Returns null just when the allocation fails. After later failures it returns the table with an
// error in status, so a non-null result alone does not mean success.
ScrollTable* createScrollTable(Widget* parent, uint16_t id, const Rect* bounds, uint32_t options, uint32_t extra,
                               const char16_t* caption, Status* status) {
  auto* t = static_cast<ScrollTable*>(WidgetAlloc(sizeof(ScrollTable)));
  if (!t) {
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  // Row 0 is a valid row, so "none" has to be -1. It is set before initNativeWidget so that an
  // event arriving while the window is being created finds no selection or mark.
  t->anchor = t->rangeEnd = t->insertionMark = t->scrollRow = -1;
  *status = initNativeWidget(t, TableOps(), parent, FourCC("SLst"), id, bounds, options, extra, caption);
  if (*status) return t;
  Look();
  MeasureRowHeight(t);
  ComputeVisibleRows(t, ClientHeight(t));
  t->rowCount = 0;
  t->topRow = 0;
  t->anchor = t->rangeEnd = t->insertionMark = t->scrollRow = -1;
  uint16_t flags = 0;
  // The caller's options are translated to internal flags one by one. The modal flag is not among
  // them; runModal sets and clears it.
  if (options & kTableIndexRows) flags |= kTableFlagIndexRows;
  if (options & kTableTapSelect) flags |= kTableFlagTapSelect;
  if (options & kTableRangeSelect) flags |= kTableFlagRangeSelect;
  if (options & kTableDragSource) flags |= kTableFlagDragSource;
  if (options & kTableDropTarget) flags |= kTableFlagDropTarget;
  if (options & kTableFramed) flags |= kTableFlagFramed;
  t->tableFlags = flags;
  const int32_t width = Look().barWidth;
  const Rect bar{ClientWidth(t) - width, 0, ClientWidth(t), ClientHeight(t)};
  Status made = ERR_NONE;
  NativeWidget* scrollBar = newNativeWidget(t, FourCC("VScl"), ScrollBarId(t), &bar, 0, 0, u"", &made);
  if (made || !scrollBar) {
    t->flags |= kWidgetFailed;
    *status = made ? made : ERR_NO_MEMORY;
    return t;
  }
  // The bar starts hidden, and UpdateScrollBar shows it once there are more rows than fit.
  setFlag(scrollBar, kWidgetVisible, false);
  t->scrollBar = scrollBar;
  UpdateScrollBar(t);
  return t;
}

// Changes the count alone and leaves the stored values as they are; rows without a value read as
// 0. Going from 5 to 8 rows repaints rows 5 to 7. A selection end beyond the new count is dropped.
void setRowCount(ScrollTable* t, uint16_t n) {
  const uint16_t old = t->rowCount;
  if (n != old) RepaintRows(t, std::min(old, n), std::max(old, n) - 1);
  t->rowCount = n;
  if (t->anchor >= n) t->anchor = -1;
  if (t->rangeEnd >= n) t->rangeEnd = -1;
  // Shrinking must not leave the table scrolled past its end: with 10 visible and topRow 10, a cut
  // from 20 to 15 rows moves topRow to 5.
  const int32_t maxTop = std::max(0, n - t->visibleRows);
  if (t->topRow > maxTop) {
    t->topRow = static_cast<uint16_t>(maxTop);
    redraw(t, nullptr);
  }
  UpdateScrollBar(t);
}

// Lowers the table's height to fit the rows but does not raise it when they need more.
void setRowCountFit(ScrollTable* t, uint16_t n) {
  setRowCount(t, n);
  const int32_t wanted = n * t->rowHeight + 2 * OnePixel();
  if (wanted < ClientHeight(t)) {
    Rect b;
    t->ops->getBounds(t, &b);
    t->ops->setFrame(t, b.left, b.top, RectWidth(b), wanted);
  }
}

Status insertRow(ScrollTable* t, uint16_t position, uint32_t value) {
  if (t->rowCount == 0xFFFF) return ERR_NO_MEMORY;
  if (!IndexRows(t)) {
    // Done before anything is altered, so a failed allocation leaves the table as it was.
    if (Status s = Grow(t, t->values.count + 1u)) return s;
    // A position past the end appends: with 3 values, position 9 becomes 3.
    position = std::min(position, t->values.count);
    std::memmove(t->values.items + position + 1, t->values.items + position,
                 (t->values.count - position) * sizeof(uint32_t));
    t->values.items[position] = value;
    ++t->values.count;
  }
  // Rows from the insertion point down all shift, including the slot the last row moves into.
  RepaintRows(t, position, t->rowCount);
  setRowCount(t, static_cast<uint16_t>(t->rowCount + 1));
  return ERR_NONE;
}

void removeRow(ScrollTable* t, uint16_t position) {
  if (position >= t->rowCount) return;
  // setRowCount can raise the count beyond the stored values; removing such a row just lowers the
  // count.
  if (!IndexRows(t) && position < t->values.count) {
    std::memmove(t->values.items + position, t->values.items + position + 1,
                 (t->values.count - position - 1) * sizeof(uint32_t));
    --t->values.count;
  }
  // Runs while the old count still holds, so the last slot, about to become empty, is included.
  RepaintRows(t, position, t->rowCount - 1);
  setRowCount(t, static_cast<uint16_t>(t->rowCount - 1));
}

void setRowValue(ScrollTable* t, uint16_t row, uint32_t value) {
  if (IndexRows(t) || row >= t->values.count) return;
  t->values.items[row] = value;
  RepaintRows(t, row, row);
}

// Used by the painter loop, so a row that has no value yet is drawn with 0 instead of reading past
// the array.
uint32_t rowValue(const ScrollTable* t, uint16_t row) {
  if (IndexRows(t)) return row;
  return row < t->values.count ? t->values.items[row] : 0;
}

int32_t findRowValue(const ScrollTable* t, uint32_t value) {
  if (IndexRows(t)) return value < t->rowCount ? static_cast<int32_t>(value) : -1;
  // Returns the first match. Both limits are needed, because the number of values and the row
  // count can differ.
  for (uint16_t i = 0; i < t->values.count && i < t->rowCount; ++i)
    if (t->values.items[i] == value) return i;
  return -1;
}

// Makes room ahead of a series of insertRow calls; the row count does not change.
Status reserveRows(ScrollTable* t, uint16_t n) { return IndexRows(t) ? ERR_NONE : Grow(t, n); }

void setRowPainter(ScrollTable* t, RowPainter painter) {
  t->painter = painter;
  redraw(t, nullptr);
}

void setRowHeight(ScrollTable* t, int32_t height) {
  if (height <= 0) return;
  t->rowHeight = height;
  ComputeVisibleRows(t, ClientHeight(t));
  UpdateScrollBar(t);
  redraw(t, nullptr);
}

// Overrides the computed count until the next size event or setRowHeight computes it again. The
// rows stretch to match: client height 102 with a one-unit pixel and n = 4 draws rows 25 high.
void setVisibleRows(ScrollTable* t, uint16_t n) {
  t->visibleRows = n;
  UpdateScrollBar(t);
  redraw(t, nullptr);
}

void setPreTapHook(ScrollTable* t, PreTapHook hook) { t->preTap = hook; }

// Replaces any range with a single row; a negative row clears the selection. The parent is not
// told.
void select(ScrollTable* t, int32_t row) {
  RepaintSelection(t);
  t->anchor = static_cast<int16_t>(row < 0 ? -1 : row);
  t->rangeEnd = -1;
  RepaintSelection(t);
}

void selectAndNotify(ScrollTable* t, int32_t row) {
  select(t, row);
  postToParent(t, kEvRowChosen, t->id, static_cast<uintptr_t>(row));
}

// The anchor stays put and just the other end moves, on either side of it. Without an anchor this
// starts a new selection.
void extendSelection(ScrollTable* t, int32_t row) {
  if (t->anchor < 0) {
    select(t, row);
    return;
  }
  RepaintSelection(t);
  t->rangeEnd = static_cast<int16_t>(row);
  RepaintSelection(t);
}

// Returns -1 for no selection. The range end is -1 for a single row and may be smaller than the
// anchor, so callers must order the two themselves.
int32_t selection(const ScrollTable* t, int32_t* rangeEnd) {
  if (rangeEnd) *rangeEnd = t->rangeEnd;
  return t->anchor;
}

bool isSelected(const ScrollTable* t, int32_t row) {
  if (t->anchor < 0 || row < 0) return false;
  if (t->rangeEnd < 0) return row == t->anchor;
  return row >= std::min(t->anchor, t->rangeEnd) && row <= std::max(t->anchor, t->rangeEnd);
}

// Limits the top row so the last page stays full: with 30 rows and 10 visible, 25 becomes 20. The
// result says whether the rows moved, which AutoScrollTick uses to stop at the ends.
bool scrollTo(ScrollTable* t, int32_t top) {
  const int32_t count = t->rowCount, visible = t->visibleRows;
  const int32_t wanted = (top < 0 || count <= visible) ? 0 : std::min(top, count - visible);
  if (wanted == t->topRow) return false;
  t->topRow = static_cast<uint16_t>(wanted);
  UpdateScrollBar(t);
  const Rect area = rowsArea(t);
  redraw(t, &area);
  return true;
}

void scrollBy(ScrollTable* t, int32_t n) { scrollTo(t, t->topRow + n); }

void scrollPage(ScrollTable* t, int32_t n) { scrollTo(t, t->topRow + n * (t->visibleRows - 1)); }

// Scrolls as little as possible: a row above becomes the top one, a row below becomes the last
// visible one. With 10 visible from row 0, row 14 gives topRow 5.
void ensureVisible(ScrollTable* t, int32_t row) {
  if (row < 0) return;
  if (row < t->topRow)
    scrollTo(t, row);
  else if (row >= t->topRow + t->visibleRows)
    scrollTo(t, row + 1 - t->visibleRows);
}

Rect rowsArea(const ScrollTable* t) {
  Rect r{0, 0, ClientWidth(t), ClientHeight(t)};
  // Goes by the row counts, not the bar window's state, so the layout is right even before the bar
  // has been shown or hidden.
  if (scrollBarShown(t)) r.right -= Look().barWidth;
  return r;
}

// Spreads spare height over the rows: rows of 20 in a client height of 110 with a one-unit pixel
// leave 5 visible, each drawn 108 / 5 = 21 high. The result is at least 1 because rowAt and
// insertionRowAt divide by it.
int32_t drawnRowHeight(const ScrollTable* t) {
  if (t->visibleRows == 0) return std::max(1, t->rowHeight);
  return std::max(1, (ClientHeight(t) - 2 * OnePixel()) / t->visibleRows);
}

// Works for rows off screen too, giving positions above or below the client area, so callers limit
// the range where that matters.
Rect rowRect(const ScrollTable* t, int32_t row) {
  const int32_t m = OnePixel(), h = drawnRowHeight(t);
  const Rect area = rowsArea(t);
  const int32_t top = m + (row - t->topRow) * h;
  return {m, top, area.right - m, top + h};
}

bool scrollBarShown(const ScrollTable* t) { return t->rowCount > t->visibleRows; }

// Returns -1 on the margins and on empty slots. With rows 20 high, a one-unit pixel and topRow 3,
// y = 45 gives slot 44 / 20 = 2 and so row 5.
int32_t rowAt(const ScrollTable* t, int32_t x, int32_t y) {
  const int32_t m = OnePixel(), h = drawnRowHeight(t);
  const Rect area = rowsArea(t);
  if (x < m || x >= area.right - m || y < m) return -1;
  const int32_t slot = (y - m) / h;
  if (slot >= t->visibleRows) return -1;
  const int32_t row = t->topRow + slot;
  return row < t->rowCount ? row : -1;
}

// Finds the gap nearest the pen by adding half a row first. With rows 20 high, a one-unit pixel
// and topRow 0, y = 10 gives 19 / 20 = 0, before row 0, and y = 11 gives 20 / 20 = 1, after it.
int32_t insertionRowAt(const ScrollTable* t, int32_t y) {
  const int32_t h = drawnRowHeight(t);
  const int32_t offset = y - OnePixel() + h / 2;
  // Floor division: a pen above the rows is above the top row.
  const int32_t slot = offset >= 0 ? offset / h : -((-offset + h - 1) / h);
  const int32_t row = slot + t->topRow;
  // A row equal to rowCount is allowed and means after the last row.
  if (row < 0 || row > t->rowCount || row > t->topRow + t->visibleRows) return -1;
  return row;
}

// Runs its own message loop until a row is chosen or the popup is dismissed, and returns the row,
// kTableModalDismissed or kTableModalQuit. TapPen and HandleKey deliver the choice by posting
// kEvPopupEnd to this window.
int32_t runModal(ScrollTable* t) {
  HostWindow window = t->window;
  t->tableFlags |= kTableFlagModal;
  HostBringToFront(window);
  t->ops->show(t);
  HostUpdateWindow(window);
  if (t->scrollBar) HostUpdateWindow(static_cast<NativeWidget*>(t->scrollBar)->window);
  HostWindow previousFocus = HostSetFocus(window);
  // A command chosen from the bar (or a shortcut) while the list is open
  // closes it first: carried out here, it could close the form the list and
  // its caller are drawn over.
  ModalLoop loop(window, ModalLoop::Kind::kPopup);
  if (g_modalHook) g_modalHook(t);
  int32_t result = kTableModalDismissed;
  HostMessage m{};
  for (;;) {
    if (!HostGetMessage(&m)) {
      // This loop has used up the quit message, so it is posted again with the same code for the
      // loop outside.
      HostPostQuit(static_cast<int32_t>(m.word));
      result = kTableModalQuit;
      break;
    }
    // Taken here and not dispatched; the window check leaves another table's result alone.
    if (m.type == kEvPopupEnd && m.window == window) {
      result = static_cast<int32_t>(m.word);
      break;
    }
    if (loop.screen(m) == ModalLoop::Verdict::kEnd) break;
    if (m.type == kMsgPenDown) {
      HostRect area;
      HostPoint at = HostUnpackPoint(m.lparam);
      // The message may belong to any window, so the point is compared in screen coordinates. If
      // either conversion fails, the tap counts as outside.
      if (!HostClientToScreen(m.window, &at) || !HostWindowRect(window, &area) || at.x < area.left ||
          at.x >= area.right || at.y < area.top || at.y >= area.bottom)
        break;  // a tap outside: dismissed, and the tap goes nowhere
    }
    HostProcessMessage(m);
    // Once the window is gone the table may be too, so this returns without touching t again.
    if (!HostIsWindow(window)) return kTableModalDismissed;  // closed under the loop
  }
  t->tableFlags &= static_cast<uint16_t>(~kTableFlagModal);
  t->ops->hide(t, 1);
  // The focus goes back just if the window that had it still exists.
  if (previousFocus && HostIsWindow(previousFocus)) HostSetFocus(previousFocus);
  return result;
}

void ScrollTableSetModalHookForTesting(void (*hook)(ScrollTable*)) { g_modalHook = hook; }

// Has to run before a form asks for a table by its tag, since this registers the factory for it.
void TablesInstall() {
  WidgetSetFactory(FourCC("SLst"), MakeScrollTable);
  SimpleTableInstall();
  XeqListInstall();
  // Any form the application builds may hold a list view with columns.
  ListColumnInstall();
}
