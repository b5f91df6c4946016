/*
 * Receives host messages, finds the widget stored in the window's user data and hands it a
 * WidgetEvent. Paint messages go straight to the paint operation and bypass handleEvent. Ordinary
 * windows deliver to their own widget, whereas pane windows go through paneDispatch, which can
 * pick a descendant and then climb the parents until one reports the event handled. Create
 * attaches the widget before its first event, and unhandled messages generally fall through to the
 * host's default procedure.
 */
#include "ui/widgets/window_handlers.h"

#include "host/window.h"
#include "ui/draw/draw.h"
#include "ui/widgets/widget.h"

namespace {

Widget* Attached(HostWindow window) { return static_cast<Widget*>(HostUserData(window)); }

uintptr_t Paint(HostWindow window, Widget* w, uint32_t type, uint32_t word, uintptr_t lparam) {
  Rect update = beginPaint(window);
  if (w) w->ops->paint(w, update);
  endPaint(window);
  return HostDefaultProc(window, type, word, lparam);
}

// Detaches first, so the parent's child list keeps no pointer to the record that destroy then
// frees.
void DestroyAttached(Widget* w) {
  if (!w) return;
  if (w->parent) removeChild(w->parent, w);
  w->ops->destroy(w, 1);
}

// Only a is folded to lower case, so b must be lower-case ASCII. The terminators are compared too,
// so "But" does not match "button".
bool SameName(const char16_t* a, const char* b) {
  for (;; ++a, ++b) {
    char16_t x = *a >= 'A' && *a <= 'Z' ? static_cast<char16_t>(*a + 32) : *a;
    if (x != static_cast<char16_t>(*b)) return false;
    if (!x) return true;
  }
}

}  // namespace

uint16_t reclassifyEvent(const WidgetEvent& event) {
  if (event.type != kEvCommand) return event.type;
  // The high half of word is the notice and the low half the id: 0x03000065 from an edit control
  // is notice 0x300, giving kEvEditChanged for id 0x65.
  const uint16_t notice = static_cast<uint16_t>(event.word >> 16);
  uint16_t type = kEvCommand;
  if (auto control = reinterpret_cast<HostWindow>(event.lparam)) {
    char16_t name[128];
    HostClassName(control, name, 128);
    if (SameName(name, "button")) {
      if (notice == 0) type = kEvButtonClicked;
    } else if (SameName(name, "edit")) {
      if (notice == 0x300) type = kEvEditChanged;
      if (notice == 0x100) type = kEvEditFocusGained;
      if (notice == 0x200) type = kEvEditFocusLost;
    } else if (SameName(name, "combobox")) {
      if (notice == 1) type = kEvComboChanged;
      if (notice == 3) type = kEvComboFocusGained;
      if (notice == 4) type = kEvComboFocusLost;
    } else if (SameName(name, "listbox")) {
      if (notice == 1) type = kEvListChanged;
      if (notice == 4) type = kEvListFocusGained;
      if (notice == 5) type = kEvListFocusLost;
    }
  }
  // Catches commands without a control as well as control notices not matched above. Notices other
  // than 0 and 1 stay kEvCommand.
  if (type == kEvCommand && (notice == 0 || notice == 1)) type = kEvMenuCommand;
  return type;
}

bool eventPenPosition(const WidgetEvent& event, int32_t* x, int32_t* y) {
  if (event.type != kEvPenMove && event.type != kEvPenDown && event.type != kEvPenUp) return false;
  HostPoint p = HostUnpackPoint(event.lparam);
  *x = DeviceToLogical(p.x);
  *y = DeviceToLogical(p.y);
  return true;
}

