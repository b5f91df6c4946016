#include "ui/prefs/prefs_pane.h"

#include <string>
#include <vector>

#include "engine/calc_state.h"
#include "host/controls.h"
#include "host/draw_surface.h"
#include "host/help_viewer.h"
#include "host/menu_bar.h"
#include "host/message_loop.h"
#include "platform/alerts.h"
#include "platform/prefs.h"  // FourCC
#include "ui/dialogs/control_ops.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/skin/colour_scheme.h"
#include "ui/widgets/modal_loop.h"
#include "ui/widgets/radio_push_button.h"
#include "ui/widgets/screen_form.h"
#include "ui/widgets/widget_factory.h"
#include "ui/widgets/window_handlers.h"

namespace {

constexpr uint16_t kMenuModal = 129;
constexpr uint32_t kCommandTitleOk = 1;  // the platform's title-bar OK
constexpr uint8_t kControlFont = 6;
constexpr uint32_t kWordSizeChars = 19;
// OK and Cancel clicks come inside the button's own click handling; the pane
// acts on them from its loop instead, so the word-size alert's modal loop
// never runs inside the button's event.
constexpr uint32_t kMsgFinishLater = kMsgUser + 0x7F0;

PrefsPaneHooks g_hooks;

struct PrefPane : NativeWidget {
  uint16_t result;  // 0 while open, then kPrefsOk or kPrefsCancel
  bool loaded;      // the controls were filled
  bool toWordSize;  // the word size was refused: it takes the focus back when the pane is active again
};

PrefPane* AsPane(Widget* w) { return w && w->tag == FourCC("PREF") ? static_cast<PrefPane*>(w) : nullptr; }

// The brush the controls other than OK and Cancel are given for their
// background: one for the process, like the platform's stock white brush.
HostBrush* WhiteBrush() {
  static HostBrush* brush = HostCreateSolidBrush(kHostWhite);
  return brush;
}

bool Inside(HostWindow window, HostWindow ancestor) {
  for (; window; window = HostParent(window))
    if (window == ancestor) return true;
  return false;
}

bool IsPen(uint32_t type) { return type == kMsgPenDown || type == kMsgPenMove || type == kMsgPenUp; }
bool IsKey(uint32_t type) { return type == kMsgKeyDown || type == kMsgKeyUp || type == kMsgChar; }

void SelectButton(HostWindow pane, uint32_t id) {
  if (HostWindow button = HostChildById(pane, static_cast<uint16_t>(id))) RadioSelectInGroup(button);
}

uint16_t Selected(HostWindow pane, uint16_t firstId) {
  HostWindow first = HostChildById(pane, firstId);
  return first ? RadioGroupSelection(first) : 0;
}

void SetFonts(PrefPane* p) {
  HostFont* font = fontPlatformHandle(kControlFont);
  if (!font) return;
  HostForEachChild(
      p->window,
      [](HostWindow child, void* f) { HostSendMessage(child, kMsgSetFont, 0, reinterpret_cast<uintptr_t>(f)); },
      font);
}

void FillSchemes(HostWindow window) {
  HostWindow combo = HostChildById(window, kPrefsSchemeList);
  if (!combo) return;
  HostComboReset(combo);
  if (buildSchemeList() != ERR_NONE) return;
  for (uint32_t i = 0; i < schemeCount(); ++i)
    if (HostComboAdd(combo, schemeName(i), schemeId(i)) < 0) break;
  const uint16_t at = schemeIndex(currentColourSchemeId());
  if (at != 0xFFFF) HostComboSelect(combo, at);
}

// Form loaded: full screen, the control font, and every control from the
// calculator state and the preferences.
void Initialise(PrefPane* p) {
  if (p->loaded) return;
  p->loaded = true;
  if (Widget* parent = p->parent) {
    Rect screen;
    parent->ops->getContentRect(parent, &screen);
    p->ops->setBounds(p, screen);
  }
  SetFonts(p);
  const HostWindow w = p->window;
  const uint8_t digits = CalcGetDigits();
  SelectButton(w, digits < 10 ? kPrefsFirstDigits + digits : kPrefsDigitsAll);
  if (CalcGetDisplayFormat() <= kFormatEngineering) SelectButton(w, kPrefsFirstFormat + CalcGetDisplayFormat());
  if (CalcGetAngleMode() <= kAngleGrads) SelectButton(w, kPrefsFirstAngle + CalcGetAngleMode());
  if (CalcGetPayment() <= kPaymentEnd) SelectButton(w, kPrefsFirstPayment + CalcGetPayment());
  if (CalcGetBase() <= kBaseBinary) SelectButton(w, kPrefsFirstBase + CalcGetBase());
  if (HostWindow edit = HostChildById(w, kPrefsWordSize)) {
    HostEditSetLimit(edit, kWordSizeChars);
    HostEditSetDigitsOnly(edit, true);
  }
  // Enter applies, so OK is the button drawn as the default.
  HostButtonSetDefault(HostChildById(w, kPrefsOk), true);
  HostButtonSetDefault(HostChildById(w, kPrefsCancel), false);
  const std::u16string bits = [] {
    std::string s = std::to_string(CalcGetWordSize());
    return std::u16string(s.begin(), s.end());
  }();
  CtlSetText(w, kPrefsWordSize, bits.c_str());
  FillSchemes(w);
  const uint8_t flags = CalcGetPrefFlags();
  CtlSetCheck(w, kPrefsQuietButtons, flags & kPrefQuietButtons);
  CtlSetCheck(w, kPrefsMoreStack, flags & kPrefMoreStack);
  CtlSetCheck(w, kPrefsFourLevelStack, flags & kPrefFourLevelStack);
}

void FocusWordSize(PrefPane* p) {
  if (HostWindow edit = HostChildById(p->window, kPrefsWordSize)) {
    HostSetFocus(edit);
    HostEditSetSelection(edit, 0, -1);
  }
}

// OK: the word size is checked before anything changes.
bool Apply(PrefPane* p) {
  const HostWindow w = p->window;
  char16_t text[kWordSizeChars + 1] = {};
  CtlGetText(w, kPrefsWordSize, text, kWordSizeChars + 1);
  const uint64_t bits = PrefsWordSizeFromText(text);
  if (bits < static_cast<uint64_t>(kMinWordSize) || bits > static_cast<uint64_t>(kMaxWordSize)) {
    AlertShow(w, kAlertWordSizeRange);
    // Back to the entry, ready to be typed over; again when the desktop
    // gives the window back its focus, which it restores to the button.
    FocusWordSize(p);
    p->toWordSize = true;
    return false;
  }
  const int32_t row = ComboGetSel(w, kPrefsSchemeList);
  // With no row chosen the loaded scheme stays (a scheme id of 0 would leave
  // the calculator without colours).
  const uint16_t scheme = row >= 0 ? schemeId(static_cast<uint32_t>(row)) : 0;
  const uint16_t digits = Selected(w, kPrefsFirstDigits);
  const uint16_t format = Selected(w, kPrefsFirstFormat);
  const uint16_t angle = Selected(w, kPrefsFirstAngle);
  const uint16_t payment = Selected(w, kPrefsFirstPayment);
  const uint16_t base = Selected(w, kPrefsFirstBase);
  const bool quiet = CtlGetCheck(w, kPrefsQuietButtons);
  const bool more = CtlGetCheck(w, kPrefsMoreStack);
  const bool four = CtlGetCheck(w, kPrefsFourLevelStack);

  CalcSetWordSize(static_cast<unsigned>(bits));
  if (scheme != 0) {
    setSchemePreference(scheme);
    loadColourScheme(scheme);
  }
  // A group with nothing chosen leaves its mode as it is.
  if (digits) CalcSetDigits(((digits % 256u) + 13u) % 256u);
  if (format) CalcSetDisplayFormat(format - kPrefsFirstFormat);
  if (angle) CalcSetAngleMode(angle - kPrefsFirstAngle);
  if (payment) CalcSetPayment(payment - kPrefsFirstPayment);
  if (base) CalcSetBase(base - kPrefsFirstBase);
  CalcSetPrefFlags(kPrefQuietButtons, quiet);
  CalcSetPrefFlags(kPrefMoreStack, more);
  CalcSetPrefFlags(kPrefFourLevelStack, four);
  CalcSetStackDepth(four ? 4 : kStackLevels);
  return true;
}

void Finish(PrefPane* p, uint16_t result) {
  p->ops->hide(p, 1);
  p->result = result;
}

void Confirm(PrefPane* p) {
  if (p->result == 0 && Apply(p)) Finish(p, kPrefsOk);
}

void Dismiss(PrefPane* p) {
  if (p->result == 0) Finish(p, kPrefsCancel);
}

// The controls the Tab key visits, in the form's order: the chosen button of
// each row of choices (its first when none is chosen), and the other
// controls that take input.
std::vector<HostWindow> TabStops(PrefPane* p) {
  std::vector<HostWindow> stops;
  for (uint16_t i = 0; i < p->childCount; ++i) {
    Widget* c = p->children[i];
    HostWindow window = c->ops->nativeWindow(c);
    if (!window || !HostIsVisible(window) || window == p->window) continue;
    switch (c->tag) {
      case FourCC("Tab "): {
        const uint16_t chosen = RadioGroupSelection(window);
        const bool first = RadioGroupStart(window) == window;
        if (chosen ? chosen == c->id : first) stops.push_back(window);
        break;
      }
      case FourCC("cBox"): case FourCC("eTxt"): case FourCC("Chec"): case FourCC("PBtn"): case FourCC("DBtn"):
        stops.push_back(window);
        break;
      default:
        break;
    }
  }
  return stops;
}

void FocusStop(PrefPane* p, int step) {
  const std::vector<HostWindow> stops = TabStops(p);
  if (stops.empty()) return;
  const HostWindow focus = HostFocus();
  size_t at = 0;
  while (at < stops.size() && !Inside(focus, stops[at])) ++at;
  size_t next;
  if (at == stops.size())
    next = step > 0 ? 0 : stops.size() - 1;
  else
    next = (at + stops.size() + static_cast<size_t>(step)) % stops.size();
  HostSetFocus(stops[next]);
  if (HostControlId(stops[next]) == kPrefsWordSize) HostEditSetSelection(stops[next], 0, -1);
}

// Keys the pane keeps for itself: Enter applies, Escape cancels (Enter on the
// focused Cancel cancels too), Tab and Shift+Tab move between the controls.
bool Keyboard(PrefPane* p, const HostMessage& m) {
  if (m.type != kMsgKeyDown) return false;
  const uint32_t modifiers = static_cast<uint32_t>(m.lparam) & ~kModKeypad;
  switch (m.word) {
    case kKeyReturn:
      if (modifiers & (kModControl | kModAlt)) return false;
      if (HostControlId(HostFocus()) == kPrefsCancel && Inside(HostFocus(), p->window))
        Dismiss(p);
      else
        Confirm(p);
      return true;
    case kKeyEscape:
      Dismiss(p);
      return true;
    case kKeyTab:
      if (modifiers & (kModControl | kModAlt)) return false;
      FocusStop(p, (modifiers & kModShift) ? -1 : 1);
      return true;
    default:
      return false;
  }
}

uint32_t PaneHandleEvent(Widget* w, const WidgetEvent& received, uintptr_t* result);
void PanePaint(Widget* w, const Rect& update);
void PaneActivate(Widget* w, const WidgetEvent& event);
void PaneTearDown(Widget*) { freeSchemeList(); }

ScreenForm g_screen{ScreenFormParts{.tag = FourCC("PREF"),
                                    .base = &kNativeWidgetOps,
                                    .handleEvent = PaneHandleEvent,
                                    .tearDown = PaneTearDown,
                                    .paint = PanePaint,
                                    .activate = PaneActivate,
                                    .setMenuBar = &g_hooks.setMenuBar,
                                    .setDoneButton = &g_hooks.setDoneButton,
                                    .menuBar = kMenuModal}};

void PaneActivate(Widget* w, const WidgetEvent& event) {
  kNativeWidgetOps.activate(w, event);
  if ((event.word & 0xFFFF) == 0) return;
  auto* p = static_cast<PrefPane*>(w);
  g_screen.ShowDone(true);
  if (g_hooks.setMenuBar) g_hooks.setMenuBar(kMenuModal);
  if (p->result != 0) return;
  if (p->toWordSize) {
    p->toWordSize = false;
    FocusWordSize(p);
  } else if (!Inside(HostFocus(), p->window)) {
    FocusStop(p, 1);
  }
}

uint32_t PaneHandleEvent(Widget* w, const WidgetEvent& received, uintptr_t* result) {
  auto* p = static_cast<PrefPane*>(w);
  WidgetEvent event = received;
  // Commands are reclassified as the pane dispatcher does: a button's click
  // becomes 1029, a menu or title-bar command 1028.
  event.type = reclassifyEvent(received);
  if (event.type != received.type) event.word &= 0xFFFF;
  switch (event.type) {
    case kEvFormLoaded:
      Initialise(p);
      return 1;
    case kEvActivate:
    case kEvFormOpened:  // built, or the main window was activated
      p->ops->activate(p, event);
      return 1;
    case kEvButtonClicked:
      if (event.word == kPrefsOk || event.word == kPrefsCancel)
        HostPostMessage(p->window, kMsgFinishLater, event.word, 0);
      return 1;
    case kMsgFinishLater:
      if (event.word == kPrefsOk) Confirm(p);
      if (event.word == kPrefsCancel) Dismiss(p);
      return 1;
    case kEvCommand:
    case kEvMenuCommand:
      if ((event.word & 0xFFFF) != kCommandTitleOk) return 0;
      Confirm(p);
      return 1;
    case kEvHelp:
      HostShowHelp(kPrefsHelpCommandLine);
      return 1;
    case kEvEditColour:
    case kEvButtonColour:
    case kEvStaticColour: {
      const uint16_t id = HostControlId(reinterpret_cast<HostWindow>(event.lparam));
      if (id == kPrefsOk || id == kPrefsCancel) return 0;
      *result = reinterpret_cast<uintptr_t>(WhiteBrush());
      return 1;
    }
    case kEvEraseBackground:
      *result = 1;
      return 1;
    default:
      return kNativeWidgetOps.handleEvent(w, event, result);
  }
}

void PanePaint(Widget* w, const Rect& update) {
  Rect content;
  w->ops->getContentRect(w, &content);
  setBackColour(MakeColour(255, 255, 255));
  eraseRect(content);
  kNativeWidgetOps.paint(w, update);
}


// The form record asks for a pop-up; on the desktop the pane is a hidden
// child of the main window until runPreferences shows it over the form there.
Widget* MakePrefPane(Widget* parent, uint32_t, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                     const char16_t* caption, Status* status) {
  auto* p = static_cast<PrefPane*>(WidgetAlloc(sizeof(PrefPane)));
  if (!p) {
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  p->result = 0;
  p->loaded = false;
  p->toWordSize = false;
  const uint32_t childStyle = (style & ~(kStylePopup | kStyleVisible)) | (parent ? kStyleChild : 0);
  *status = initNativeWidget(p, g_screen.Ops(), parent, FourCC("PREF"), id, bounds, childStyle, extra, caption);
  return p;
}

}  // namespace

void PrefsPaneSetHooks(const PrefsPaneHooks& hooks) { g_hooks = hooks; }

void PrefsPaneInstall() {
  RadioPushButtonInstall();
  WidgetSetFactory(FourCC("PREF"), MakePrefPane);
}

uint16_t runPreferences(Widget* pane) {
  PrefPane* p = AsPane(pane);
  if (!p || !HostIsWindow(p->window)) return 0;
  const HostWindow window = p->window;
  // Filled now rather than when the queued form-loaded event comes, so the
  // pane never shows empty.
  Initialise(p);
  p->ops->show(p);
  HostBringToFront(window);
  p->ops->activate(p, WidgetEvent{window, kEvActivate, 1, 0});
  // The command bar is the pane's while it runs: its OK confirms; the
  // commands of the form under it wait, and a request to close the main
  // window cancels the pane first.
  ModalLoop loop(window, ModalLoop::Kind::kDialog);
  if (g_hooks.shown) g_hooks.shown(window);
  HostMessage m{};
  while (HostIsWindow(window) && p->result == 0) {
    if (!HostGetMessage(&m)) {
      HostPostQuit(static_cast<int32_t>(m.word));
      return 0;
    }
    // The bar's OK: command 1 for the main window, the pane's parent.
    if (m.type == kMsgCommand && (m.word & 0xFFFF) == kHostCommandDone && m.window == HostParent(window)) {
      Confirm(p);
      continue;
    }
    const ModalLoop::Verdict verdict = loop.screen(m);
    if (verdict == ModalLoop::Verdict::kHeld) continue;
    if (verdict == ModalLoop::Verdict::kEnd) {
      Dismiss(p);
      break;
    }
    // Modal: the pen works only in the pane, and keys typed elsewhere do
    // nothing but their accelerators (Ctrl+Q still quits).
    if ((IsPen(m.type) || IsKey(m.type)) && !Inside(m.window, window)) {
      if (m.type == kMsgKeyDown) HostTranslateAccelerator(m);
      continue;
    }
    if (Keyboard(p, m)) continue;
    HostProcessMessage(m);
  }
  return HostIsWindow(window) ? p->result : 0;
}

uint16_t prefsPaneResult(Widget* pane) {
  PrefPane* p = AsPane(pane);
  return p ? p->result : 0;
}

uint64_t PrefsWordSizeFromText(const char16_t* text) {
  if (!text || !*text) return 0;
  uint64_t value = 0;
  uint32_t count = 0;
  for (const char16_t* c = text; *c; ++c) {
    if (*c < u'0' || *c > u'9' || ++count > kWordSizeChars) return 0;
    value = value * 10 + static_cast<uint64_t>(*c - u'0');
  }
  return value;
}
