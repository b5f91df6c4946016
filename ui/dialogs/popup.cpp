/*
 * Runs a pop-up in a nested message loop. PopupEnd only queues the result and returns; PopupRun
 * takes it from the queue before dispatch and hands it to its own caller.
 */
#include "ui/dialogs/popup.h"

#include "host/draw_surface.h"
#include "host/message_loop.h"
#include "ui/widgets/modal_loop.h"
#include "ui/widgets/widget_events.h"

namespace {

// Compares in screen coordinates, since m.window may differ from the pop-up. Right and bottom
// edges count as outside: for left 10, right 50, x = 49 is inside, 50 is not.
bool PenOutside(const HostMessage& m, HostWindow popup) {
  HostRect area;
  HostPoint at = HostUnpackPoint(m.lparam);
  if (!HostClientToScreen(m.window, &at) || !HostWindowRect(popup, &area)) return true;
  return at.x < area.left || at.x >= area.right || at.y < area.top || at.y >= area.bottom;
}

void PaintTree(HostWindow window, void*) {
  HostUpdateWindow(window);
  HostForEachChild(window, PaintTree, nullptr);
}

}  // namespace

int32_t PopupRun(HostWindow popup) {
  if (!HostIsWindow(popup)) return kPopupDismissed;
  HostBringToFront(popup);
  HostShowWindow(popup, true);
  PaintTree(popup, nullptr);
  // A command or shortcut meant for the form under it dismisses it first.
  ModalLoop loop(popup, ModalLoop::Kind::kPopup);
  HostMessage m{};
  for (;;) {
    if (!HostGetMessage(&m)) {
      // Without this the enclosing loop would never see the quit.
      HostPostQuit(static_cast<int32_t>(m.word));
      return kPopupQuit;
    }
    if (m.type == kEvPopupEnd && m.window == popup) return static_cast<int32_t>(m.word);
    if (m.type == kMsgPenDown && PenOutside(m, popup)) return kPopupDismissed;
    if (loop.screen(m) == ModalLoop::Verdict::kEnd) return kPopupDismissed;
    HostProcessMessage(m);
    // A pop-up closed under the loop cannot end it any more.
    if (!HostIsWindow(popup)) return kPopupDismissed;
  }
}

// Values -1 and -2 would read as kPopupDismissed and kPopupQuit.
void PopupEnd(HostWindow popup, int32_t value) {
  HostPostMessage(popup, kEvPopupEnd, static_cast<uint32_t>(value), 0);
}