uintptr_t genericWindowHandler(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  Widget* w = Attached(window);
  if (type == kMsgCreate) {
    w = static_cast<Widget*>(reinterpret_cast<HostCreateRecord*>(lparam)->param);
    HostSetUserData(window, w);
  }
  if (type == kMsgPaint) return Paint(window, w, type, word, lparam);
  WidgetEvent event{window, static_cast<uint16_t>(type), word, lparam};
  uintptr_t result = 0;
  const uint32_t handled = w ? w->ops->handleEvent(w, event, &result) : 0;
  if (type == kMsgClose) {
    HostDestroyWindow(window);
    return result;
  }
  if (type == kMsgDestroy) {
    // Runs after the widget has seen the destroy event. From here on w may point to freed memory,
    // so only handled and result are used below.
    DestroyAttached(Attached(window));
    HostSetUserData(window, nullptr);
  }
  return handled ? result : HostDefaultProc(window, type, word, lparam);
}

uintptr_t paneWindowHandler(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  // Attaching comes before the lookup, so the newly loaded form itself receives this event. It
  // must be a Pane, because of the cast below.
  if (type == kEvFormLoaded) HostSetUserData(window, reinterpret_cast<Widget*>(lparam));
  Widget* w = Attached(window);
  if (type == kMsgCreate) {
    w = static_cast<Widget*>(reinterpret_cast<HostCreateRecord*>(lparam)->param);
    HostSetUserData(window, w);
  }
  if (type == kMsgPaint) return Paint(window, w, type, word, lparam);
  WidgetEvent event{window, static_cast<uint16_t>(type), word, lparam};
  uintptr_t result = 0;
  const uint32_t handled = w ? paneDispatch(static_cast<Pane*>(w), event, &result) : 0;
  if (type == kMsgClose) {
    // Read before the window goes, because the destroy branch below clears the user data. Unlike
    // genericWindowHandler, that branch does not free the widget; this one does.
    Widget* attached = Attached(window);
    HostDestroyWindow(window);
    DestroyAttached(attached);
    return result;
  }
  if (type == kMsgDestroy) {
    HostSetUserData(window, nullptr);
    return result;
  }
  return handled ? result : HostDefaultProc(window, type, word, lparam);
}

uint32_t paneDispatch(Pane* pane, const WidgetEvent& received, uintptr_t* result) {
  WidgetEvent event = received;
  event.type = reclassifyEvent(received);
  if (event.type == 0) return 0;
  // Drops the notice once the type expresses it, so 0x03000065 becomes 0x65. A command that kept
  // its type keeps its notice too.
  if (event.type != received.type) event.word &= 0xFFFF;  // the control or command id
  Widget* const target = pane->focus ? pane->focus : pane;
  bool walk = false;
  switch (event.type) {
    case kEvActivate:
      pane->ops->activate(pane, event);
      walk = true;
      break;
    case kEvFocusGained:
      walk = true;
      break;
    case kEvFocusLost:
      // Later events go to the pane itself until a pen down picks a new focus child.
      pane->focus = nullptr;
      return 1;
    case kEvPenDown: {
      int32_t x, y;
      if (!eventPenPosition(event, &x, &y)) {
        walk = true;
        break;
      }
      // The pen position is relative to the window, while hitTest wants the space of the pane's
      // bounds: with bounds.left 20, x 5 becomes 25. A hit on the pane itself leaves the focus
      // child alone.
      Widget* hit = hitTest(pane, pane->bounds.left + x, pane->bounds.top + y);
      if (hit && hit != pane) {
        pane->focus = hit;
        HostSetFocus(hit->ops->nativeWindow(hit));
        if (uint32_t handled = hit->ops->handleEvent(hit, event, result)) return handled;
      }
      walk = true;
      break;
    }
    default:
      if (uint32_t handled = target->ops->handleEvent(target, event, result)) return handled;
      walk = true;
  }
  if (!walk) return 0;
  // Starts at the target's parent and ends once the pane has been offered the event. When the
  // target is the pane, the loop does nothing.
  for (Widget* w = target; w != pane && w->parent;) {
    w = w->parent;
    if (uint32_t handled = w->ops->handleEvent(w, event, result)) return handled;
  }
  return 0;
}
