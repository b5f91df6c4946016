// The display's function-set chooser: a tap on the set's name opens a list of
// every function set over the display, the open one selected; picking
// another makes it the open set.
#include <string>

#include "engine/calc_state.h"
#include "host/window.h"
#include "programs/function_set_catalog.h"
#include "programs/program.h"
#include "ui/display/display.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/draw/text.h"
#include "ui/program_list/program_list.h"
#include "ui/tables/scroll_table.h"
#include "ui/widgets/geometry.h"
#include "ui/widgets/modal_loop.h"

namespace {

constexpr uint32_t kChooserOptions = 0x10002300;  // visible, framed, tap selection, index rows
constexpr uint16_t kChooserIdOffset = 100;
constexpr uint8_t kRowFont = 6;

void PaintSetRow(uint32_t row, const Rect& area, bool) {
  const CatalogEntry* e = CatalogEntryAt(static_cast<int32_t>(row));
  // Erased before the entry is checked, so a row without one is left blank instead of showing old
  // pixels.
  eraseRect(area);
  if (!e) return;
  const std::u16string name = ProgramDisplayName(e->name);
  const uint8_t previous = setFont(kRowFont);
  const int32_t x = area.left + OnePixel();
  int32_t width = area.right - x;
  uint32_t count = static_cast<uint32_t>(name.size());
  // Width and count go in by address so that fitText can cut them; drawChars then draws only the
  // characters that fit.
  fitText(name.c_str(), &width, &count);
  drawChars(name.c_str(), count, x, area.top);
  setFont(previous);
}

void ChooseFunctionSet(Display* display, const Rect& area) {
  Widget* parent = display ? display->parent : nullptr;
  // One list at a time: asked for while one is open, that one comes to the front.
  if (!parent || ModalLoopRaise()) return;
  Status status = ERR_NONE;
  ScrollTable* table = createScrollTable(parent, static_cast<uint16_t>(display->id + kChooserIdOffset), &area,
                                         kChooserOptions, 0, u"", &status);
  if (!table) return;
  HostWindow window = table->window;
  if (status || (table->flags & kWidgetFailed)) {
    if (window) {
      HostDestroyWindow(window);
    } else {
      removeChild(parent, table);
      table->ops->destroy(table, 1);
    }
    return;
  }
  const int32_t count = CatalogCount();
  uint16_t folder = CalcGetFunctionSetNumber();
  const int32_t current = CatalogFind(CalcGetFunctionSetName(), &folder);
  setRowPainter(table, PaintSetRow);
  setRowCount(table, static_cast<uint16_t>(count > 0xFFFF ? 0xFFFF : count));
  if (current >= 0) {
    select(table, current);
    ensureVisible(table, current);
  }
  const int32_t picked = runModal(table);
  if (HostIsWindow(window)) HostDestroyWindow(window);
  if (picked >= 0 && picked != current) {
    if (const CatalogEntry* e = CatalogEntryAt(picked)) CalcSetFunctionSet(e->folder, e->name);
    lightElements(display, kElementName);
  }
  redraw(parent, nullptr);
}

}  // namespace

void FunctionSetChooserInstall() { DisplaySetChooser(ChooseFunctionSet); }
