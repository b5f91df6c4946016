/*
 * Builds a modal dialog from a layout in pixels, as a frame window holding a dialog window and its
 * controls, and runs a nested message loop until an end code is set. One RunState on the stack of
 * DialogRunLayout ties the parts together: both windows keep its address as user data, the list of
 * running dialogs points at it, and RunLoop watches its ended flag. DialogProc offers messages to
 * the pane before its own handling. DialogEnd only records the code; the windows are destroyed
 * after the loop has returned.
 */
#include "ui/dialogs/dialog.h"

#include <algorithm>
#include <vector>

#include "host/controls.h"
#include "host/draw_surface.h"
#include "host/message_loop.h"
#include "platform/resources.h"
#include "ui/dialogs/dialog_bitmaps.h"
#include "ui/dialogs/dialog_layout.h"
#include "ui/tables/image_map.h"
#include "ui/widgets/class_registry.h"
#include "ui/widgets/modal_loop.h"
#include "ui/widgets/widget.h"
#include "ui/widgets/window_handlers.h"

namespace {

constexpr char16_t kFrameClass[] = u"DialogFrame";
constexpr char16_t kDialogClass[] = u"Dialog";

// The frame: a dark blue border and caption bar with the caption in white,
// drawn by a static control like every other text, so it looks alike.
constexpr HostColour kBorderColour = 0x1F3F6E;
constexpr HostColour kCaptionColour = 0x2B5797;
constexpr HostColour kCaptionTextColour = 0xFFFFFF;
constexpr int32_t kCaptionTextIndent = 5;
constexpr int32_t kCaptionTextTop = 2;

// One run of a dialog. It lives on the stack of DialogRunLayout, so the pointers kept in window
// user data and in the running list must not be used after that call returns.
struct RunState {
  Widget* pane = nullptr;
  bool paneLive = false;  // the pane hears messages from dialog initialisation on
  HostWindow frame = nullptr;
  HostWindow dialog = nullptr;
  // DialogEnd and the destroy handler test this before writing, so tearing down the windows after
  // OK does not turn code 1 into 2.
  bool ended = false;
  int32_t code = 0;
  // The last state sent to the dialog, so that Activate passes on changes only.
  bool active = false;
};

struct Module {
  // Borrowed pointers to stack objects: DialogRunLayout adds one before initialisation and takes
  // it out before returning.
  std::vector<RunState*> running;  // innermost last
  DialogOpenHook openHook = nullptr;
  void* openContext = nullptr;
  HostFont* captionFont = nullptr;
  HostFont* titleFont = nullptr;
};

Module& M() {
  static Module m;
  return m;
}

// Rounds to the nearest integer, halves away from zero. Integer division cuts towards zero, so
// half the denominator is added first and negative products are mirrored: 5 units across give 30,
// then (30 + 2) / 4 = 8 for the exact 7.5, and -5 gives -8. The product must fit in 32 bits.
int32_t Round(int32_t value, int32_t numerator, int32_t denominator) {
  const int32_t product = value * numerator;
  return product >= 0 ? (product + denominator / 2) / denominator : -((-product + denominator / 2) / denominator);
}

// Finds a run by its dialog window, not its frame. The answer is null while the controls are still
// being created, because the run is listed only afterwards.
RunState* Running(HostWindow dialog) {
  for (RunState* st : M().running)
    if (st->dialog == dialog) return st;
  return nullptr;
}

// Compares without regard to the case of a-z, so "Button" equals "BUTTON". A shorter name differs
// at its terminator, which stops the walk before either string is overrun.
bool SameName(const char16_t* a, const char16_t* b) {
  for (;; ++a, ++b) {
    char16_t x = *a >= 'a' && *a <= 'z' ? static_cast<char16_t>(*a - 32) : *a;
    char16_t y = *b >= 'a' && *b <= 'z' ? static_cast<char16_t>(*b - 32) : *b;
    if (x != y) return false;
    if (!x) return true;
  }
}

bool IsClass(HostWindow window, const char16_t* name) {
  char16_t buffer[64];
  HostClassName(window, buffer, 64);
  return SameName(buffer, name);
}

// The class is tested first because the type bits of the style have this meaning only for buttons.
bool IsPushButton(HostWindow window) {
  if (!IsClass(window, u"BUTTON")) return false;
  const uint32_t type = HostStyle(window) & kButtonTypeMask;
  return type == kButtonPush || type == kButtonDefault;
}

// A window counts as inside itself; null is inside nothing.
bool Inside(HostWindow window, HostWindow ancestor) {
  for (; window; window = HostParent(window))
    if (window == ancestor) return true;
  return false;
}

// The messages that modality blocks. Others, such as paint, still reach windows outside the
// dialog, so these keep drawing.
bool IsInput(uint32_t type) {
  return type == kMsgPenDown || type == kMsgPenMove || type == kMsgPenUp || type == kMsgKeyDown ||
         type == kMsgKeyUp || type == kMsgChar;
}

// Packs the id into the low half of the word and the click notice into the high half, as a real
// click would. A null control makes it a command without a control.
void SendCommand(HostWindow dialog, uint16_t id, HostWindow control) {
  HostSendMessage(dialog, kMsgCommand, id | static_cast<uint32_t>(kButtonClicked) << 16,
                  reinterpret_cast<uintptr_t>(control));
}

// Cancel travels as a command instead of ending the run directly, so the pane can act on it or
// keep the dialog open.
void SendCancel(HostWindow dialog) { SendCommand(dialog, 2, HostChildById(dialog, 2)); }

// Return: the focused push button, else the first default button, else OK.
void PressDefault(HostWindow dialog) {
  HostWindow focus = HostFocus();
  // Only a direct child of the dialog counts as the focused button; otherwise the search below
  // decides.
  if (focus && HostParent(focus) == dialog && IsPushButton(focus)) {
    SendCommand(dialog, HostControlId(focus), focus);
    return;
  }
  struct Search {
    HostWindow found = nullptr;
  } search;
  HostForEachChild(
      dialog,
      [](HostWindow child, void* context) {
        auto* s = static_cast<Search*>(context);
        // The callback cannot stop the walk, so the test on found keeps the first match from being
        // replaced by a later one.
        if (!s->found && IsClass(child, u"BUTTON") && (HostStyle(child) & kButtonTypeMask) == kButtonDefault)
          s->found = child;
      },
      &search);
  if (search.found)
    SendCommand(dialog, HostControlId(search.found), search.found);
  else
    SendCommand(dialog, 1, nullptr);
}

// Called both by the frame's activation message and by DialogRunLayout. The flag changes before
// the message is sent, so a repeat arriving while the dialog handles it is ignored.
void Activate(RunState* st, bool active) {
  if (st->active == active || !HostIsWindow(st->dialog)) return;
  st->active = active;
  HostSendMessage(st->dialog, kMsgActivate, active ? 1 : 0, 0);
}

void PaintFrame(HostWindow frame) {
  HostRect update;
  HostSurface* s = HostBeginPaint(frame, &update);
  if (s) {
    HostRect all;
    HostClientRect(frame, &all);
    HostBrush* border = HostCreateSolidBrush(kBorderColour);
    HostBrush* caption = HostCreateSolidBrush(kCaptionColour);
    // The whole frame gets the border colour first and the bar is laid over it. The dialog window
    // covers the area below the bar, which leaves a border of one pixel in view.
    HostFillRect(s, all, border);
    const HostRect bar{kDialogBorder, kDialogBorder, all.right - kDialogBorder, kDialogBorder + kDialogCaptionHeight};
    HostFillRect(s, bar, caption);
    HostDestroyBrush(border);
    HostDestroyBrush(caption);
  }
  HostEndPaint(frame);
}

uintptr_t FrameProc(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  // The creation parameter is the RunState. It is stored first so that the lookup on the next line
  // finds it; before creation and after destruction the lookup may give null, hence the tests
  // below.
  if (type == kMsgCreate) HostSetUserData(window, reinterpret_cast<HostCreateRecord*>(lparam)->param);
  auto* st = static_cast<RunState*>(HostUserData(window));
  switch (type) {
    case kMsgPaint:
      PaintFrame(window);
      return 0;
    // Returning 0 without the default handling keeps the frame alive: the dialog closes only if
    // the Cancel command leads to an end code.
    case kMsgClose:
      // The desktop's close request is the dialog's Cancel.
      if (st && HostIsWindow(st->dialog)) SendCancel(st->dialog);
      return 0;
    case kMsgActivate:
      if (st) Activate(st, (word & 0xFFFF) != 0);
      return 0;
    case kMsgDestroy:
      HostSetUserData(window, nullptr);
      return 0;
    default:
      return HostDefaultProc(window, type, word, lparam);
  }
}

uintptr_t DialogProc(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type == kMsgCreate) HostSetUserData(window, reinterpret_cast<HostCreateRecord*>(lparam)->param);
  auto* st = static_cast<RunState*>(HostUserData(window));
  if (!st) return HostDefaultProc(window, type, word, lparam);
  // Until initialisation the pane hears nothing, so creation and sizing messages get the default
  // handling alone.
  if (st->paneLive && st->pane) {
    WidgetEvent event{window, static_cast<uint16_t>(type), word, lparam};
    event.type = reclassifyEvent(event);
    // A changed type means the high half of the word held a notice, which is cut off: a click on
    // control 3518 reaches the pane with the word 3518.
    if (event.type != type) event.word &= 0xFFFF;  // the control or command id
    uintptr_t result = 0;
    // Type 0 is not offered to the pane. A nonzero return ends the handling here, so a pane that
    // returns 0 leaves the default behaviour below in force.
    if (event.type != 0 && st->pane->ops->handleEvent(st->pane, event, &result)) return result;
  }
  switch (type) {
    case kMsgCommand: {
      const uint32_t id = word & 0xFFFF, notice = word >> 16;
      // Other notices from controls with these ids leave the dialog open.
      if ((id == 1 || id == 2) && (notice == 0 || notice == 1)) DialogEnd(window, static_cast<int32_t>(id));
      return 0;
    }
    case kMsgClose:
      SendCancel(window);
      return 0;
    case kMsgDestroy:
      // Taken away from under the dialog: it ends as cancelled.
      if (!st->ended) {
        st->ended = true;
        st->code = 2;
      }
      st->paneLive = false;
      HostSetUserData(window, nullptr);
      return 0;
    default:
      return HostDefaultProc(window, type, word, lparam);
  }
}

