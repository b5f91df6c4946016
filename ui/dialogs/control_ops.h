// The small operations through which forms and dialogs read and set their
// native controls. Each takes the dialog or form window and a control id (or
// the control's window) and makes one host request; a missing control makes
// it do nothing and answer 0, false or none. Rectangles are the host's device
// pixels in the dialog's client area.
#pragma once

#include <cstdint>

#include "host/window.h"
#include "platform/memory.h"

HostWindow CtlGet(HostWindow dialog, uint16_t id);

bool CtlSetText(HostWindow dialog, uint16_t id, const char16_t* text);
// Copies at most capacity - 1 characters and terminates them; returns how
// many were copied.
uint32_t CtlGetText(HostWindow dialog, uint16_t id, char16_t* buffer, uint32_t capacity);
uint32_t CtlTextLength(HostWindow dialog, uint16_t id);
// Sets the text from a handle holding UTF-16 text (its size in bytes bounds
// it; a terminator ends it sooner), an empty text for a null handle, then
// frees the handle.
void CtlSetTextFromHandle(HostWindow dialog, uint16_t id, Handle text);

void CtlShow(HostWindow dialog, uint16_t id);
void CtlHide(HostWindow dialog, uint16_t id);
bool CtlBounds(HostWindow dialog, uint16_t id, HostRect* bounds);
// Moves and resizes, and repaints.
bool CtlMove(HostWindow dialog, uint16_t id, const HostRect& bounds);

// The keyboard focus to the control, or to nothing for id -1.
void CtlSetFocus(HostWindow dialog, int32_t id);
// The id of the focused control of the dialog; kNoControl when none is.
constexpr uint16_t kNoControl = 0xFFFF;
uint16_t CtlFocused(HostWindow dialog);

void CtlSetCheck(HostWindow dialog, uint16_t id, bool checked);
bool CtlGetCheck(HostWindow dialog, uint16_t id);
// A radio group runs from the control firstId through the controls after it,
// in creation order, up to the next one that starts a group (kStyleGroup).
// RadioSet checks the button checkedId and unchecks the group's others;
// RadioGet answers the id of the group's checked button, 0 when none is.
void RadioSet(HostWindow dialog, uint16_t firstId, uint16_t checkedId);
uint16_t RadioGet(HostWindow dialog, uint16_t firstId);

// Empties the drop-down list and adds the texts in order (with data[i] as
// each entry's value; 0 when data is null), stopping at the first that fails.
// Returns how many were added.
int32_t ComboFill(HostWindow dialog, uint16_t id, const char16_t* const* texts, uint32_t count,
                  const uint32_t* data = nullptr);
int32_t ComboCount(HostWindow dialog, uint16_t id);
int32_t ComboGetSel(HostWindow dialog, uint16_t id);  // -1 for none
bool ComboSetSel(HostWindow dialog, uint16_t id, int32_t index);
bool ComboSetTop(HostWindow dialog, uint16_t id, int32_t index);
uint32_t ComboItemData(HostWindow dialog, uint16_t id, int32_t index);

// Selects characters start to end (end -1: to the end; start -1: none).
void EditSetSelection(HostWindow dialog, uint16_t id, int32_t start, int32_t end);
int32_t EditGetLimit(HostWindow dialog, uint16_t id);

// Report list views, by their window.
int32_t ListViewSelection(HostWindow list);  // negative for none
// Selects and focuses the row and gives the list the keyboard focus.
bool ListViewSelect(HostWindow list, int32_t row);
void ListViewSetCount(HostWindow list, int32_t count);
bool ListViewEnsureVisible(HostWindow list, int32_t row);
void ListViewRedraw(HostWindow list, int32_t row);

// Scroll bar controls. ScrollSetInfo sets the minimum and the position and,
// when total is less than 9 x visible, a page of visible with the maximum
// total + visible - 1; otherwise a page of 1 with the maximum total - 1; the
// bar is redrawn. ScrollGetInfo answers the thumb's tracking position, the
// minimum, the last position the thumb can take (maximum - page + 1) and the
// page.
struct ScrollBarState {
  int32_t position, minimum, lastPosition, page;
};
void ScrollSetInfo(HostWindow bar, int32_t position, int32_t minimum, int32_t total, int32_t visible);
bool ScrollGetInfo(HostWindow bar, ScrollBarState* state);

// Sends one message to every child window of window.
void CtlBroadcast(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam);
// Sends the Cancel command (id 2) to a window.
void CtlCancel(HostWindow window);
