// Several steps selected at once in the editor's step list: a run of
// neighbouring steps, from the step the selection started at (the anchor) to
// the one it was stretched to. Shift or Ctrl with a click stretches it to the
// clicked step, Shift with the arrow, page and Home/End keys stretches it by
// the key's move; a plain click or key selects one step again.
#pragma once

#include <cstdint>

struct ScrollTable;

struct StepRange {
  int32_t first = -1;  // -1: nothing selected
  int32_t count = 0;
  int32_t last() const { return first + count - 1; }
  bool empty() const { return count <= 0; }
};

// The selected steps in order.
StepRange SelectedSteps(const ScrollTable* steps);
// Selects from anchor to end (end -1 or equal: the anchor alone; anchor -1:
// nothing) and brings the end into view.
void SelectSteps(ScrollTable* steps, int32_t anchor, int32_t end);
// A press of the pen at (x, y), logical units of the table, with the
// modifiers held: true when it stretched the selection (Shift or Ctrl held
// over a row), and the table must not see the press.
bool SelectionClick(ScrollTable* steps, int32_t x, int32_t y, uint32_t modifiers);
// A key with Shift held: true when it stretched the selection.
bool SelectionKey(ScrollTable* steps, uint32_t key, uint32_t modifiers);
