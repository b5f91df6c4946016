#include "ui/debugger/debugger_form.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "engine/number_format.h"
#include "host/controls.h"
#include "host/message_loop.h"
#include "host/window.h"
#include "platform/alerts.h"
#include "platform/prefs.h"
#include "programs/program.h"
#include "programs/program_listing.h"
#include "programs/runner.h"
#include "programs/step_codec.h"
#include "ui/debugger/breakpoint_condition_dialog.h"
#include "ui/debugger/debugger_status.h"
#include "ui/debugger/call_stack_view.h"
#include "ui/display/display.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/draw/text.h"
#include "ui/editor/editor_form.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/shell/menu_bar_builder.h"
#include "ui/stack_view/stack_view.h"
#include "ui/tables/scroll_table.h"
#include "ui/widgets/geometry.h"
#include "ui/widgets/screen_form.h"
#include "ui/widgets/widget_events.h"
#include "ui/widgets/widget_factory.h"

namespace {

constexpr int kChannelCommands = 8;
constexpr uint16_t kFormCalculator = 2000;
constexpr uint16_t kAlertProblem = 3140;
constexpr uint16_t kAlertCorrupt = 3163;
constexpr uint16_t kAlertNotFound = 3160;
constexpr uint32_t kPrefCreator = FourCC("nbrQ");
constexpr uint8_t kRowFont = 6;
constexpr uint8_t kMarkerFont = 1;
constexpr uint8_t kOnKeyFont = 7;
constexpr int32_t kIndentUnits = 5;
constexpr int kRegisterLineClass = 2;
constexpr int kVariableLineClass = 0;
constexpr uint32_t kIfInElseIf = kEmbeddedIfAt;
constexpr ColourValue kBreakpointRed = MakeColour(255, 0, 0);
constexpr char16_t kMarker[] = u"R";
constexpr char16_t kCallTab[] = u"Call";
constexpr char16_t kCut[] = u"\u2026";
constexpr int kStackXRow = 15, kStackYRow = 14;

struct DebuggerState {
  Pane* form = nullptr;
  uint16_t returnForm = kFormCalculator;
  bool keepReturn = false;  // the form closes for the editor, which comes back here
  bool suspended = false;   // Step or Go is running the program
  bool stepsDirty = false;  // steps changed while suspended
  bool stored = false;      // the view state was stored as the form closed
  DebuggerViewState state;
  // Where the last run left the position (Run to Here goes on from there
  // when the user has chosen another row since), and whether it had ended.
  uint32_t restAt = 0;
  bool restEnded = false;
  DebuggerNote note = DebuggerNote::kNone;
  std::u16string status;
};
DebuggerState g;
DebuggerHooks g_hooks;
// The step list's window procedure from before StepKeys was installed. StepKeys passes on what it
// does not take itself, and uses HostDefaultProc while this is null.
HostWindowProc g_stepsProc = nullptr;

// Looked up afresh on each call. The result is null while no form is open, so callers test it
// before use.
ScrollTable* Table(uint16_t id) {
  return g.form ? static_cast<ScrollTable*>(findChild(g.form, FourCC("SLst"), id)) : nullptr;
}
NativeWidget* Frame() {
  return g.form ? static_cast<NativeWidget*>(findChild(g.form, FourCC("Fram"), kDebuggerTabs)) : nullptr;
}
Display* TheDisplay() {
  return g.form ? static_cast<Display*>(findChild(g.form, FourCC("sDSP"), kDebuggerDisplay)) : nullptr;
}

// RunnerProgram is asked only once the runner reports a program. Callers treat null as nothing to
// show or run.
Program* Loaded() { return RunnerIsLoaded() ? RunnerProgram() : nullptr; }

void ShowStatus() {
  if (!g.form) return;
  Program* p = Loaded();
  const int rest = p && !g.restEnded ? ProgramStepIndex(p, g.restAt) : -1;
  g.status = DebuggerStatusText(DebuggerPositionRow(), g.note, rest);
  if (auto* line = static_cast<NativeWidget*>(findChild(g.form, FourCC("LLab"), kDebuggerStatus)))
    HostSetText(line->window, g.status.c_str());
}

// A PROMPT of one of the debugger's runs waits: the line says so while its
// dialog is up (the engine's changes are held back until the run ends).
void PromptWaits(void*, bool) {
  ShowStatus();
  if (auto* line = g.form ? static_cast<NativeWidget*>(findChild(g.form, FourCC("LLab"), kDebuggerStatus)) : nullptr)
    HostUpdateWindow(line->window);
}

void RememberRest() {
  g.restAt = RunnerPosition();
  g.restEnded = RunnerEnded();
}

// Asks the shell to open the form to go back to; nothing is torn down here. Saving the view state
// and unregistering are left to the close event and DebuggerDestroy.
void Leave() {
  if (g_hooks.openForm) g_hooks.openForm(g.returnForm);
}

int32_t Selected(ScrollTable* t) { return t ? selection(t, nullptr) : -1; }

// The bound is tested before the byte is read, so a position at or past the end marker answers
// false.
bool IsElseIf(Program* p, uint32_t position) {
  return position < ProgramEndMarker(p) && ProgramRecordBytes(p)[position] == step::kElseIf;
}

// ---- the view state ----

int32_t ViewTop(int view) {
  switch (view) {
    case kViewStack: return g.state.stackTop;
    case kViewVariables: return g.state.variableTop;
    default: return g.state.registerTop;
  }
}

// The three views share one table, so its top row has to be saved under the current view before
// g.state.view changes. Stack and register tops are held to a byte: row 300 would be stored as
// 255.
void RememberViewTop() {
  ScrollTable* t = Table(kDebuggerView);
  if (!t) return;
  const uint16_t top = t->topRow;
  switch (g.state.view) {
    case kViewStack: g.state.stackTop = static_cast<uint8_t>(std::min<uint16_t>(top, 0xFF)); break;
    case kViewVariables: g.state.variableTop = top; break;
    default: g.state.registerTop = static_cast<uint8_t>(std::min<uint16_t>(top, 0xFF)); break;
  }
}

// The struct's raw bytes are the stored format, so a change to its layout needs a new
// kDebuggerPrefVersion. The top rows come from the tables, which must still exist here.
void StoreViewState() {
  RememberViewTop();
  if (ScrollTable* steps = Table(kDebuggerSteps)) g.state.stepTop = steps->topRow;
  uint8_t bytes[sizeof(DebuggerViewState)];
  std::memcpy(bytes, &g.state, sizeof bytes);
  PrefSet(kPrefCreator, kDebuggerPrefId, kDebuggerPrefVersion, bytes, sizeof bytes);
}

// ---- step rows ----

// The row's left part: the number, then the breakpoint column between two
// rules. The column's edges depend on the number's width, so each row
// measures its own (numbers from 1000 on are wider).
struct StepColumns {
  int32_t number;       // where the number starts
  int32_t columnLeft;   // the first rule
  int32_t columnRight;  // the second rule
  int32_t text;         // where the text starts before its indent
};

// Painting and hit testing both use this, so a tap is judged against the rules as drawn. With u =
// 1, left = 0, a number 12 wide and a marker 6 wide: number = 1, columnLeft = 1 + 12 + 1 = 14,
// columnRight = 14 + 1 + 7 + 6 = 28 and text = 31.
StepColumns ColumnsFor(int index, int32_t left) {
  const int32_t u = OnePixel();
  const uint8_t previous = setFont(kRowFont);
  const std::u16string number = DebuggerStepNumber(index);
  StepColumns c;
  c.number = left + u;
  c.columnLeft = c.number + textWidth(number.c_str(), static_cast<uint32_t>(number.size())) + u;
  // The marker is drawn in its own font, so its width must be measured in that font too.
  setFont(kMarkerFont);
  const int32_t markerWidth = charWidth(kMarker[0]);
  setFont(previous);
  c.columnRight = c.columnLeft + u + 7 * u + markerWidth;
  c.text = c.columnRight + 3 * u;
  return c;
}

// True for a label whose third byte gives both a row and a column other than 0. The index is not
// checked here; PaintStepRow does that first.
bool StepOnKey(Program* p, int index) {
  const uint8_t* s = ProgramRecordBytes(p) + ProgramStepAt(p, index);
  return s[0] == step::kLabel && PositionRow(s[2]) != 0 && PositionColumn(s[2]) != 0;
}

void PaintStepRow(uint32_t value, const Rect& row, bool selected) {
  eraseRect(row);
  Program* p = Loaded();
  const int index = static_cast<int>(value);
  if (!p || index >= ProgramStepCount(p)) return;
  const int32_t u = OnePixel();
  const uint8_t previous = setFont(kRowFont);
  const StepColumns c = ColumnsFor(index, row.left);
  const std::u16string number = DebuggerStepNumber(index);
  drawChars(number.c_str(), static_cast<uint32_t>(number.size()), c.number, row.top);
  fillRect(Rect{c.columnLeft, row.top, c.columnLeft + u, row.bottom});
  fillRect(Rect{c.columnRight, row.top, c.columnRight + u, row.bottom});

  const int32_t x = c.columnLeft + u;
  const bool breakpoint = ProgramIsBreakpoint(p, ProgramStepAt(p, index));
  const BreakpointCondition condition = ProgramBreakpointCondition(p, index);
  const bool conditional = breakpoint && condition.subject != BreakOn::kAlways;
  const ColourValue ink = foreColour();
  const ColourValue text = textColour();
  if (selected) {
    setFont(kMarkerFont);
    if (breakpoint) setTextColour(kBreakpointRed);
    drawChars(kMarker, 1, x + 3 * u, row.top + 3 * u);
    setTextColour(text);
    if (conditional) {
      // Underlined: this stop waits for its condition.
      setForeColour(kBreakpointRed);
      fillRect(Rect{x + 3 * u, row.bottom - 2 * u, x + 3 * u + charWidth(kMarker[0]), row.bottom - u});
      setForeColour(ink);
    }
  } else if (conditional) {
    // A conditional breakpoint is the square's outline.
    setForeColour(kBreakpointRed);
    fillRect(Rect{x + 3 * u, row.top + 5 * u, x + 8 * u, row.top + 6 * u});
    fillRect(Rect{x + 3 * u, row.top + 9 * u, x + 8 * u, row.top + 10 * u});
    fillRect(Rect{x + 3 * u, row.top + 5 * u, x + 4 * u, row.top + 10 * u});
    fillRect(Rect{x + 7 * u, row.top + 5 * u, x + 8 * u, row.top + 10 * u});
    setForeColour(ink);
  } else if (breakpoint) {
    setForeColour(kBreakpointRed);
    fillRect(Rect{x + 3 * u, row.top + 5 * u, x + 8 * u, row.top + 10 * u});
    setForeColour(ink);
  } else {
    setFont(kMarkerFont);
    const int32_t width = charWidth(kMarker[0]);
    fillRect(Rect{x + 3 * u, row.top + 6 * u, x + 3 * u + width, row.top + 7 * u});
  }

  setFont(StepOnKey(p, index) ? kOnKeyFont : kRowFont);
  const int32_t at = c.text + ProgramStepLevel(p, index) * kIndentUnits * u;
  std::u16string line = DebuggerStepText(index);
  if (conditional) line += u"  [" + BreakpointConditionText(condition) + u"]";
  int32_t width = std::max(0, row.right - at);
  uint32_t count = static_cast<uint32_t>(line.size());
  fitText(line.c_str(), &width, &count);
  drawChars(line.c_str(), count, at, row.top);
  setFont(previous);
}

// A pen-down in the breakpoint column toggles the step's breakpoint and is
// not a choice of the row.
bool BreakpointTap(ScrollTable* t, int32_t x, int32_t row) {
  Program* p = Loaded();
  if (!p || row < 0 || row >= ProgramStepCount(p)) return false;
  const StepColumns c = ColumnsFor(row, rowRect(t, row).left);
  // Both rules count as part of the column. False leaves the pen-down to the table as an ordinary
  // tap on the row.
  if (x < c.columnLeft || x > c.columnRight) return false;
  ProgramToggleBreakpoint(p, row);
  return true;
}

// ---- view rows ----

void PaintViewRow(uint32_t value, const Rect& row, bool) {
  eraseRect(row);
  const int32_t u = OnePixel();
  const int r = static_cast<int>(value);
  const int view = g.state.view;
  if (r >= DebuggerViewRowCount(view)) return;
  const uint8_t previous = setFont(kRowFont);
  const std::u16string name = DebuggerViewName(view, r);
  const std::u16string widest = view == kViewVariables ? u"0000" : u"00";
  const int32_t rule = row.left + 2 * u + textWidth(widest.c_str(), static_cast<uint32_t>(widest.size()));
  drawChars(name.c_str(), static_cast<uint32_t>(name.size()), row.left + u, row.top);
  fillRect(Rect{rule, row.top, rule + u, row.bottom});
  std::u16string shown = DebuggerViewValue(view, r);
  const int32_t at = rule + 3 * u;
  const int32_t room = std::max(0, row.right - at);
  int32_t width = room;
  uint32_t count = static_cast<uint32_t>(shown.size());
  fitText(shown.c_str(), &width, &count);
  // A value cut short says so; its tip holds it whole.
  if (count < shown.size()) {
    int32_t left = std::max(0, room - textWidth(kCut, 1));
    count = static_cast<uint32_t>(shown.size());
    fitText(shown.c_str(), &left, &count);
    shown = shown.substr(0, count) + kCut;
    count = static_cast<uint32_t>(shown.size());
  }
  drawChars(shown.c_str(), count, at, row.top);
  setFont(previous);
}

// The tip of the view row under the pointer: its value whole.
std::u16string ViewTip(HostWindow window, int32_t x, int32_t y, HostRect* area) {
  ScrollTable* t = Table(kDebuggerView);
  if (!t || t->window != window) return {};
  const int32_t lx = DeviceToLogical(x), ly = DeviceToLogical(y);
  const int32_t row = rowAt(t, lx, ly);
  if (row < 0 || row >= DebuggerViewRowCount(g.state.view)) return {};
  const Rect r = rowRect(t, row);
  *area = {LogicalToDevice(r.left), LogicalToDevice(r.top), LogicalToDevice(r.right), LogicalToDevice(r.bottom)};
  return DebuggerViewTip(g.state.view, row);
}

void FillView() {
  ScrollTable* t = Table(kDebuggerView);
  if (!t) return;
  setRowCount(t, static_cast<uint16_t>(DebuggerViewRowCount(g.state.view)));
  scrollTo(t, g.state.view == kViewCalls ? 0 : ViewTop(g.state.view));
  // The stack opens with X and Y in sight, wherever it was left.
  if (g.state.view == kViewStack) {
    ensureVisible(t, kStackYRow);
    ensureVisible(t, kStackXRow);
  }
  redraw(t, nullptr);
}

void SelectView(int view) {
  if (view < kViewRegisters || view > kViewCalls) return;
  RememberViewTop();
  g.state.view = static_cast<uint8_t>(view);
  FillView();
}

// ---- steps ----

// The row count, and the position's row selected and in view.
void FillSteps() {
  ScrollTable* steps = Table(kDebuggerSteps);
  Program* p = Loaded();
  if (!steps) return;
  // The table's row count has 16 bits. Without the limit, 70000 steps would wrap round to 4464
  // rows.
  const int count = p ? std::min(ProgramStepCount(p), 0xFFFF) : 0;
  setRowCount(steps, static_cast<uint16_t>(count));
  const int row = DebuggerPositionRow();
  select(steps, row);
  // The row is -1 without a program or when the position is on no listed step, and there is then
  // nothing to scroll to.
  if (row >= 0) ensureVisible(steps, row);
  redraw(steps, nullptr);
}

// Repaints one row if it is in view. With topRow 10 and 8 visible rows, that means rows 10 to 17.
void RedrawStep(int index) {
  ScrollTable* steps = Table(kDebuggerSteps);
  if (!steps || index < steps->topRow || index >= steps->topRow + steps->visibleRows) return;
  const Rect r = rowRect(steps, index);
  redraw(steps, &r);
}

// The user chose a row: the position moves there (an ELSEIF's to its
// embedded IF, so that its condition is tested next).
void MoveTo(int32_t row) {
  Program* p = Loaded();
  if (!p || row < 0 || row >= ProgramStepCount(p)) return;
  uint32_t position = ProgramStepAt(p, row);
  if (IsElseIf(p, position)) position += kIfInElseIf;
  RunnerSetPosition(position);
  if (RunnerPosition() != g.restAt) g.note = DebuggerNote::kMoved;
  ShowStatus();
}

// A mode other than kModeNormal counts as on, so single stepping checks the On command as well.
void ShowRunMode() {
  if (!g_hooks.checkCommand) return;
  const bool on = RunnerMode() != kModeNormal;
  g_hooks.checkCommand(kCmdDebuggerOn, on);
  g_hooks.checkCommand(kCmdDebuggerOff, !on);
}

enum class RunKind { kStep, kGo, kOver, kOut, kHere };

// Runs from the selected step with the engine's changes held until the run
// ends, then shows them once. After the end of the program it starts again
// at the top, and says so.
void Run(RunKind kind) {
  ScrollTable* steps = Table(kDebuggerSteps);
  if (!steps || !Loaded() || Selected(steps) < 0) return;
  // "-e-" after a program error or a cancelled prompt: Step and Go clear it,
  // as any key of the calculator does, and then run; else the failing step
  // would fail again at once and nothing would seem to happen.
  if (CalcTestStatus(kStatusError)) CalcSetStatus(kStatusError, false);
  Display* display = TheDisplay();
  g.suspended = true;
  if (display) suspendUpdates(display);
  select(steps, -1);
  g.note = DebuggerNote::kNone;
  // Run to Here: up to the row chosen, from where the last run left the
  // position (choosing the row moved it there).
  const uint32_t target = RunnerPosition();
  if (kind == RunKind::kHere && g.restEnded) {
    RunnerRewind();
    g.note = DebuggerNote::kRestarted;
  } else if (kind == RunKind::kHere) {
    RunnerSetPosition(g.restAt);
  } else if (RunnerEnded()) {
    RunnerRewind();
    g.note = DebuggerNote::kRestarted;
  }
  switch (kind) {
    case RunKind::kStep:
      RunnerSetMode(kModeStep);
      RunnerContinue();
      break;
    case RunKind::kGo:
      RunnerSetMode(kModeBreak);
      RunnerContinue();
      break;
    case RunKind::kOver: RunnerStepOver(); break;
    case RunKind::kOut: RunnerStepOut(); break;
    case RunKind::kHere: RunnerRunTo(target); break;
  }
  RememberRest();
  g.suspended = false;
  if (display) resumeUpdates(display);
  NotifyFlush(&g);
  if (g.stepsDirty) {
    g.stepsDirty = false;
    FillSteps();
  }
  // The run state is posted by every run; this covers a position that moved
  // without it.
  if (Selected(steps) != DebuggerPositionRow()) FillSteps();
  ShowRunMode();
  ShowStatus();
  if (g.form) HostUpdateWindow(g.form->window);
}

void EditCondition() {
  Program* p = Loaded();
  const int32_t row = Selected(Table(kDebuggerSteps));
  if (p && row >= 0) EditBreakpointCondition(static_cast<HostWindow>(AlertCurrentOwner()), p, row);
}

void ToggleSelected() {
  Program* p = Loaded();
  const int32_t row = Selected(Table(kDebuggerSteps));
  if (p && row >= 0) ProgramToggleBreakpoint(p, row);
}

void EditProgram() {
  Program* p = Loaded();
  if (!p) return;
  const std::u16string name = ProgramInfo(p).name;
  g.keepReturn = true;
  const Status status = EditorOpen(name, kFormProgramDebugger);
  if (status == ERR_NONE) return;
  g.keepReturn = false;
  ErrorAlert(status == ERR_DB_CORRUPT ? kAlertCorrupt : kAlertNotFound, status);
  // The editor gave the program back, run mode and position too (or could
  // not, and nothing is loaded): the form shows what there is.
  FillSteps();
  ShowRunMode();
}

// ---- notifications ----

int EngineChanged(void*, int, uint32_t mask) {
  if (g.suspended) return 0;  // kept pending until the run ends
  if (!g.form) return 1;
  if (mask & kChangeRunState) {
    FillSteps();
    ShowStatus();
  }
  RememberViewTop();
  ScrollTable* view = Table(kDebuggerView);
  // The Call view's rows come and go with the run.
  if (view && g.state.view == kViewCalls) setRowCount(view, static_cast<uint16_t>(DebuggerViewRowCount(kViewCalls)));
  if (view) redraw(view, nullptr);
  return 1;
}

// Unlike EngineChanged, this answers 1 even during a run: the notice is used up, and stepsDirty
// makes Run refill the whole list later.
int StepChanged(void*, int, uint32_t index) {
  if (g.suspended)
    g.stepsDirty = true;
  else
    RedrawStep(static_cast<int>(index));
  return 1;
}

// Refills the list instead of redrawing a row, since the number of steps may be different.
int StepsChanged(void*, int, uint32_t) {
  if (g.suspended)
    g.stepsDirty = true;
  else
    FillSteps();
  return 1;
}

int OnCommand(void*, int, uint32_t command) { return DebuggerCommand(command); }

void StopListening() {
  for (int channel : {kChannelCommands, kChannelEngine, kChannelStep, kChannelSteps}) NotifyUnregister(channel, &g);
  RunnerSetWaitObserver(nullptr, nullptr);
}

// ---- size ----

// The window's height changed: the lists take up the change and the tabs
// move with the bottom.
void Resized(Pane* form, int32_t change) {
  ScreenFormGrow(form, FourCC("SLst"), {kDebuggerSteps, kDebuggerView}, change);
  ScreenFormMoveDown(form, FourCC("Fram"), {kDebuggerTabs}, change);
  ScreenFormMoveDown(form, FourCC("LLab"), {kDebuggerStatus}, change);
}

uint32_t DebuggerHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result);
void DebuggerTearDown(Widget* w);

