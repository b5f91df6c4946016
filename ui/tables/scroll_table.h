// The scroll table (tag 'SLst', native class "ScrollTable"): a one-column list
// of owner-painted rows with a vertical scroll bar, tap or range selection,
// drag and drop between tables and a modal run in which the user picks one
// row. Geometry is in logical units of the table's own window.
//
// Events posted to the parent's window (word = table id, long = row unless
// stated): 1089 row chosen, 1090 range selection finished, 1091 drag started,
// 1092 dropped before row (posted by the target), 1093 drag ended without a
// drop (long 0). During a drag the source calls the target's handleEvent with
// 1094 entered, 1095 moved, 1096 dropped, 1097 left (long 0) and 1098
// auto-scroll tick (long 0); word = the source's id, long = the position
// relative to the target packed by PackDragPosition. 1060 (word = row) ends a
// modal run.
#pragma once

#include <cstdint>

#include "platform/status.h"
#include "ui/widgets/widget.h"

// Option bits (the style given at creation).
constexpr uint32_t kTableIndexRows = 0x100;     // a row's value is its index
constexpr uint32_t kTableTapSelect = 0x200;
constexpr uint32_t kTableRangeSelect = 0x400;
constexpr uint32_t kTableDragSource = 0x800;
constexpr uint32_t kTableDropTarget = 0x1000;
constexpr uint32_t kTableFramed = 0x2000;

// Flag bits of ScrollTable::tableFlags.
constexpr uint16_t kTableFlagDropTarget = 0x200;
constexpr uint16_t kTableFlagDragSource = 0x400;
constexpr uint16_t kTableFlagModal = 0x800;
constexpr uint16_t kTableFlagIndexRows = 0x1000;
constexpr uint16_t kTableFlagTapSelect = 0x2000;
constexpr uint16_t kTableFlagRangeSelect = 0x4000;
constexpr uint16_t kTableFlagFramed = 0x8000;

// The auto-scroll timer of a drag: on the source's window, every 50 ms.
constexpr uint32_t kTableAutoScrollTimer = 1000;
constexpr uint32_t kTableAutoScrollMs = 50;
// Distance (logical units) the pen must travel past the rows, in total, for
// each row a range selection scrolls.
constexpr int32_t kTableRangeScrollStep = 10;
constexpr int32_t kTableModalDismissed = -1;
constexpr int32_t kTableModalQuit = -2;

struct ScrollTable;

// Draws one row; the row's colours are already set (selected or normal).
using RowPainter = void (*)(uint32_t value, const Rect& row, bool selected);
// Called on a pen-down on a row before any selection (x in the table's
// window, logical units); returning true consumes the tap.
using PreTapHook = bool (*)(ScrollTable* table, int32_t x, int32_t row);

struct ScrollTableRows {
  uint16_t count;
  uint16_t capacity;
  uint32_t* items;
};

struct ScrollTable : NativeWidget {
  ScrollTableRows values;  // unused with index rows
  RowPainter painter;
  int32_t rowHeight;       // as measured; rows are drawn at drawnRowHeight
  uint16_t rowCount;
  uint16_t visibleRows;
  uint16_t topRow;
  int16_t anchor;          // -1 for none
  int16_t rangeEnd;        // -1 for a single selection
  int16_t insertionMark;   // -1 for none
  int16_t scrollRow;       // -1 for none
  int16_t dragAccumulator;
  uint16_t tableFlags;
  Widget* scrollBar;       // the 'VScl' child
  PreTapHook preTap;
  int16_t wheelRest;       // part of a wheel notch not yet scrolled
};

ScrollTable* createScrollTable(Widget* parent, uint16_t id, const Rect* bounds, uint32_t options, uint32_t extra,
                               const char16_t* caption, Status* status);

void setRowCount(ScrollTable* table, uint16_t n);
void setRowCountFit(ScrollTable* table, uint16_t n);
Status insertRow(ScrollTable* table, uint16_t position, uint32_t value);
void removeRow(ScrollTable* table, uint16_t position);
void setRowValue(ScrollTable* table, uint16_t row, uint32_t value);
uint32_t rowValue(const ScrollTable* table, uint16_t row);
int32_t findRowValue(const ScrollTable* table, uint32_t value);
Status reserveRows(ScrollTable* table, uint16_t n);

void setRowPainter(ScrollTable* table, RowPainter painter);
void setRowHeight(ScrollTable* table, int32_t height);
void setVisibleRows(ScrollTable* table, uint16_t n);
void setPreTapHook(ScrollTable* table, PreTapHook hook);

void select(ScrollTable* table, int32_t row);
void selectAndNotify(ScrollTable* table, int32_t row);
void extendSelection(ScrollTable* table, int32_t row);
int32_t selection(const ScrollTable* table, int32_t* rangeEnd);
bool isSelected(const ScrollTable* table, int32_t row);

bool scrollTo(ScrollTable* table, int32_t top);
void scrollBy(ScrollTable* table, int32_t n);
void scrollPage(ScrollTable* table, int32_t n);
void ensureVisible(ScrollTable* table, int32_t row);

int32_t rowAt(const ScrollTable* table, int32_t x, int32_t y);
int32_t insertionRowAt(const ScrollTable* table, int32_t y);

int32_t runModal(ScrollTable* table);

// Geometry: the rows area (the client area less the scroll bar when shown),
// the height rows are drawn at, and the rectangle of a visible row.
Rect rowsArea(const ScrollTable* table);
int32_t drawnRowHeight(const ScrollTable* table);
Rect rowRect(const ScrollTable* table, int32_t row);
bool scrollBarShown(const ScrollTable* table);

// Drag positions: x in the high 16 bits, y in the low 16 bits, signed,
// logical units relative to the receiving table.
constexpr uintptr_t PackDragPosition(int32_t x, int32_t y) {
  return static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16 | static_cast<uint16_t>(y);
}
constexpr void UnpackDragPosition(uintptr_t packed, int32_t* x, int32_t* y) {
  *x = static_cast<int16_t>(packed >> 16 & 0xFFFF);
  *y = static_cast<int16_t>(packed & 0xFFFF);
}

// Runs when a modal run has shown its table, before the loop (tests).
void ScrollTableSetModalHookForTesting(void (*hook)(ScrollTable* table));

// Plugs 'SLst' and 'Tabl' into the widget factory and the XEQ list into the
// keypad.
void TablesInstall();
