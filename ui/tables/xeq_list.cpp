// The XEQ list: the keypad's pop-up of operations, a scroll table run modally
// over the keypad. Installed into the keypad by TablesInstall.
#include <string>

#include "engine/operations.h"
#include "host/window.h"
#include "ui/draw/draw.h"
#include "ui/draw/text.h"
#include "ui/keypad/keypad.h"
#include "ui/tables/scroll_table.h"
#include "ui/tables/scroll_table_internal.h"
#include "ui/widgets/modal_loop.h"

namespace {

constexpr uint32_t kXeqListOptions = 0x10002300;  // visible, framed, tap selection, index rows
constexpr uint16_t kXeqListIdOffset = 100;

void PaintXeqRow(uint32_t value, const Rect& row, bool) {
  if (value >= kXeqCount) return;
  const std::u16string keyword = OperationKeyword(kXeqOperations[value]);
  // The keyword from one pixel in, at the row's top; the rest of the row in
  // the row's background.
  eraseRect(row);
  const int32_t x = row.left + OnePixel();
  int32_t width = row.right - x;
  uint32_t count = static_cast<uint32_t>(keyword.size());
  fitText(keyword.c_str(), &width, &count);
  drawChars(keyword.c_str(), count, x, row.top);
}

int32_t ChooseFromXeqList(Keypad* keypad, const Rect& area) {
  // Asked for again while it (or anything modal) is open: that one comes to
  // the front instead of a second list over it.
  if (ModalLoopRaise()) return kOpNone;
  Status status = ERR_NONE;
  ScrollTable* table = createScrollTable(keypad, static_cast<uint16_t>(keypad->id + kXeqListIdOffset), &area,
                                         kXeqListOptions, 0, u"", &status);
  if (!table) return -1;
  HostWindow window = table->window;
  if (status || (table->flags & kWidgetFailed)) {
    if (window) {
      HostDestroyWindow(window);
    } else {
      removeChild(keypad, table);
      table->ops->destroy(table, 1);
    }
    return -1;
  }
  setRowPainter(table, PaintXeqRow);
  setRowCount(table, static_cast<uint16_t>(kXeqCount));
  const int32_t picked = runModal(table);
  // The window's handler takes the table out of the keypad and frees it.
  if (HostIsWindow(window)) HostDestroyWindow(window);
  redraw(keypad, nullptr);
  return picked >= 0 && picked < static_cast<int32_t>(kXeqCount) ? kXeqOperations[picked] : kOpNone;
}

}  // namespace

void XeqListInstall() { KeypadSetXeqChooser(ChooseFromXeqList); }