ScreenForm g_screen{ScreenFormParts{.tag = FourCC("DBUG"),
                                    .handleEvent = DebuggerHandleEvent,
                                    .tearDown = DebuggerTearDown,
                                    .heightChanged = Resized,
                                    .fillsWindow = true,
                                    .setMenuBar = &g_hooks.setMenuBar,
                                    .setDoneButton = &g_hooks.setDoneButton,
                                    .menuBar = kDebuggerMenuBar}};

// ---- keys ----

// The step list keeps the keys of a list; a selection moved by them moves the
// position as a tap does.
uintptr_t StepKeys(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type == kMsgKeyDown && g.form && (DebuggerKey(word, static_cast<uint32_t>(lparam)) || word == kKeyEscape)) {
    if (word == kKeyEscape) Leave();
    return 0;
  }
  if (type == kMsgChar && g.form && DebuggerChar(static_cast<char16_t>(word))) return 0;
  ScrollTable* steps = Table(kDebuggerSteps);
  const int32_t before = Selected(steps);
  const uintptr_t result =
      g_stepsProc ? g_stepsProc(window, type, word, lparam) : HostDefaultProc(window, type, word, lparam);
  if (type == kMsgKeyDown && g.form) {
    const int32_t after = Selected(Table(kDebuggerSteps));
    if (after != before && after >= 0) MoveTo(after);
  }
  return result;
}

