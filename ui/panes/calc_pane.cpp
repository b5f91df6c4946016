#include "ui/panes/calc_pane.h"

#include <algorithm>
#include <string_view>
#include <iterator>

#include "engine/calc_state.h"
#include "host/menu_bar.h"
#include "host/message_loop.h"
#include "engine/entry_keys.h"
#include "engine/history.h"
#include "engine/integer_ops.h"
#include "engine/key_press.h"
#include "engine/notifier.h"
#include "engine/number_format.h"
#include "engine/number_parse.h"
#include "engine/operations.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/sound.h"
#include "programs/program.h"
#include "programs/runner.h"
#include "resources/records.h"
#include "ui/display/display.h"
#include "ui/panes/calc_keyboard.h"
#include "ui/panes/key_tips.h"
#include "ui/keypad/keypad.h"
#include "ui/keypad/page_bar.h"
#include "ui/keypad/soft_row.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/program_list/program_list.h"
#include "ui/skin/colour_scheme.h"
#include "ui/tables/scroll_table.h"
#include "ui/widgets/widget_factory.h"

namespace {

constexpr int kChannelCommands = 8;
constexpr uint16_t kMenuCalculator = 125;
constexpr uint16_t kFormCalculator = 2000;
constexpr uint16_t kFormDebugger = 5201;
constexpr uint16_t kUserKeyHigh = 0x27;

CalcPaneHooks g_hooks;
const char16_t* g_note = u"";  // a refused copy or paste, until the next key

Display* DisplayOf(Pane* pane) { return static_cast<Display*>(findChild(pane, kResDisplay, 0)); }
Keypad* KeypadOf(Pane* pane) { return static_cast<Keypad*>(findChild(pane, kResKeypad, 0)); }
SoftRow* SoftRowOf(Pane* pane) { return static_cast<SoftRow*>(findChild(pane, kComponentSoftRow, 0)); }
PageBar* PageBarOf(Pane* pane) { return static_cast<PageBar*>(findChild(pane, kResBar, 0)); }

void Click() {
  if (!(CalcGetPrefFlags() & kPrefQuietButtons)) SoundPlay(kSoundClick);
}

void OpenForm(uint16_t id) {
  if (g_hooks.openForm) g_hooks.openForm(id);
}

// Opened by a run from here, the debugger comes back here, whatever form
// opened it last time.
void OpenDebugger() {
  if (g_hooks.openDebugger)
    g_hooks.openDebugger(kFormCalculator);
  else
    OpenForm(kFormDebugger);
}

// Every keypad of the pane (its own and the soft-key row's).
template <typename F>
void ForEachKeypad(Pane* pane, F f) {
  if (Keypad* k = KeypadOf(pane)) f(k);
  if (SoftRow* row = SoftRowOf(pane))
    if (Keypad* k = softRowKeypad(row)) f(k);
}

// Repaints every window of the subtree: a new scheme changes them all, and
// invalidating the pane's own window does not reach its children's.
void InvalidateWindows(Widget* w) {
  if (w->flags & kWidgetHasWindow) HostInvalidate(w->ops->nativeWindow(w), nullptr, false);
  for (uint16_t i = 0; i < w->childCount; ++i) InvalidateWindows(w->children[i]);
}

void RefreshKeyLabels(Pane* pane) {
  Keypad* keypad = KeypadOf(pane);
  if (!keypad) return;
  // The open function set's labels on their keys (the built-in set: the
  // keypad's own keys).
  ApplyFunctionSet(keypad);
  redraw(pane, nullptr);
  HostInvalidate(keypad->window, nullptr, false);
}

int OnSkinChanged(void* listener, int, uint32_t) {
  auto* pane = static_cast<Pane*>(listener);
  ForEachKeypad(pane, [](Keypad* k) { dropImage(k); });
  InvalidateWindows(pane);
  return 1;
}

int OnFunctionSetChanged(void* listener, int channel, uint32_t mask) {
  if (channel == kChannelEngine && !(mask & kChangeSeparators)) return 1;
  RefreshKeyLabels(static_cast<Pane*>(listener));
  return 1;
}

void CopyX();
void PasteX(Pane* pane);

// The Edit menu follows whether there is anything to undo or redo; it is
// told only when that changes, so a key pays nothing for it.
void HistoryChanged() {
  static int shown = -1;
  const int now = (HistoryCanUndo() ? 1 : 0) | (HistoryCanRedo() ? 2 : 0);
  if (now == shown) return;
  shown = now;
  if (g_hooks.historyChanged) g_hooks.historyChanged();
}

// Undo and redo, with the display's updates held as for a key.
void UndoRedo(Pane* pane, bool redo) {
  Display* display = DisplayOf(pane);
  if (display) suspendUpdates(display);
  const bool done = redo ? HistoryRedo() : HistoryUndo();
  if (display) resumeUpdates(display);
  HostUpdateWindow(pane->window);
  if (display) HostUpdateWindow(display->window);
  if (!done) SoundPlay(kSoundStop);
  HistoryChanged();
}

// Edit > Copy and Paste and the display's menu do what Ctrl+C and Ctrl+V do.
int OnCommand(void* listener, int, uint32_t command) {
  switch (command) {
    case kCmdCopy:
      CopyX();
      return 1;
    case kCmdPaste:
      PasteX(static_cast<Pane*>(listener));
      return 1;
    case kCmdUndo:
    case kCmdRedo:
      UndoRedo(static_cast<Pane*>(listener), command == kCmdRedo);
      return 1;
    case kCmdNewProgram:
    case kCmdEditProgram:
    case kCmdDebugProgram:
      return CalculatorProgramCommand(command);
    default:
      return 0;
  }
}

const HostMenuItem kDisplayMenu[] = {
    {static_cast<uint16_t>(kCmdCopy), u"Copy", {kModControl, 'C'}},
    {static_cast<uint16_t>(kCmdPaste), u"Paste", {kModControl, 'V'}},
    {static_cast<uint16_t>(kCmdStack), u"Stack View"},
    {static_cast<uint16_t>(kCmdRegisters), u"Registers"},
};

// The right button on the display: its menu at the pointer, the choice
// carried out as the command it names.
void DisplayMenu(Display* display, uintptr_t at) {
  const HostPoint p = HostUnpackPoint(at);
  if (const uint16_t command = HostPopupMenu(display->window, p.x, p.y, kDisplayMenu, std::size(kDisplayMenu)))
    NotifyDispatch(kChannelCommands, command);
}

void RefreshRunStopKey(Pane* pane) {
  if (Keypad* k = KeypadOf(pane)) refreshRunStopKey(k);
}

// Runs what a key does between the halves of the one-shot rule, with the
// display's updates held, then repaints and clicks. A key while "-e-" shows
// only clears it.
template <typename F>
void PressKey(Pane* pane, F action) {
  if (!KeyPressBegin()) return;
  Display* display = DisplayOf(pane);
  if (display) suspendUpdates(display);
  action();
  KeyPressEnd();
  if (display) resumeUpdates(display);
  HostUpdateWindow(pane->window);
  if (display) HostUpdateWindow(display->window);
  Click();
}

// What the tape calls a run from a user key: "run LOAN".
std::u16string RunWords(uint16_t code) {
  if (code >> 8 != kUserKeyHigh || !RunnerIsLoaded() || !RunnerProgram()) return {};
  const std::vector<std::u16string> names = ProgramLabelNames(RunnerProgram());
  const size_t symbol = code & 0xFF;
  return u"run " + (symbol < names.size() ? names[symbol] : std::u16string(u"?"));
}

void RunKey(Pane* pane, uint16_t code);

// A key's operation is one undo level (a program it runs, the whole run).
void KeyActivated(Pane* pane, uint16_t code) {
  HistoryBegin();
  RunKey(pane, code);
  HistoryEnd(code < 255 ? code : kOperationNone, code < 255 ? std::u16string() : RunWords(code));
  HistoryChanged();
}

void RunKey(Pane* pane, uint16_t code) {
  PressKey(pane, [pane, code] {
    if (code >> 8 == kUserKeyHigh) {
      if (RunnerIsLoaded()) {
        const int before = RunnerState();
        RunnerStart(code & 0xFF);
        if (RunnerState() == kRunSuspended)
          OpenDebugger();
        else if (RunnerState() != before)
          RefreshRunStopKey(pane);
      }
    } else if (code == kOpRunStop && RunnerIsLoaded() && RunnerState() == kRunStopped) {
      RunnerContinue();
      if (RunnerState() == kRunSuspended) OpenDebugger();
      RefreshRunStopKey(pane);
    } else if (code < 255) {
      if (code < 18) CalcSetStatus(kStatusInput, true);
      uint8_t step[16] = {static_cast<uint8_t>(code)};
      CalcExecute(step);
    }
  });
}

// A keyboard key is the keypad key with that identity: it gives that key's
// operation in the current shift state, as a tap would. The keypad's keys
// carry assigned labels too, so a typed key follows them.
uint32_t PressKeypadKey(Pane* pane, uint8_t identity) {
  Keypad* keypad = KeypadOf(pane);
  Key* key = nullptr;
  for (uint32_t i = 0; keypad && i < keypadKeyCount(keypad) && !key; ++i)
    if (keypadKey(keypad, i)->identity == identity) key = keypadKey(keypad, i);
  if (!key) {
    // A layout without an f key has no f functions to choose.
    if (identity == op::kShiftF || identity == op::kShiftG) return 0;
    KeyActivated(pane, identity);
    return 1;
  }
  const uint16_t operation = keyOperation(key, CalcGetShift());
  if (operation == kOpXeq)
    openXeqList(key);
  else
    KeyActivated(pane, operation);
  return 1;
}

uint32_t PressSoftKey(Pane* pane, uint32_t index) {
  SoftRow* row = SoftRowOf(pane);
  Keypad* keypad = row ? softRowKeypad(row) : nullptr;
  if (!keypad || index >= keypadKeyCount(keypad)) return 0;
  KeyActivated(pane, keyOperation(keypadKey(keypad, index), CalcGetShift()));
  return 1;
}

// Escape takes back what is pending, else the number being keyed; with
// neither there is nothing to cancel.
uint32_t Cancel(Pane* pane) {
  if (CalcTestStatus(kStatusError) || CalcGetKeyState() != 0) {
    // A key that does nothing: the one-shot rule uses the shift or prefix up.
    KeyActivated(pane, kOpNone);
    return 1;
  }
  if (!CalcTestStatus(kStatusEntry)) return 0;
  HistoryBegin();
  PressKey(pane, [] { EntryAbandon(); });
  HistoryEnd(kOperationNone);
  HistoryChanged();
  return 1;
}

uint32_t ArrowKey(Pane* pane, uint32_t key) {
  if (PageBar* bar = PageBarOf(pane)) {
    stepBarSelection(bar, key == kKeyUp ? 1 : -1);
    if (SoftRow* row = SoftRowOf(pane)) {
      showSoftPage(row, selectedButtonId(bar) - kFirstPageButton);
      redraw(pane, &row->bounds);
    }
    return 1;
  }
  if (CalcTestStatus(kStatusError)) {
    KeyPressClearError();
    return 0;
  }
  Display* display = DisplayOf(pane);
  if (display) suspendUpdates(display);
  HistoryBegin();
  CalcFinishEntry();
  if (key == kKeyUp)
    CalcRollUp();
  else
    CalcRollDown();
  HistoryEnd(key == kKeyUp ? op::kRollUp : op::kRollDown);
  if (display) resumeUpdates(display);
  HistoryChanged();
  Click();
  return 1;
}

// The note of a refused copy or paste shows on the display's message line
// and in the title bar until the next key or a copy or paste that works.
void SetNote(const char16_t* note) {
  if (std::u16string_view(note) == g_note) return;
  if (*g_note && CalcGetAnnunciator() == g_note) CalcSetAnnunciator(u"");
  g_note = note;
  if (*note) CalcSetAnnunciator(note);
  if (g_hooks.showNote) g_hooks.showNote(note);
}

void Refuse(const char16_t* note) {
  SoundPlay(kSoundStop);
  SetNote(note);
}

void CopyX() {
  // "-e-" and Inf are not numbers that read back: the copy is refused.
  std::u16string text;
  if (CalcTestStatus(kStatusError) || !g_hooks.copyText || !CalcCopyText(&text)) {
    Refuse(kNoteCopyRefused);
    return;
  }
  SetNote(u"");
  g_hooks.copyText(text);
}

uint32_t Keyboard(Pane* pane, const KeyboardCommand& command) {
  if (command.action != KeyboardAction::kNone) SetNote(u"");
  switch (command.action) {
    case KeyboardAction::kKey: return PressKeypadKey(pane, static_cast<uint8_t>(command.value));
    case KeyboardAction::kOperation: KeyActivated(pane, command.value); return 1;
    case KeyboardAction::kCancel: return Cancel(pane);
    case KeyboardAction::kSoftKey: return PressSoftKey(pane, command.value);
    case KeyboardAction::kUp: return ArrowKey(pane, kKeyUp);
    case KeyboardAction::kDown: return ArrowKey(pane, kKeyDown);
    case KeyboardAction::kNone: break;
  }
  return 0;
}

void PasteX(Pane* pane) {
  std::u16string text;
  double value = 0;
  if (!g_hooks.pasteText || !g_hooks.pasteText(&text) || !ParsePastedNumber(text, CalcGetBase(), &value)) {
    Refuse(kNotePasteRefused);
    return;
  }
  Display* display = DisplayOf(pane);
  if (display) suspendUpdates(display);
  if (CalcTestStatus(kStatusError)) KeyPressClearError();
  SetNote(u"");
  HistoryBegin();
  CalcPasteNumber(text);
  HistoryEnd(kOperationNone, u"Paste");
  if (display) resumeUpdates(display);
  HistoryChanged();
  SoundPlay(kSoundClick);
}

uint32_t CalcHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  auto* pane = static_cast<Pane*>(w);
  switch (event.type) {
    case kEvKeyActivated:
      SetNote(u"");
      KeyActivated(pane, static_cast<uint16_t>(event.word));
      return 1;
    case kEvChar: {
      const auto c = static_cast<char16_t>(event.word);
      if (c == kCharCopy || c == kCharPaste) return NotifyDispatch(kChannelCommands, c == kCharCopy ? kCmdCopy : kCmdPaste);
      if (c == kCharUndo || c == kCharRedo) {
        const bool redo = c == kCharRedo || (event.lparam & kModShift);
        return NotifyDispatch(kChannelCommands, redo ? kCmdRedo : kCmdUndo);
      }
      return Keyboard(pane, KeyboardCharCommand(c, static_cast<uint32_t>(event.lparam)));
    }
    case kEvKeyDown:
      return Keyboard(pane, KeyboardKeyCommand(event.word, static_cast<uint32_t>(event.lparam)));
    case kEvBarActivated: {
      PageBar* bar = PageBarOf(pane);
      SoftRow* row = SoftRowOf(pane);
      if (bar && row) {
        showSoftPage(row, selectedButtonId(bar) - kFirstPageButton);
        redraw(pane, &row->bounds);
      }
      return 1;
    }
    case kEvDisplayTapped:
      NotifyDispatch(kChannelCommands, kCmdStack);
      return 1;
    case kMsgPenHold:
      if (Display* display = DisplayOf(pane); display && event.window == display->window) {
        DisplayMenu(display, event.lparam);
        return 1;
      }
      return kPaneOps.handleEvent(w, event, result);
    case kEvFormOpened:  // the main window was activated
      pane->ops->activate(pane, event);
      return 1;
    case kEvKeyPressed:  // the input panel changed: nothing to fit on a desktop
      return 1;
    default:
      return kPaneOps.handleEvent(w, event, result);
  }
}

