// The dialog pane (tag 'dLog'): a NativeWidget that stands for a running
// dialog and receives its events. It makes no window of its own: it is bound
// to the dialog window on dialog initialisation (272) and let go when that
// window is destroyed, so nativeWindow() answers the dialog window meanwhile.
//
// Its own behaviour is the About box's: when the dialog becomes active it
// shows the shell's done button and switches the main menu bar to 129, and a
// press of OK (id 1) is turned into the Cancel command, which ends the dialog
// with 2. The desktop has no shell extension to size a dialog to the full
// screen, so that request does nothing. Panes of other dialogs copy
// DialogPaneOps() and replace handleEvent, calling dialogPaneBinding for the
// events they leave alone when they only want the binding.
#pragma once

#include <cstdint>

#include "resources/records.h"
#include "ui/widgets/widget.h"

// What the About box asks of the application shell. Each member may be null.
struct DialogShellHooks {
  void (*setMenuBar)(uint16_t menuBarId) = nullptr;
  void (*setDoneButton)(bool shown) = nullptr;
};
void DialogSetShellHooks(const DialogShellHooks& hooks);

constexpr uint16_t kAboutMenuBar = 129;

struct DialogPane : NativeWidget {
  const FormRecord* form;  // the 'dLog' form of the same id, or null
};

// The class's table (made on first use, so other classes may copy it at any
// time).
const WidgetOps& DialogPaneOps();

// A pane for dialog dialogId with the screen rectangle as its bounds (logical
// units; null: empty). Null only when memory is short (status says so).
DialogPane* newDialogPane(uint16_t dialogId, const Rect* screen, Status* status);
// Constructs a pane on an allocated record (derived panes).
Status initDialogPane(DialogPane* pane, const WidgetOps* ops, uint16_t dialogId, const Rect* screen);

// Binding alone: binds on 272 and lets go on the window's destruction;
// handles nothing (returns 0).
uint32_t dialogPaneBinding(Widget* w, const WidgetEvent& event, uintptr_t* result);
// The About box's handleEvent.
uint32_t dialogPaneHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result);