// The flag is set only after success, so a failed registration is tried again with the next
// dialog. A class that already exists is accepted, which lets such a retry pass if only one of the
// two had failed.
bool RegisterClasses() {
  static bool registered = false;
  if (registered) return true;
  uint32_t a = HostRegisterClass(kFrameClass, FrameProc, 0, true);
  uint32_t b = HostRegisterClass(kDialogClass, DialogProc, 0, true);
  if ((a && a != kHostErrorClassExists) || (b && b != kHostErrorClassExists)) return false;
  // Made once and shared by later dialogs. The places that use the fonts test for null and
  // otherwise leave the control's own font.
  M().captionFont = HostCreateFont(u"Arial", 11, 700, false, false);
  M().titleFont = HostCreateFont(u"Arial", 15, 700, false, false);
  registered = true;
  return true;
}

// Falls back to the dialog window itself, so that keys are addressed inside the frame and RunLoop
// does not drop them.
void FocusFirstTabStop(HostWindow dialog) {
  HostWindow found = nullptr;
  HostForEachChild(
      dialog,
      [](HostWindow child, void* context) {
        auto* f = static_cast<HostWindow*>(context);
        if (!*f && (HostStyle(child) & kStyleTabStop) && HostIsVisible(child)) *f = child;
      },
      &found);
  HostSetFocus(found ? found : dialog);
}

