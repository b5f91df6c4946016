/*
 * Builds a row of soft keys as a thin container widget around one child keypad, and relabels that
 * keypad's keys whenever another page is shown. Creation finishes by showing the first page. Key
 * events that reach the row go on to its parent, and the row itself runs no operation. User pages
 * live in the row and are read only when a page is shown.
 */
#include "ui/keypad/soft_row.h"

#include <algorithm>
#include <string>

#include "engine/operations.h"
#include "platform/resources.h"

namespace {

uint32_t SoftRowHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  // Soft keys reach the calculator pane the way the main keypad's keys do.
  if (event.type == kEvKeyActivated || event.type == kEvChar || event.type == kEvKeyDown)
    return forwardToParent(w, event, result);
  return 0;
}

const WidgetOps* SoftRowOps() {
  static const WidgetOps ops = [] {
    // Starts from the default widget table, so everything but event handling keeps its standard
    // behaviour.
    WidgetOps o = kWidgetOps;
    o.handleEvent = SoftRowHandleEvent;
    return o;
  }();
  return &ops;
}

}  // namespace

SoftRow* createSoftRow(Widget* parent, uint16_t id, const Rect& bounds, Status* status) {
  if (!ResourceFind(kResKeypad, id)) {
    *status = ERR_RES_NOT_FOUND;
    return nullptr;
  }
  auto* row = static_cast<SoftRow*>(WidgetAlloc(sizeof(SoftRow)));
  if (!row) {
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  // Out of range on purpose: showSoftPage returns early for the current page, so the first call
  // must not match.
  row->page = kSoftPages;
  for (auto& page : row->userPages)
    for (uint16_t& op : page) op = kOpNone;
  *status = initWidget(row, SoftRowOps(), parent, kComponentSoftRow, id, &bounds);
  Keypad* keypad = *status == ERR_NONE ? createKeypad(row, id, bounds, status) : nullptr;
  if (!keypad) {
    // Detached first, so the parent's child list keeps no pointer to the destroyed row.
    if (row->parent) removeChild(row->parent, row);
    row->ops->destroy(row, 1);
    return nullptr;
  }
  showSoftPage(row, kSoftFirstPage);
  return row;
}

void showSoftPage(SoftRow* row, int32_t page) {
  if (page == row->page || page < 0 || page >= kSoftPages) return;
  Keypad* keypad = softRowKeypad(row);
  if (!keypad) return;
  // A keypad with fewer than kSoftKeys keys shows just the start of the page.
  for (uint32_t i = 0; i < kSoftKeys && i < keypadKeyCount(keypad); ++i) {
    // The user pages hold 12 operations each, for pages 6 and 7.
    const uint16_t op = page < kSoftBuiltInPages ? kSoftPageOperations[page][i]
                                                 : row->userPages[page - kSoftBuiltInPages][i];
    const std::u16string label = OperationLabel(op).substr(0, kKeyLabelChars);
    Key* key = keypadKey(keypad, i);
    setKeyOperation(key, kKeyPositionMain, op, label.c_str());
    // A soft key shows one operation; it keeps it whatever the shift state.
    for (int slot = 1; slot < 3; ++slot) {
      key->ops[slot] = op;
      std::copy(key->labels[0], key->labels[0] + kKeyLabelChars + 1, key->labels[slot]);
    }
  }
  row->page = page;
  // The keypad keeps an image of its keys: drop it and repaint its own window.
  dropImage(keypad);
  redraw(keypad, nullptr);
}

Keypad* softRowKeypad(SoftRow* row) {
  return row->childCount ? static_cast<Keypad*>(row->children[0]) : nullptr;
}

void setSoftUserOperation(SoftRow* row, int32_t page, uint32_t key, uint16_t operation) {
  if (page < kSoftBuiltInPages || page >= kSoftPages || key >= kSoftKeys) return;
  // Page 7, key 3 lands in userPages[1][3]. If that page is showing, its keys stay as they are
  // until another page has been shown in between.
  row->userPages[page - kSoftBuiltInPages][key] = operation;
}

Widget* createSoftRowComponent(Widget* pane, uint16_t id, const Rect& bounds, Status* status) {
  return createSoftRow(pane, id, bounds, status);
}
