/*
 * Draws and drives a push button whose window data word tells whether it is chosen. Messages enter
 * at radioPushButtonWindowHandler, which records the window and then paints, answers state
 * messages or passes on pen and key input. Pen strokes go through trackPen to OnPen, which shows
 * the button pressed while the pen is inside and settles the choice at the lift. A choice spreads
 * through the group as kMsgSetState messages, so each button stores and repaints its own state.
 * The font map doubles as the list of live buttons and decides when the shared brushes and pen are
 * made and released.
 */
#include "ui/widgets/radio_push_button.h"

#include <unordered_map>
#include <vector>

#include "host/controls.h"
#include "host/draw_surface.h"
#include "host/message_loop.h"
#include "platform/prefs.h"  // FourCC
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/widgets/class_registry.h"
#include "ui/widgets/pen_tracker.h"
#include "ui/widgets/widget.h"
#include "ui/widgets/window_handlers.h"

namespace {

constexpr size_t kMaxText = 32;
constexpr uint8_t kDefaultFont = 6;

// Brushes and pens of the system colours, shared by every button: made with
// the first and released with the last, so closing one form's buttons never
// takes them from another's.
struct SharedObjects {
  HostBrush* selected = nullptr;
  HostBrush* face = nullptr;
  HostPen* outline = nullptr;
};

struct Buttons {
  std::unordered_map<HostWindow, HostFont*> fonts;  // every live button, with the font it was given
  SharedObjects shared;
};

Buttons& B() {
  static Buttons b;
  return b;
}

// Fills in only the objects still missing, so Paint can call it each time and a creation that
// returned null is tried again.
void MakeShared() {
  SharedObjects& s = B().shared;
  if (!s.selected) s.selected = HostCreateSolidBrush(HostGetSystemColour(HostSystemColour::kHighlight));
  if (!s.face) s.face = HostCreateSolidBrush(HostGetSystemColour(HostSystemColour::kButtonFace));
  if (!s.outline) s.outline = HostCreatePen(0, 1, HostGetSystemColour(HostSystemColour::kDarkShadow));
}

void ReleaseShared() {
  SharedObjects& s = B().shared;
  if (s.selected) HostDestroyBrush(s.selected);
  if (s.face) HostDestroyBrush(s.face);
  if (s.outline) HostDestroyPen(s.outline);
  s = SharedObjects{};
  // Brushes the drawing service cached for the form (a colour scheme chosen
  // there made new ones) go with its last button.
  releaseDrawingObjects();
}

void Track(HostWindow window) {
  // The insertion succeeds only for a window not yet in the map, so later messages of the same
  // button neither reset its font nor ask for the shared objects.
  if (B().fonts.emplace(window, nullptr).second) MakeShared();
}

void Forget(HostWindow window) {
  // An unknown window erases nothing and so releases nothing, even when the map is already empty.
  if (B().fonts.erase(window) && B().fonts.empty()) ReleaseShared();
}

bool SameName(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (!*a) return true;
  }
}

uint32_t State(HostWindow window) { return HostGetExtra(window, 0) ? 1 : 0; }

void SetState(HostWindow window, uint32_t state) {
  // Reduced to 0 or 1 to match what State returns; otherwise a word of 5 sent to a chosen button
  // would look like a change and repaint it.
  state = state ? 1 : 0;
  if (State(window) == state) return;
  HostSetExtra(window, 0, state);
  HostInvalidate(window, nullptr, false);
  HostUpdateWindow(window);
}

std::vector<HostWindow> Siblings(HostWindow window) {
  std::vector<HostWindow> list;
  HostWindow parent = HostParent(window);
  if (!parent) return {window};
  HostForEachChild(
      parent, [](HostWindow child, void* context) { static_cast<std::vector<HostWindow>*>(context)->push_back(child); },
      &list);
  return list;
}