void PaintAtOnce(HostWindow child, void*) {
  HostUpdateWindow(child);
}

// Each message passes the stages in order: quit, screening by the modal loop, modality, Return and
// Escape, then normal processing. The flag is tested between messages, so a handler that ends the
// dialog still runs to its end.
void RunLoop(RunState* st) {
  // Commands for the form under the dialog wait until it has closed; a
  // request to close the main window cancels the dialog first.
  ModalLoop loop(st->frame, ModalLoop::Kind::kDialog);
  HostMessage m{};
  while (!st->ended) {
    if (!HostGetMessage(&m)) {
      // Taking the quit message consumed it, so it is posted again with its exit code for the
      // loops outside this one.
      HostPostQuit(static_cast<int32_t>(m.word));
      st->ended = true;
      st->code = kDialogQuit;
      return;
    }
    const ModalLoop::Verdict verdict = loop.screen(m);
    if (verdict == ModalLoop::Verdict::kHeld) continue;
    if (verdict == ModalLoop::Verdict::kEnd) {
      st->ended = true;
      st->code = 2;  // as cancelled
      return;
    }
    // Modal: input meant for any other window is dropped.
    if (IsInput(m.type) && !Inside(m.window, st->frame)) continue;
    // The window may have been destroyed since the key was queued, so it is checked before being
    // asked whether it wants the key for itself.
    if (m.type == kMsgKeyDown && (m.word == kKeyReturn || m.word == kKeyEscape) && HostIsWindow(m.window) &&
        !(HostSendMessage(m.window, kMsgGetDialogCode, m.word, 0) & kDialogWantsAllKeys)) {
      if (m.word == kKeyReturn)
        PressDefault(st->dialog);
      else
        SendCancel(st->dialog);
      continue;
    }
    HostProcessMessage(m);
  }
}

