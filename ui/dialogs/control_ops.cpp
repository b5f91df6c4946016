/*
 * Lets forms and dialogs work their native controls by dialog window and control id instead of by
 * control window. The id-based calls look the control up through CtlGet on each use, so nothing is
 * cached here and a control that has gone is simply not found. Radio groups are the exception:
 * they are gathered by walking the dialog's children in order, and both radio calls rely on that
 * walk. The scroll bar pair belongs together, since reading undoes the page arithmetic that
 * setting applied.
 */
#include "ui/dialogs/control_ops.h"

#include <string>
#include <vector>

#include "host/controls.h"
#include "host/message_loop.h"

namespace {

// The controls of a group, first one first.
std::vector<HostWindow> RadioGroup(HostWindow dialog, uint16_t firstId) {
  // The callback captures nothing, so all the walk's state travels through the context pointer.
  struct Walk {
    uint16_t firstId = 0;
    bool inGroup = false;
    bool done = false;
    std::vector<HostWindow> members;
  } walk;
  walk.firstId = firstId;
  HostForEachChild(
      dialog,
      [](HostWindow child, void* context) {
        auto* w = static_cast<Walk*>(context);
        if (w->done) return;
        if (!w->inGroup) {
          // Children ahead of firstId are passed over. The first control itself is not tested for
          // kStyleGroup, so it may carry that style without ending its own group.
          if (HostControlId(child) != w->firstId) return;
          w->inGroup = true;
        } else if (HostStyle(child) & kStyleGroup) {
          // The callback has no way to stop the walk, so done makes it ignore the remaining
          // children.
          w->done = true;
          return;
        }
        w->members.push_back(child);
      },
      &walk);
  // Empty when no child has the id firstId.
  return walk.members;
}

}  // namespace

HostWindow CtlGet(HostWindow dialog, uint16_t id) { return HostChildById(dialog, id); }

bool CtlSetText(HostWindow dialog, uint16_t id, const char16_t* text) {
  HostWindow control = CtlGet(dialog, id);
  return control && HostSetText(control, text ? text : u"");
}

uint32_t CtlGetText(HostWindow dialog, uint16_t id, char16_t* buffer, uint32_t capacity) {
  HostWindow control = CtlGet(dialog, id);
  if (!buffer || capacity == 0) return 0;
  // Terminated before the control is tested, so a missing control still leaves an empty string in
  // the buffer.
  buffer[0] = 0;
  if (!control) return 0;
  const size_t length = HostGetText(control, buffer, capacity);
  // A reported length that does not fit is cut to what the buffer can hold: with capacity 4, a
  // length of 10 gives 3.
  return static_cast<uint32_t>(length < capacity ? length : capacity - 1);
}

uint32_t CtlTextLength(HostWindow dialog, uint16_t id) {
  HostWindow control = CtlGet(dialog, id);
  // The null buffer with capacity 0 asks for the length alone.
  return control ? static_cast<uint32_t>(HostGetText(control, nullptr, 0)) : 0;
}

// Takes over the handle: it is freed even when it cannot be locked or the control is missing, so
// the caller must not use it afterwards.
void CtlSetTextFromHandle(HostWindow dialog, uint16_t id, Handle text) {
  std::u16string value;
  if (text) {
    if (const auto* units = static_cast<const char16_t*>(HandleLock(text))) {
      // The size is in bytes, so 8 bytes allow at most 4 units; the bound matters when the text
      // has no terminator.
      const uint32_t count = HandleSize(text) / 2;
      for (uint32_t i = 0; i < count && units[i]; ++i) value.push_back(units[i]);
      HandleUnlock(text);
    }
    HandleFree(text);
  }
  CtlSetText(dialog, id, value.c_str());
}

void CtlShow(HostWindow dialog, uint16_t id) {
  if (HostWindow control = CtlGet(dialog, id)) HostShowWindow(control, true);
}

void CtlHide(HostWindow dialog, uint16_t id) {
  if (HostWindow control = CtlGet(dialog, id)) HostShowWindow(control, false);
}

bool CtlBounds(HostWindow dialog, uint16_t id, HostRect* bounds) {
  HostWindow control = CtlGet(dialog, id);
  HostRect r;
  if (!control || !bounds || !HostWindowRect(control, &r)) return false;
  HostPoint origin{r.left, r.top};
  // Only the top left corner is converted; the size is taken from the screen rectangle. With the
  // client area at (100, 200), a control at (110, 220) to (160, 240) gives (10, 20) to (60, 40).
  HostScreenToClient(dialog, &origin);
  *bounds = {origin.x, origin.y, origin.x + (r.right - r.left), origin.y + (r.bottom - r.top)};
  return true;
}

bool CtlMove(HostWindow dialog, uint16_t id, const HostRect& bounds) {
  HostWindow control = CtlGet(dialog, id);
  return control &&
         HostMoveWindow(control, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, true);
}

void CtlSetFocus(HostWindow dialog, int32_t id) {
  // The id is signed and wider than a control id, so that a negative value can mean no control at
  // all.
  if (id < 0) {
    HostSetFocus(nullptr);
    return;
  }
  if (HostWindow control = CtlGet(dialog, static_cast<uint16_t>(id))) HostSetFocus(control);
}