// The group's windows: from its start up to the next window that starts one.
std::vector<HostWindow> Group(HostWindow member) {
  const std::vector<HostWindow> siblings = Siblings(member);
  size_t at = 0;
  while (at < siblings.size() && siblings[at] != member) ++at;
  if (at == siblings.size()) return {member};
  // Walks back to the nearest window with kStyleGroup, or to the first sibling when none has it.
  // With the style on siblings 0 and 3 of five, member 2 gives windows 0 to 2 and member 4 gives 3
  // and 4.
  size_t first = at;
  while (first > 0 && !(HostStyle(siblings[first]) & kStyleGroup)) --first;
  std::vector<HostWindow> group{siblings[first]};
  // Starts after the first window, whose own kStyleGroup would end the group at once.
  for (size_t i = first + 1; i < siblings.size() && !(HostStyle(siblings[i]) & kStyleGroup); ++i)
    group.push_back(siblings[i]);
  return group;
}

void Paint(HostWindow window) {
  HostRect update{};
  HostSurface* s = HostBeginPaint(window, &update);
  HostRect client{};
  if (s && HostClientRect(window, &client) && client.right > 0 && client.bottom > 0) {
    MakeShared();
    const SharedObjects& shared = B().shared;
    const bool on = State(window) != 0;
    const HostColour paper = HostGetSystemColour(on ? HostSystemColour::kHighlight : HostSystemColour::kButtonFace);
    const HostColour ink = HostGetSystemColour(on ? HostSystemColour::kHighlightText : HostSystemColour::kButtonText);
    HostFillRect(s, client, on ? shared.selected : shared.face);
    // The handler has tracked the window before painting, so this lookup finds an entry; for an
    // unknown window it would add one and count it as a live button.
    HostFont* font = B().fonts[window];
    if (!font) font = fontPlatformHandle(kDefaultFont);
    char16_t text[kMaxText + 1] = {};
    const size_t length = HostGetText(window, text, kMaxText + 1);
    if (font && length) {
      // The cell takes the fill colour, which shows as a transparent background.
      HostSetTextColour(s, ink);
      HostSetBackColour(s, paper);
      const int32_t width = HostTextWidth(font, text, length);
      // Centred across the width: a client width of 60 and a text width of 40 start at 10. A text
      // 80 wide starts at -10, overhanging both sides equally.
      HostDrawText(s, font, (client.right - width) / 2, 0, text, length);
    }
    // Right and bottom lie one past the last pixel, so a width of 60 puts the outline at x 0 and
    // 59. The first point is repeated at the end to close the line.
    const int32_t r = client.right - 1, b = client.bottom - 1;
    const HostPoint outline[] = {{0, 0}, {r, 0}, {r, b}, {0, b}, {0, 0}};
    HostPolyline(s, outline, std::size(outline), shared.outline);
    // The keyboard focus: a dotted rectangle just inside the outline.
    if (HostFocus() == window && r > 2 && b > 2) {
      for (int32_t x = 1; x < r; x += 2) {
        HostSetPixel(s, x, 1, ink);
        HostSetPixel(s, x, b - 1, ink);
      }
      for (int32_t y = 1; y < b; y += 2) {
        HostSetPixel(s, 1, y, ink);
        HostSetPixel(s, r - 1, y, ink);
      }
    }
  }
  // Reached also when there was no surface or the client area was empty, so each begin has its
  // end.
  HostEndPaint(window);
}

void OnPen(const WidgetEvent& event, Widget* w, const Rect&, bool inside) {
  HostWindow window = static_cast<NativeWidget*>(w)->window;
  if (event.type == kEvPenUp) {
    // trackPen reports a lift only if the pen was last known to be inside. A false value here
    // means it left between the last move and the lift, and the pressed look still has to be
    // undone.
    if (inside)
      RadioSelectInGroup(window);
    else
      SetState(window, 0);
    return;
  }
  // Only this button changes while the pen is down. The others keep their state until a lift
  // inside, which is how sliding off preserves the earlier choice.
  SetState(window, inside ? 1 : 0);
}

void HandlePen(HostWindow window, uint32_t type, uintptr_t lparam) {
  auto* w = static_cast<Widget*>(HostUserData(window));
  // DetachWindows clears the user data before a widget is freed, so a late pen message ends here.
  if (!w) return;
  const WidgetEvent event{window, static_cast<uint16_t>(type), 0, lparam};
  if (type == kMsgPenDown) {
    // Focus is set before the state test, so pressing the chosen button still gives it the
    // keyboard. No stroke starts in that case, and trackPen drops the moves and the lift that
    // follow.
    HostSetFocus(window);
    // The chosen button stays chosen: pressing it again does nothing.
    if (State(window)) return;
  }
  HostRect client{};
  HostClientRect(window, &client);
  trackPen(event, FromDeviceRect(client), w, OnPen);
}