void CalcActivate(Widget* w, const WidgetEvent& event) {
  kPaneOps.activate(w, event);
  if ((event.word & 0xFFFF) == 0) return;
  if (g_hooks.setMenuBar) g_hooks.setMenuBar(kMenuCalculator);
  auto* pane = static_cast<Pane*>(w);
  // Keys typed go to the pane (the display forwards what it does not use).
  HostSetFocus(pane->window);
}

void CalcDestroy(Widget* w, uint32_t deleteSelf) {
  NotifyUnregister(kChannelSkin, w);
  NotifyUnregister(kChannelFunctionSet, w);
  NotifyUnregister(kChannelEngine, w);
  NotifyUnregister(kChannelCommands, w);
  kPaneOps.destroy(w, deleteSelf);
}

const WidgetOps* CalcOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = kPaneOps;
    o.handleEvent = CalcHandleEvent;
    o.activate = CalcActivate;
    o.destroy = CalcDestroy;
    return o;
  }();
  return &ops;
}

// In a layout whose page bar lies on the display, the display's window gives
// up the bar's rectangle so the bar shows through and takes its taps.
void UncoverPageBar(Pane* pane) {
  Display* display = DisplayOf(pane);
  PageBar* bar = PageBarOf(pane);
  if (!display || !bar || !RectsIntersect(display->bounds, bar->bounds)) return;
  const Rect& d = display->bounds;
  const Rect& b = bar->bounds;
  const Rect cut{std::max(b.left, d.left) - d.left, std::max(b.top, d.top) - d.top,
                 std::min(b.right, d.right) - d.left, std::min(b.bottom, d.bottom) - d.top};
  displayGiveUp(display, cut);
}

}  // namespace