uint16_t CtlFocused(HostWindow dialog) {
  HostWindow focus = HostFocus();
  // Only direct children count: focus in a window nested inside a control answers kNoControl.
  return focus && HostParent(focus) == dialog ? HostControlId(focus) : kNoControl;
}

void CtlSetCheck(HostWindow dialog, uint16_t id, bool checked) {
  if (HostWindow control = CtlGet(dialog, id)) HostButtonSetCheck(control, checked);
}

bool CtlGetCheck(HostWindow dialog, uint16_t id) {
  HostWindow control = CtlGet(dialog, id);
  return control && HostButtonChecked(control);
}

void RadioSet(HostWindow dialog, uint16_t firstId, uint16_t checkedId) {
  // A checkedId outside the group leaves all its buttons unchecked.
  for (HostWindow button : RadioGroup(dialog, firstId)) HostButtonSetCheck(button, HostControlId(button) == checkedId);
}

uint16_t RadioGet(HostWindow dialog, uint16_t firstId) {
  for (HostWindow button : RadioGroup(dialog, firstId))
    if (HostButtonChecked(button)) return HostControlId(button);
  return 0;
}

int32_t ComboFill(HostWindow dialog, uint16_t id, const char16_t* const* texts, uint32_t count,
                  const uint32_t* data) {
  HostWindow combo = CtlGet(dialog, id);
  if (!combo) return 0;
  // The old entries go first, so a count of 0 just empties the list.
  HostComboReset(combo);
  int32_t added = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // Stopping at the first failure keeps each entry's index equal to its index in texts.
    if (HostComboAdd(combo, texts[i], data ? data[i] : 0) < 0) break;
    ++added;
  }
  return added;
}

int32_t ComboCount(HostWindow dialog, uint16_t id) {
  HostWindow combo = CtlGet(dialog, id);
  return combo ? HostComboCount(combo) : 0;
}

int32_t ComboGetSel(HostWindow dialog, uint16_t id) {
  HostWindow combo = CtlGet(dialog, id);
  return combo ? HostComboSelection(combo) : -1;
}

bool ComboSetSel(HostWindow dialog, uint16_t id, int32_t index) {
  HostWindow combo = CtlGet(dialog, id);
  return combo && HostComboSelect(combo, index);
}

bool ComboSetTop(HostWindow dialog, uint16_t id, int32_t index) {
  HostWindow combo = CtlGet(dialog, id);
  return combo && HostComboSetTop(combo, index);
}

uint32_t ComboItemData(HostWindow dialog, uint16_t id, int32_t index) {
  HostWindow combo = CtlGet(dialog, id);
  return combo ? HostComboData(combo, index) : 0;
}

void EditSetSelection(HostWindow dialog, uint16_t id, int32_t start, int32_t end) {
  if (HostWindow edit = CtlGet(dialog, id)) HostEditSetSelection(edit, start, end);
}

int32_t EditGetLimit(HostWindow dialog, uint16_t id) {
  HostWindow edit = CtlGet(dialog, id);
  return edit ? HostEditLimit(edit) : 0;
}

int32_t ListViewSelection(HostWindow list) { return HostListSelection(list); }
bool ListViewSelect(HostWindow list, int32_t row) { return HostListSelect(list, row); }
void ListViewSetCount(HostWindow list, int32_t count) { HostListSetCount(list, count); }
bool ListViewEnsureVisible(HostWindow list, int32_t row) { return HostListEnsureVisible(list, row); }
void ListViewRedraw(HostWindow list, int32_t row) { HostListRedrawItem(list, row); }

// With 10 visible, a total of 50 is below 90 and gives page 10 and maximum 59, which ScrollGetInfo
// reads back as last position 59 - 10 + 1 = 50. A total of 200 gives page 1 and maximum 199, with
// last position 199.
void ScrollSetInfo(HostWindow bar, int32_t position, int32_t minimum, int32_t total, int32_t visible) {
  HostScrollInfo info{};
  info.minimum = minimum;
  info.position = position;
  // A long list gets a thumb as tall as the view; a very long one a thumb of
  // one line, so that the thumb never grows too small to catch.
  if (total < 9 * visible) {
    info.page = visible;
    info.maximum = total + visible - 1;
  } else {
    info.page = 1;
    info.maximum = total - 1;
  }
  HostScrollSetInfo(bar, info);
  HostInvalidate(bar, nullptr, true);
}

bool ScrollGetInfo(HostWindow bar, ScrollBarState* state) {
  HostScrollInfo info{};
  // On failure the state is left as the caller had it.
  if (!state || !HostScrollGetInfo(bar, &info)) return false;
  *state = {info.trackPosition, info.minimum, info.maximum - info.page + 1, info.page};
  return true;
}

void CtlBroadcast(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  struct Message {
    uint32_t type, word;
    uintptr_t lparam;
  } message{type, word, lparam};
  // Each child gets the same three values, and what the children answer is dropped.
  HostForEachChild(
      window,
      [](HostWindow child, void* context) {
        auto* m = static_cast<Message*>(context);
        HostSendMessage(child, m->type, m->word, m->lparam);
      },
      &message);
}

// The word 2 is id 2 in the low half and notice 0 in the high half, a pair that the dialog
// procedure in dialog.cpp accepts as Cancel.
void CtlCancel(HostWindow window) { HostSendMessage(window, kMsgCommand, 2, 0); }