// ---- the form ----

void FormLoaded(Pane* pane) {
  g.form = pane;
  g.stored = false;
  g.suspended = false;
  g.stepsDirty = false;
  NotifyRegister(kChannelCommands, &g, OnCommand);
  NotifyRegister(kChannelEngine, &g, EngineChanged);
  NotifyRegister(kChannelStep, &g, StepChanged);
  NotifyRegister(kChannelSteps, &g, StepsChanged);
  RunnerSetWaitObserver(PromptWaits, nullptr);
  g.state = DebuggerReadViewState();
  if (!RunnerIsLoaded()) {
    const Status status = RunnerLoad(CalcGetFunctionSetName());
    if (status != ERR_NONE) {
      AlertShow(AlertCurrentOwner(), kAlertProblem);
      CalcSetFunctionSet(0, kBuiltInFunctionSet);
      StopListening();
      Leave();
      return;
    }
  }
  // The window keeps the calculator's height, taller than the form: the
  // lists take up the rest rather than leave a band under them.
  g_screen.TrackHeight(pane);
  if (Display* display = TheDisplay()) setLineMode(display, kLineMode1);
  ScrollTable* steps = Table(kDebuggerSteps);
  ScrollTable* view = Table(kDebuggerView);
  if (view) {
    setRowPainter(view, PaintViewRow);
    HostSetToolTipQuery(view->window, ViewTip);
  }
  if (steps) {
    setRowPainter(steps, PaintStepRow);
    setPreTapHook(steps, BreakpointTap);
    g_stepsProc = HostSetWindowProc(steps->window, StepKeys);
  }
  // The tabs' frame lies a little over the view list; the list stays whole.
  if (view) HostBringToFront(view->window);
  if (NativeWidget* frame = Frame()) {
    if (HostTabCount(frame->window) == kViewCalls) HostTabInsert(frame->window, kViewCalls, kCallTab, 0);
    HostTabSelect(frame->window, g.state.view);
  }
  FillView();
  if (steps) scrollTo(steps, g.state.stepTop);
  FillSteps();
  ProgramLoadBreakpoints(RunnerProgram());
  if (g_hooks.setMenuBar) g_hooks.setMenuBar(kDebuggerMenuBar);
  ShowRunMode();
  RememberRest();
  g.note = DebuggerNote::kNone;
  ShowStatus();
  NotifyPost(kChannelEngine, kChangeAll);
  if (steps) HostSetFocus(steps->window);
}