void CalcPaneSetHooks(const CalcPaneHooks& hooks) { g_hooks = hooks; }

Pane* createCalcPane(Widget* parent, uint16_t layoutId, const Rect& bounds, uint32_t style, const char16_t* caption,
                     Status* status) {
  KeypadInstallClasses();
  DisplayInstallClass();
  TablesInstall();
  auto* pane = static_cast<Pane*>(WidgetAlloc(sizeof(Pane)));
  if (!pane) {
    *status = ERR_NO_MEMORY;
    return nullptr;
  }
  *status = initPane(pane, CalcOps(), parent, FourCC("Calc"), kCalcPaneId, &bounds, style, 0, caption);
  if (pane->window) HostShowWindow(pane->window, false);
  setFlag(pane, kWidgetVisible, false);
  if (*status != ERR_NONE) return pane;
  // Components are placed in the pane's own window, whose client area starts
  // at its corner.
  *status = buildLayout(pane, layoutId, 0, 0);
  if (*status == ERR_NONE) {
    UncoverPageBar(pane);
    ForEachKeypad(pane, [](Keypad* k) { KeypadShowTips(k); });
  }
  if (*status == ERR_NONE) *status = NotifyRegister(kChannelSkin, pane, OnSkinChanged);
  if (*status == ERR_NONE) *status = NotifyRegister(kChannelFunctionSet, pane, OnFunctionSetChanged);
  if (*status == ERR_NONE) *status = NotifyRegister(kChannelEngine, pane, OnFunctionSetChanged);
  if (*status == ERR_NONE) *status = NotifyRegister(kChannelCommands, pane, OnCommand);
  if (*status != ERR_NONE) {
    setFlag(pane, kWidgetFailed, true);
    return pane;
  }
  RefreshKeyLabels(pane);
  if (g_hooks.setMenuBar) g_hooks.setMenuBar(kMenuCalculator);
  pane->ops->show(pane);
  return pane;
}