// Climbs while the window has the child style and a parent. Null gives null.
HostWindow TopLevel(HostWindow window) {
  while (window && (HostStyle(window) & kStyleChild) && HostParent(window)) window = HostParent(window);
  return window;
}

}  // namespace

// An owner that no longer exists is treated as none.
HostRect DialogArea(HostWindow owner) {
  if (owner && !HostIsWindow(owner)) owner = nullptr;
  // Without an owner the box stands for the calculator's own screen.
  HostRect area{0, 0, kScreenWidth, kScreenHeight};
  if (owner) HostAvailableArea(TopLevel(owner), &area);
  return area;
}

// With no owner this is 320 - 2 - 16 = 302; with a free area 300 pixels high it is 282.
int32_t DialogMaxClientHeight(HostWindow owner) {
  const HostRect area = DialogArea(owner);
  return std::min(kScreenHeight, area.bottom - area.top) - 2 * kDialogBorder - kDialogCaptionHeight;
}

int32_t DialogUnitsToPixelsX(int32_t units) { return Round(units, 6, 4); }
int32_t DialogUnitsToPixelsY(int32_t units) { return Round(units, 13, 8); }

DialogLayout DialogLayoutFromTemplate(const DialogTemplate& dialog) {
  DialogLayout layout;
  layout.caption = dialog.caption ? dialog.caption : u"";
  // A template's corner is the handheld screen's; on the desktop every
  // dialog opens centred over the calculator.
  layout.centred = true;
  layout.width = DialogUnitsToPixelsX(dialog.width);
  layout.height = DialogUnitsToPixelsY(dialog.height);
  for (uint32_t i = 0; i < dialog.itemCount; ++i) {
    const DialogItem& item = dialog.items[i];
    // Edges are converted, not widths, so that neighbouring controls still meet. An item at 1 with
    // width 1 spans pixels 2 to 3; converting the width alone would give 2 pixels and overlap an
    // item starting at unit 2.
    const HostRect rect{DialogUnitsToPixelsX(item.x), DialogUnitsToPixelsY(item.y),
                        DialogUnitsToPixelsX(item.x + item.width), DialogUnitsToPixelsY(item.y + item.height)};
    // An item without a class becomes a static control, and a missing text an empty string, as a
    // string cannot be built from a null pointer.
    layout.controls.push_back({item.nativeClass ? item.nativeClass : u"STATIC", item.text ? item.text : u"", item.id,
                               rect, item.style, item.image, item.font});
  }
  return layout;
}

int32_t DialogRun(uint16_t dialogId, HostWindow owner, Widget* pane) {
  const DialogTemplate* dialog = ResourceGet<DialogTemplate>(dialogId);
  if (!dialog) return kDialogFailed;
  const int32_t code = DialogRunTemplate(*dialog, owner, pane);
  // The template is held until the run is over, then released whatever the end code was.
  ResourceRelease(dialog);
  return code;
}