uint32_t DebuggerHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  auto* pane = static_cast<Pane*>(w);
  const bool ours = g.form == pane;
  switch (event.type) {
    case kEvFormLoaded:
      FormLoaded(pane);
      return 1;
    case kEvFormOpened:
      // Opened, or the main window active again after a dialog.
      if ((event.word & 0xFFFF) && ours) {
        g_screen.ShowBar();
        ShowRunMode();
      }
      return 1;
    case kEvRowChosen:
      if (ours && event.word == kDebuggerSteps) MoveTo(static_cast<int32_t>(event.lparam));
      return 1;
    case kEvNotify: {
      const auto* notice = reinterpret_cast<const HostNotice*>(event.lparam);
      NativeWidget* frame = Frame();
      if (!ours || !notice || !frame || notice->code != kTabSelChange) return 0;
      SelectView(HostTabSelection(frame->window));
      return 1;
    }
    case kEvClose:
      // The tables go before the form does: their rows on top are taken now.
      if (ours) {
        StoreViewState();
        g.stored = true;
      }
      return kPaneOps.handleEvent(w, event, result);
    case kEvDisplayTapped:
      return 1;
    case kEvKeyDown:
      if (ours && event.word == kKeyEscape) {
        Leave();
        return 1;
      }
      if (ours && DebuggerKey(event.word, static_cast<uint32_t>(event.lparam))) return 1;
      return kPaneOps.handleEvent(w, event, result);
    case kEvChar:
      if (ours && DebuggerChar(static_cast<char16_t>(event.word))) return 1;
      return kPaneOps.handleEvent(w, event, result);
    default:
      return kPaneOps.handleEvent(w, event, result);
  }
}