uint16_t CalcPaneLayout() {
  const uint16_t id = layoutPreference();
  return id == 1000 ? 1300 : id;
}

Rect CalcLayoutExtent(uint16_t layoutId) {
  const LayoutRecord* layout = ResourceGet<LayoutRecord>(layoutId);
  if (!layout) return {0, 0, 0, 0};
  const int32_t scaleClass = LayoutRecordScaleClass(*layout);
  Rect extent{0, 0, 0, 0};
  for (uint32_t i = 0; i < layout->componentCount; ++i) {
    const LayoutComponent& c = layout->components[i];
    const Rect r = ResourceRect(c.x, c.y, c.width, c.height, scaleClass);
    extent.right = std::max(extent.right, r.right);
    extent.bottom = std::max(extent.bottom, r.bottom);
  }
  ResourceRelease(layout);
  return extent;
}

bool CalcPasteNumber(const std::u16string& text) {
  double value = 0;
  const uint32_t base = CalcGetBase();
  if (!ParsePastedNumber(text, base, &value)) return false;
  if (base != kBaseDecimal) value = Wrap(value);
  CalcSetStatus(kStatusEntry, false);  // a number being keyed is replaced
  CalcPush(value);
  return true;
}

bool CalcCopyText(std::u16string* text) {
  // X as it stands: the value being keyed counts, without finishing it.
  return FormatExact(CalcGetLevel(0), CalcGetBase(), text);
}

std::u16string CalcXLineText(Pane* pane) {
  Display* display = DisplayOf(pane);
  std::u16string text = display ? displayLineText(display, 0x100) : std::u16string();
  if (text.empty()) return text;
  // The display's layout (sign column, exponent) is for the eye.
  size_t first = 0, last = text.size();
  while (first < last && text[first] == u' ') ++first;
  while (last > first && text[last - 1] == u' ') --last;
  // "5." is how the display shows a whole number: the line reads "5".
  if (last > first + 1 && text[last - 1] == CalcGetDecimalSeparator() && !CalcTestStatus(kStatusEntry)) --last;
  return text.substr(first, last - first);
}

Widget* calcPaneDisplay(Pane* pane) { return DisplayOf(pane); }
Widget* calcPaneKeypad(Pane* pane) { return KeypadOf(pane); }