// Arrow keys walk the group's buttons, choosing each; Space chooses this one.
bool HandleKey(HostWindow window, uint32_t key) {
  if (key == kKeySpace) {
    RadioSelectInGroup(window);
    return true;
  }
  int step = 0;
  if (key == kKeyLeft || key == kKeyUp) step = -1;
  if (key == kKeyRight || key == kKeyDown) step = 1;
  if (step == 0) return false;
  // A group may hold other kinds of window; the arrow keys step over them.
  std::vector<HostWindow> buttons;
  for (HostWindow member : Group(window))
    if (IsRadioPushButton(member)) buttons.push_back(member);
  size_t at = 0;
  while (at < buttons.size() && buttons[at] != window) ++at;
  if (at == buttons.size()) return true;
  const int next = static_cast<int>(at) + step;
  // There is no wrapping at either end, but the key still counts as handled and does not reach the
  // generic handler.
  if (next < 0 || next >= static_cast<int>(buttons.size())) return true;
  HostWindow target = buttons[static_cast<size_t>(next)];
  RadioSelectInGroup(target);
  HostSetFocus(target);
  return true;
}

}  // namespace

void RadioPushButtonInstall() { ClassSetHandler(FourCC("Tab "), radioPushButtonWindowHandler); }

uintptr_t radioPushButtonWindowHandler(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  // Handled ahead of Track, so the destroy message cannot enter its own window in the map.
  if (type == kMsgDestroy) {
    penTrackerForget(static_cast<Widget*>(HostUserData(window)));
    Forget(window);
    return genericWindowHandler(window, type, word, lparam);
  }
  Track(window);
  switch (type) {
    case kMsgGetState:
      return State(window);
    case kMsgSetState:
      SetState(window, word);
      return 0;
    case kMsgSetFont:
      // The font is kept but never destroyed here; null brings back the default font at the next
      // paint.
      B().fonts[window] = reinterpret_cast<HostFont*>(lparam);
      HostInvalidate(window, nullptr, false);
      return 0;
    case kMsgPaint:
      Paint(window);
      return 0;
    case kMsgPenDown:
    case kMsgPenMove:
    case kMsgPenUp:
      HandlePen(window, type, lparam);
      return 0;
    case kMsgSetFocus:
    case kMsgKillFocus:
      // The dotted focus rectangle appears or goes with the repaint; the message still continues
      // to the generic handler.
      HostInvalidate(window, nullptr, false);
      break;
    case kMsgKeyDown:
      if (HandleKey(window, word)) return 0;
      break;
    default:
      break;
  }
  return genericWindowHandler(window, type, word, lparam);
}

bool IsRadioPushButton(HostWindow window) {
  char16_t name[32] = {};
  HostClassName(window, name, 32);
  return SameName(name, u"RadioPushBtn");
}

HostWindow RadioGroupStart(HostWindow button) {
  const std::vector<HostWindow> group = Group(button);
  return group.empty() ? button : group.front();
}

// SetState ignores an unchanged value, so moving the choice from one button to another repaints
// just those two.
void RadioSelectInGroup(HostWindow button) {
  for (HostWindow member : Group(button))
    if (IsRadioPushButton(member)) HostSendMessage(member, kMsgSetState, member == button ? 1 : 0, 0);
}

// The first selected button in sibling order decides. A selected button whose control id is 0
// cannot be told from no selection.
uint16_t RadioGroupSelection(HostWindow first) {
  for (HostWindow member : Group(first))
    if (IsRadioPushButton(member) && HostSendMessage(member, kMsgGetState, 0, 0)) return HostControlId(member);
  return 0;
}

uint32_t RadioPushButtonCount() { return static_cast<uint32_t>(B().fonts.size()); }
bool RadioPushButtonObjectsHeld() { return B().shared.selected || B().shared.face || B().shared.outline; }