void DebuggerTearDown(Widget* w) {
  auto* pane = static_cast<Pane*>(w);
  if (g.form == pane) {
    if (!g.stored) StoreViewState();
    StopListening();
    g_stepsProc = nullptr;
    g.form = nullptr;
    g.suspended = false;
    g.stepsDirty = false;
    // Opened by itself next time (a run stopped at a breakpoint), it goes
    // back to the calculator; the editor comes back here and keeps it.
    if (!g.keepReturn) g.returnForm = kFormCalculator;
    g.keepReturn = false;
  }
}

Widget* MakeDebugger(Widget* parent, uint32_t, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                     const char16_t* caption, Status* status) {
  return g_screen.MakePane(parent, id, bounds, style, extra, caption, status);
}

std::u16string Decimal(int n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// Keeps the last two digits: 7 gives 07 and 123 gives 23.
std::u16string TwoDigits(int n) {
  return {static_cast<char16_t>(u'0' + n / 10 % 10), static_cast<char16_t>(u'0' + n % 10)};
}

}  // namespace

DebuggerViewState DebuggerReadViewState() {
  DebuggerViewState state;
  uint8_t bytes[sizeof(DebuggerViewState)] = {};
  uint32_t size = sizeof bytes;
  if (PrefGet(kPrefCreator, kDebuggerPrefId, bytes, &size) == kDebuggerPrefVersion && size == sizeof bytes)
    std::memcpy(&state, bytes, sizeof bytes);
  // A view number out of range would index past the views.
  if (state.view > kViewCalls) state.view = kViewRegisters;
  return state;
}

