/*
 * Ties a widget to a running dialog's window and supplies the default reactions of such a pane.
 * The init event stores the window in the pane and the destroy event clears it, so pane->window is
 * non-null just between the two. Derived panes copy the table from DialogPaneOps, replace
 * handleEvent and call dialogPaneBinding themselves to keep this binding.
 */
#include "ui/dialogs/dialog_pane.h"

#include "platform/resources.h"
#include "ui/dialogs/control_ops.h"
#include "ui/widgets/widget_events.h"

namespace {

DialogShellHooks g_shell;

}  // namespace

const WidgetOps& DialogPaneOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = kNativeWidgetOps;
    o.handleEvent = dialogPaneHandleEvent;
    return o;
  }();
  return ops;
}

void DialogSetShellHooks(const DialogShellHooks& hooks) { g_shell = hooks; }

Status initDialogPane(DialogPane* pane, const WidgetOps* ops, uint16_t dialogId, const Rect* screen) {
  pane->window = nullptr;
  pane->classWord = 0;
  const Status status = initWidget(pane, ops, nullptr, FourCC("dLog"), dialogId, screen);
  pane->form = FormFind(dialogId);
  return status;
}

DialogPane* newDialogPane(uint16_t dialogId, const Rect* screen, Status* status) {
  auto* pane = static_cast<DialogPane*>(WidgetAlloc(sizeof(DialogPane)));
  if (!pane) {
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  *status = initDialogPane(pane, &DialogPaneOps(), dialogId, screen);
  return pane;
}

uint32_t dialogPaneBinding(Widget* w, const WidgetEvent& event, uintptr_t*) {
  auto* pane = static_cast<DialogPane*>(w);
  if (event.type == kEvDialogInit) pane->window = event.window;
  // The comparison keeps the binding when the event concerns some other window.
  if (event.type == kEvDestroyed && pane->window == event.window) pane->window = nullptr;
  return 0;
}

uint32_t dialogPaneHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  dialogPaneBinding(w, event, result);
  switch (event.type) {
    case kEvActivate:
      // A zero low word means the dialog is being deactivated, which changes nothing in the shell.
      if (event.word & 0xFFFF) {
        if (g_shell.setDoneButton) g_shell.setDoneButton(true);
        if (g_shell.setMenuBar) g_shell.setMenuBar(kAboutMenuBar);
      }
      return 0;
    case kEvButtonClicked:
    case kEvMenuCommand:
      if (event.word == 1) {
        // Returning 1 marks OK as handled, so the dialog's default handling does not also end it
        // with 1.
        CtlCancel(event.window);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}
