// The simple table (tag 'Tabl', native class "SimpleTable"): a fixed grid of
// equal cells, each painted by the owner's callback. Rows are bits 4 to 7 and
// columns bits 0 to 3 of the extra word given at creation.
#pragma once

#include <cstdint>

#include "platform/status.h"
#include "ui/widgets/widget.h"

// (row, column, cell, update): the cell in the table's window, logical units.
using CellPainter = void (*)(int32_t row, int32_t column, const Rect& cell, const Rect& update);

struct SimpleTable : NativeWidget {
  int32_t rows;
  int32_t columns;
  CellPainter painter;  // none at creation
};

SimpleTable* createSimpleTable(Widget* parent, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                               const char16_t* caption, Status* status);
void setCellPainter(SimpleTable* table, CellPainter painter);