// Replaces the whole set. A hook may be left null, as each one is tested before it is called.
void DebuggerSetHooks(const DebuggerHooks& hooks) { g_hooks = hooks; }

void DebuggerInstall() {
  // The display, the tables and the tab frame with its folders.
  StackViewInstall();
  WidgetSetFactory(FourCC("DBUG"), MakeDebugger);
  // The desktop's Debug menu, before Tools: every way to run, with its key.
  static const HostMenuItem kDebugItems[] = {
      {kCmdDebuggerStepOver, u"Step Over", {0, kKeyF1 + 9}},
      {kCmdDebuggerStep, u"Step Into", {0, kKeyF1 + 10}},
      {kCmdDebuggerStepOut, u"Step Out", {kModShift, kKeyF1 + 10}},
      {kCmdDebuggerRunToHere, u"Run to Here", {kModControl, kKeyF1 + 9}},
      {kCmdDebuggerGo, u"Go", {0, kKeyF1 + 4}},
      {0, nullptr},
      {kCmdDebuggerCondition, u"Breakpoint Condition\u2026", {kModShift, kKeyF1 + 8}},
  };
  constexpr uint16_t kToolsButton = 3;
  MenuBarSetExtraDropDown(kDebuggerMenuBar, kToolsButton, u"Debug", kDebugItems, std::size(kDebugItems));
}