int32_t DialogRunTemplate(const DialogTemplate& dialog, HostWindow owner, Widget* pane) {
  return DialogRunLayout(DialogLayoutFromTemplate(dialog), owner, pane);
}

// Blocks until the dialog has ended. The windows are built hidden, then the run is listed, the
// frame shown, the pane initialised and the loop entered. The pane must outlive the call, since
// destroying the frame at the end still sends it events.
int32_t DialogRunLayout(const DialogLayout& layout, HostWindow owner, Widget* pane) {
  HostStart();
  if (!RegisterClasses() || ClassRegisterAll() != ERR_NONE) return kDialogFailed;
  ImageMapInstall();
  ListColumnInstall();
  DialogBitmapsRegister();
  if (owner && !HostIsWindow(owner)) owner = nullptr;
  const HostWindow top = TopLevel(owner);

  // The screen is the owner's top-level window; without one, the host's.
  HostRect screen{0, 0, kScreenWidth, kScreenHeight};
  // Only the corner of the owner's top-level window is used, not its size: with that window at
  // (500, 200), a layout x of 10 puts the frame at 510.
  if (HostRect r; top && HostWindowRect(top, &r))
    screen = {r.left, r.top, r.left + kScreenWidth, r.top + kScreenHeight};
  const HostRect area = DialogArea(owner);
  const int32_t clientWidth = std::min(layout.width, kScreenWidth - 2 * kDialogBorder);
  // A template keeps its size (its controls are laid out in it); the message
  // box sizes itself to what DialogMaxClientHeight leaves.
  const int32_t clientHeight = std::min(layout.height, kScreenHeight - 2 * kDialogBorder - kDialogCaptionHeight);
  // The frame adds its border on both sides and the caption on top: a client area of 200 x 100
  // needs a frame of 202 x 118.
  const int32_t width = clientWidth + 2 * kDialogBorder;
  const int32_t height = clientHeight + 2 * kDialogBorder + kDialogCaptionHeight;
  int32_t x = screen.left + layout.x, y = screen.top + layout.y;
  if (layout.centred) {
    HostRect over = screen;
    // A top-level window was found only if there is an owner, so owner is not null here.
    if (top) HostWindowRect(layout.centredOnOwner ? owner : top, &over);
    x = over.left + (over.right - over.left - width) / 2;
    y = over.top + (over.bottom - over.top - height) / 2;
  }
  // Whole on the desktop, even over a calculator near its edge; a box larger
  // than the free area (only over a calculator larger than it) stays centred.
  if (width <= area.right - area.left) x = std::max(area.left, std::min(x, area.right - width));
  // The size test keeps the upper limit from falling below the lower one. With an area from 0 to
  // 900 and a height of 118, a y of 850 becomes 782.
  if (height <= area.bottom - area.top) y = std::max(area.top, std::min(y, area.bottom - height));

  RunState st;
  st.pane = pane;
  // Read before the frame exists, because showing the dialog moves the focus.
  const HostWindow previousFocus = HostFocus();
  // Created without the visible style, so a dialog that cannot be completed never appears on
  // screen.
  st.frame = HostCreateWindow(kFrameClass, layout.caption.c_str(), kStylePopup, x, y, width, height, top, 0, &st);
  if (!st.frame) return kDialogFailed;
  // The caption text is optional: if this control cannot be made, the dialog runs without it.
  if (HostWindow title = HostCreateWindow(
          u"STATIC", layout.caption.c_str(), kStyleChild | kStyleVisible | kStaticLeft, kDialogBorder + kCaptionTextIndent,
          kDialogBorder + kCaptionTextTop, width - 2 * (kDialogBorder + kCaptionTextIndent),
          kDialogCaptionHeight - kCaptionTextTop, st.frame, 0, nullptr)) {
    if (M().captionFont) HostSendMessage(title, kMsgSetFont, 0, reinterpret_cast<uintptr_t>(M().captionFont));
    HostControlSetTextColour(title, kCaptionTextColour);
  }
  st.dialog = HostCreateWindow(kDialogClass, u"", kStyleChild | kStyleVisible, kDialogBorder,
                               kDialogBorder + kDialogCaptionHeight, clientWidth, clientHeight, st.frame, 0, &st);
  bool built = st.dialog != nullptr;
  for (size_t i = 0; built && i < layout.controls.size(); ++i) {
    const DialogControl& c = layout.controls[i];
    // The child style is added to whatever the item asks for, but visibility is not: an item
    // without the visible style starts hidden.
    HostWindow control = HostCreateWindow(c.nativeClass.c_str(), c.text.c_str(), c.style | kStyleChild, c.rect.left,
                                          c.rect.top, c.rect.right - c.rect.left, c.rect.bottom - c.rect.top,
                                          st.dialog, c.id, nullptr);
    if (!control) {
      built = false;
      break;
    }
    if (c.font == kDialogFontTitle && M().titleFont)
      HostSendMessage(control, kMsgSetFont, 0, reinterpret_cast<uintptr_t>(M().titleFont));
    const uint32_t kind = c.style & kStaticTypeMask;
    if (c.image && IsClass(control, u"STATIC") && (kind == kStaticIcon || kind == kStaticBitmap)) {
      // A picture takes its image's size.
      if (HostSurface* image = HostLoadBitmap(c.image)) {
        HostStaticSetImage(control, image);
        // The layout gives only the top left corner. If the bitmap cannot be loaded, the control
        // keeps the layout's rectangle.
        HostMoveWindow(control, c.rect.left, c.rect.top, HostSurfaceWidth(image), HostSurfaceHeight(image), false);
        HostDestroyBitmap(image);
      }
    }
  }
  if (!built) {
    // The child windows go with the frame. The run is not in the list yet, so nothing has to be
    // removed there.
    HostDestroyWindow(st.frame);
    return kDialogFailed;
  }

  // Must come before initialisation, as DialogEnd looks the run up in this list and a pane may
  // call it from its first event.
  M().running.push_back(&st);
  // Above the window it belongs to, which takes no clicks or keys meanwhile.
  HostSetWindowModal(st.frame, true);
  HostShowWindow(st.frame, true);
  // Set after the frame is shown, so that initialisation is the first event the pane hears.
  st.paneLive = true;
  HostSendMessage(st.dialog, kMsgInitDialog, 0, 0);
  // The pane may have ended or destroyed the dialog during initialisation; then the loop is
  // skipped and the code already set is returned.
  if (!st.ended && HostIsWindow(st.dialog)) {
    // A focus the pane chose during initialisation is kept.
    if (!Inside(HostFocus(), st.dialog)) FocusFirstTabStop(st.dialog);
    Activate(&st, true);
    // Painted from the outside in, so that the controls end up on top and the hook finds a
    // finished picture.
    HostUpdateWindow(st.frame);
    HostUpdateWindow(st.dialog);
    HostForEachChild(st.dialog, PaintAtOnce, nullptr);
    if (M().openHook) M().openHook(st.dialog, M().openContext);
    RunLoop(&st);
  }
  M().running.erase(std::find(M().running.begin(), M().running.end(), &st));
  // The frame may be gone already if it was destroyed from outside. Otherwise this must happen
  // while st is in scope, since the destroy messages still use it.
  if (HostIsWindow(st.frame)) HostDestroyWindow(st.frame);
  // Comes after the frame is gone; the earlier window may itself have been destroyed during the
  // run.
  if (previousFocus && HostIsWindow(previousFocus)) HostSetFocus(previousFocus);
  return st.code;
}

// Only marks the run, so a pane may call it from an event handler and go on using its window. A
// second call, or a window that is no running dialog, changes nothing.
void DialogEnd(HostWindow dialog, int32_t code) {
  if (RunState* st = Running(dialog); st && !st->ended) {
    st->ended = true;
    st->code = code;
  }
}

HostWindow DialogFrame(HostWindow dialog) {
  RunState* st = Running(dialog);
  return st ? st->frame : nullptr;
}

void DialogSetOpenHookForTesting(DialogOpenHook hook, void* context) {
  M().openHook = hook;
  // Removing the hook drops its context too, so no stale pointer is kept.
  M().openContext = hook ? context : nullptr;
}
