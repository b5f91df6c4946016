/*
 * Reads and stretches the run of selected rows. The table itself holds the anchor and the end, so
 * nothing is remembered here. A click or key picks only the new end and goes through SelectSteps,
 * which cuts both ends to the last row there is.
 */
#include "ui/editor/editor_selection.h"

#include <algorithm>

#include "host/message_loop.h"
#include "ui/tables/scroll_table.h"

StepRange SelectedSteps(const ScrollTable* t) {
  int32_t end = -1;
  const int32_t anchor = t ? selection(t, &end) : -1;
  if (anchor < 0) return {};
  if (end < 0) return {anchor, 1};
  // The end may lie above the anchor: anchor 5 stretched up to 2 gives first 2, count 4.
  return {std::min(anchor, end), std::abs(end - anchor) + 1};
}

void SelectSteps(ScrollTable* t, int32_t anchor, int32_t end) {
  if (!t) return;
  const int32_t last = t->rowCount - 1;
  if (anchor < 0 || last < 0) {
    select(t, -1);
    return;
  }
  anchor = std::min(anchor, last);
  select(t, anchor);
  if (end >= 0 && std::min(end, last) != anchor) extendSelection(t, std::min(end, last));
  ensureVisible(t, end >= 0 ? std::min(end, last) : anchor);
}

bool SelectionClick(ScrollTable* t, int32_t x, int32_t y, uint32_t modifiers) {
  if (!t || !(modifiers & (kModShift | kModControl))) return false;
  const int32_t row = rowAt(t, x, y);
  if (row < 0) return false;
  int32_t end = -1;
  const int32_t anchor = selection(t, &end);
  SelectSteps(t, anchor < 0 ? row : anchor, row);
  return true;
}

bool SelectionKey(ScrollTable* t, uint32_t key, uint32_t modifiers) {
  if (!t || (modifiers & (kModShift | kModControl | kModAlt)) != kModShift || t->rowCount == 0) return false;
  int32_t end = -1;
  const int32_t anchor = selection(t, &end);
  // With nothing selected this is -1: Down gives 0, and Up gives -2, clamped to 0 below.
  const int32_t at = end >= 0 ? end : anchor;
  // One row short of a page keeps a row in common; at least 1, or a one-row view would not move.
  const int32_t page = std::max(1, t->visibleRows - 1);
  int32_t to;
  switch (key) {
    case kKeyUp: to = at - 1; break;
    case kKeyDown: to = at + 1; break;
    case kKeyPageUp: to = at - page; break;
    case kKeyPageDown: to = at + page; break;
    case kKeyHome: to = 0; break;
    case kKeyEnd: to = t->rowCount - 1; break;
    default: return false;
  }
  to = std::clamp(to, 0, t->rowCount - 1);
  SelectSteps(t, anchor < 0 ? to : anchor, to);
  return true;
}