// returnForm is set before the form opens, because FormLoaded may already leave for it if the
// program cannot be loaded. That failure is shown as an alert and does not appear in the status.
Status DebuggerOpen(uint16_t returnForm) {
  g.returnForm = returnForm;
  if (g_hooks.openForm) g_hooks.openForm(kFormProgramDebugger);
  return ERR_NONE;
}

Pane* DebuggerForm() { return g.form; }
ScrollTable* DebuggerStepTable() { return Table(kDebuggerSteps); }
ScrollTable* DebuggerViewTable() { return Table(kDebuggerView); }
int DebuggerCurrentView() { return g.state.view; }

// Sets the tab and the list separately, so the list changes whether or not selecting the tab sends
// a notice.
void DebuggerShowView(int view) {
  if (NativeWidget* frame = Frame()) HostTabSelect(frame->window, view);
  SelectView(view);
}

int DebuggerCommand(uint32_t command) {
  if (!g.form) return 0;
  switch (command) {
    case kCmdDebuggerOk: Leave(); return 1;
    case kCmdDebuggerEdit: EditProgram(); return 1;
    case kCmdDebuggerStep: Run(RunKind::kStep); return 1;
    case kCmdDebuggerGo: Run(RunKind::kGo); return 1;
    case kCmdDebuggerStepOver: Run(RunKind::kOver); return 1;
    case kCmdDebuggerStepOut: Run(RunKind::kOut); return 1;
    case kCmdDebuggerRunToHere: Run(RunKind::kHere); return 1;
    case kCmdDebuggerCondition: EditCondition(); return 1;
    case kCmdDebuggerClearAll:
      if (Program* p = Loaded()) ProgramClearBreakpoints(p);
      return 1;
    case kCmdDebuggerOn:
      RunnerSetMode(kModeBreak);
      ShowRunMode();
      return 1;
    case kCmdDebuggerOff:
      RunnerSetMode(kModeNormal);
      ShowRunMode();
      return 1;
    default: return 0;
  }
}

bool DebuggerKey(uint32_t key, uint32_t modifiers) {
  if (!g.form) return false;
  const bool shift = modifiers & kModShift, control = modifiers & kModControl;
  uint32_t command = 0;
  if (key == kKeyF1 + 9) command = control ? kCmdDebuggerRunToHere : kCmdDebuggerStepOver;
  else if (key == kKeyF1 + 10) command = shift ? kCmdDebuggerStepOut : kCmdDebuggerStep;
  else if (key == kKeyF1 + 4) command = kCmdDebuggerGo;
  else if (key == kKeyF1 + 8 && shift) command = kCmdDebuggerCondition;
  if (command) {
    DebuggerCommand(command);
    return true;
  }
  if (key == kKeyF1 + 8) {
    ToggleSelected();
    return true;
  }
  return false;
}

