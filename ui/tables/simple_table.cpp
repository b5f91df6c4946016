/*
 * Paints a fixed grid by handing each cell that meets the update area to a callback of the owner.
 * Creation decodes the grid's shape from the extra word and leaves the callback empty, so nothing
 * is drawn until setCellPainter supplies one and asks for a redraw.
 */
#include "ui/tables/simple_table.h"

#include "platform/prefs.h"  // FourCC
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/tables/scroll_table_internal.h"
#include "ui/widgets/widget_factory.h"

namespace {

constexpr uint8_t kCellFont = 6;

void SimplePaint(Widget* w, const Rect& update) {
  auto* t = static_cast<SimpleTable*>(w);
  if (t->rows <= 0 || t->columns <= 0 || !t->painter) return;
  setBackColour(MakeColour(0xFF, 0xFF, 0xFF));
  setTextColour(MakeColour(0, 0, 0));
  const uint8_t previous = setFont(kCellFont);
  Rect bounds;
  t->ops->getBounds(t, &bounds);
  // Division drops the remainder: a width of 100 over 3 columns gives cells of 33, ending at 99,
  // and the last unit belongs to no cell.
  const int32_t width = RectWidth(bounds) / t->columns;
  const int32_t height = RectHeight(bounds) / t->rows;
  for (int32_t i = 0; i < t->columns; ++i) {
    for (int32_t j = 0; j < t->rows; ++j) {
      const Rect cell{i * width, j * height, (i + 1) * width, (j + 1) * height};
      if (RectsIntersect(cell, update)) t->painter(j, i, cell, update);
    }
  }
  setFont(previous);
}

const WidgetOps* SimpleOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = kNativeWidgetOps;
    o.paint = SimplePaint;
    return o;
  }();
  return &ops;
}

Widget* MakeSimpleTable(Widget* parent, uint32_t, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                        const char16_t* caption, Status* status) {
  return createSimpleTable(parent, id, bounds, style, extra, caption, status);
}

}  // namespace

// An extra word of 0x34 gives 3 rows and 4 columns. A table is returned even when initNativeWidget
// reports an error, so the caller must check status as well as the pointer.
SimpleTable* createSimpleTable(Widget* parent, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                               const char16_t* caption, Status* status) {
  auto* t = static_cast<SimpleTable*>(WidgetAlloc(sizeof(SimpleTable)));
  if (!t) {
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  t->rows = static_cast<int32_t>(extra >> 4 & 0xF);
  t->columns = static_cast<int32_t>(extra & 0xF);
  t->painter = nullptr;
  *status = initNativeWidget(t, SimpleOps(), parent, FourCC("Tabl"), id, bounds, style, extra, caption);
  return t;
}

void setCellPainter(SimpleTable* t, CellPainter painter) {
  t->painter = painter;
  redraw(t, nullptr);
}

void SimpleTableInstall() { WidgetSetFactory(FourCC("Tabl"), MakeSimpleTable); }