std::u16string DebuggerStatusLine() { return g.status; }

bool DebuggerChar(char16_t c) {
  if (!g.form) return false;
  if (c == u's' || c == u'S') {
    DebuggerCommand(kCmdDebuggerStep);
    return true;
  }
  if (c == u'g' || c == u'G') {
    DebuggerCommand(kCmdDebuggerGo);
    return true;
  }
  return false;
}

// Numbered as the editor and every listing number them.
std::u16string DebuggerStepNumber(int index) { return ProgramStepNumber(index); }

// A label's text is cut at its first parenthesis, so Top(1) would show as Top. An index outside
// the program gives empty text.
std::u16string DebuggerStepText(int index) {
  Program* p = Loaded();
  if (!p || index < 0 || index >= ProgramStepCount(p)) return {};
  const uint32_t at = ProgramStepAt(p, index);
  std::u16string text = ProgramStepText(p, at);
  if (ProgramRecordBytes(p)[at] == step::kLabel) {
    const size_t paren = text.find(u'(');
    if (paren != std::u16string::npos) text.resize(paren);
  }
  return text;
}

void DebuggerBreakpointColumn(int index, int32_t* left, int32_t* right) {
  ScrollTable* steps = Table(kDebuggerSteps);
  const StepColumns c = ColumnsFor(index, steps ? rowsArea(steps).left : 0);
  *left = c.columnLeft;
  *right = c.columnRight;
}

// The reverse of MoveTo: a position on the IF inside an ELSEIF belongs to the ELSEIF's row. If
// kIfInElseIf were 3, position 43 would map to the ELSEIF at 40. The size test keeps the unsigned
// subtraction from wrapping near the start.
int DebuggerPositionRow() {
  Program* p = Loaded();
  if (!p) return -1;
  uint32_t position = RunnerPosition();
  if (!ProgramIsStepStart(p, position) && position >= kIfInElseIf && ProgramIsStepStart(p, position - kIfInElseIf) &&
      IsElseIf(p, position - kIfInElseIf))
    position -= kIfInElseIf;
  const int row = ProgramStepIndex(p, position);
  return row >= 0 && row < ProgramStepCount(p) ? row : -1;
}

int DebuggerViewRowCount(int view) {
  if (view == kViewCalls) return CallStackViewRows();
  return view >= kViewRegisters && view < kViewCalls ? kDebuggerViewRows[view] : 0;
}

std::u16string DebuggerViewName(int view, int row) {
  switch (view) {
    case kViewCalls: return CallStackViewName(row);
    case kViewRegisters: return TwoDigits(row);
    case kViewStack: {
      const int level = 15 - row;
      static const char16_t* const kNamed[] = {u"x", u"y", u"z", u"t"};
      return level < 4 ? std::u16string(kNamed[level]) : TwoDigits(level);
    }
    default: return row <= 25 ? std::u16string(1, static_cast<char16_t>(u'A' + row)) : Decimal(row);
  }
}

namespace {
double ViewNumber(int view, int row) {
  switch (view) {
    case kViewRegisters: return CalcGetRegister(row);
    case kViewStack: return CalcGetLevel(15 - row);
    default: {
      Program* p = Loaded();
      return p ? ProgramGetVariable(p, row) : 0.0;
    }
  }
}
}  // namespace

std::u16string DebuggerViewTip(int view, int row) {
  if (view == kViewCalls) return CallStackViewTip(row);
  if (row < 0 || row >= DebuggerViewRowCount(view)) return {};
  std::u16string exact;
  // X while a number is keyed, or after an error, is what the display shows.
  if (view == kViewStack && row == kStackXRow && (CalcTestStatus(kStatusError) || CalcTestStatus(kStatusEntry)))
    return DebuggerViewName(view, row) + u": " + DebuggerViewValue(view, row);
  if (!FormatExact(ViewNumber(view, row), CalcGetBase(), &exact)) exact = DebuggerViewValue(view, row);
  return DebuggerViewName(view, row) + u": " + exact;
}

std::u16string DebuggerViewValue(int view, int row) {
  switch (view) {
    case kViewCalls: return CallStackViewValue(row);
    case kViewRegisters: return FormatRegister(row, kRegisterLineClass);
    case kViewStack: return FormatLevel(15 - row, kRegisterLineClass);
    default: {
      Program* p = Loaded();
      return FormatValue(p ? ProgramGetVariable(p, row) : 0.0, kVariableLineClass);
    }
  }
}
