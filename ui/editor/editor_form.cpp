#include "ui/editor/editor_form.h"

#include <algorithm>
#include <string>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "engine/operations.h"
#include "host/controls.h"
#include "host/message_loop.h"
#include "platform/alerts.h"
#include "platform/prefs.h"  // FourCC
#include "platform/sound.h"
#include "programs/function_set_catalog.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/program_listing.h"
#include "programs/program_text.h"
#include "programs/runner.h"
#include "programs/step_codec.h"
#include "programs/validator.h"
#include "ui/dialogs/control_ops.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/draw/text.h"
#include "platform/sound.h"
#include "ui/editor/editor_catalogue_find.h"
#include "ui/editor/editor_clipboard.h"
#include "ui/editor/editor_details.h"
#include "ui/editor/editor_entry.h"
#include "ui/editor/editor_leaving.h"
#include "ui/editor/editor_record.h"
#include "ui/editor/editor_selection.h"
#include "ui/editor/editor_text_pane.h"
#include "ui/editor/editor_undo.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/tables/scroll_table.h"
#include "ui/widgets/geometry.h"
#include "ui/widgets/screen_form.h"
#include "ui/widgets/widget_events.h"
#include "ui/widgets/widget_factory.h"

namespace {

constexpr int kChannelCommands = 8;
constexpr uint16_t kFormCalculator = 2000;
constexpr uint16_t kFormList = 5101;
constexpr uint16_t kAlertEditorProblem = 3150;
constexpr uint16_t kListCategories = 1080;
constexpr int kNoCategory = 10;
constexpr uint8_t kStepFont = 6;
constexpr uint8_t kOnKeyFont = 7;
constexpr int32_t kIndentUnits = 5;

struct EditorState {
  Program* program = nullptr;
  uint16_t returnForm = kFormCalculator;
  int category = kNoCategory;
  bool renamePending = false;
  std::u16string pendingName;
  std::u16string shownName;
  uint16_t dragSource = 0;  // the table a drag started in, 0 for none
  int32_t dragRow = -1;
  StepRange dragBlock;      // the steps a press inside a selection of several may move
  Pane* form = nullptr;
  // Undo: the history, and the action being handled (nesting depth, the
  // selection it began with, the run its changes belong to).
  EditorUndoHistory undo;
  int depth = 0;
  int32_t anchorBefore = -1, endBefore = -1;
  uint32_t run = 0;
};
EditorState g;
EditorHooks g_hooks;
HostWindowProc g_stepsProc = nullptr;
HostWindowProc g_catalogueProc = nullptr;
struct FieldProc {
  uint16_t id;
  HostWindow window;
  HostWindowProc proc;
};
// The text fields, and the pop-ups, which record mode gives the keys to.
FieldProc g_fieldProcs[] = {{kEditorConstant, nullptr, nullptr},   {kEditorString, nullptr, nullptr},
                            {kEditorLabelName, nullptr, nullptr},  {kEditorRegister, nullptr, nullptr},
                            {kEditorStoreOp, nullptr, nullptr},    {kEditorCondition, nullptr, nullptr},
                            {kEditorAction, nullptr, nullptr},     {kEditorFlag, nullptr, nullptr},
                            {kEditorLabelRef, nullptr, nullptr}};

HostWindow FormWindow() { return g.form ? g.form->window : nullptr; }

ScrollTable* Table(uint16_t id) {
  return g.form ? static_cast<ScrollTable*>(findChild(g.form, FourCC("SLst"), id)) : nullptr;
}

int32_t Selected(ScrollTable* t) { return t ? selection(t, nullptr) : -1; }

// ---- rows ----

void PaintStepRow(uint32_t value, const Rect& row, bool) {
  eraseRect(row);
  if (!g.program || static_cast<int>(value) >= ProgramStepCount(g.program)) return;
  const int index = static_cast<int>(value);
  const uint8_t previous = setFont(EditorStepOnKey(index) ? kOnKeyFont : kStepFont);
  const int32_t unit = OnePixel();
  const std::u16string number = EditorStepNumber(index);
  int32_t x = row.left + unit;
  drawChars(number.c_str(), static_cast<uint32_t>(number.size()), x, row.top);
  x += textWidth(number.c_str(), static_cast<uint32_t>(number.size())) + unit;
  fillRect(Rect{x, row.top, x + unit, row.bottom});
  x += 2 * unit + ProgramStepLevel(g.program, index) * kIndentUnits * unit;
  const std::u16string text = ProgramStepText(g.program, ProgramStepAt(g.program, index));
  int32_t width = std::max(0, row.right - x);
  uint32_t count = static_cast<uint32_t>(text.size());
  fitText(text.c_str(), &width, &count);
  drawChars(text.c_str(), count, x, row.top);
  setFont(previous);
}

void PaintCatalogueRow(uint32_t value, const Rect& row, bool) {
  eraseRect(row);
  const int code = CategoryMember(g.category, static_cast<int>(value));
  if (code == kOperationNone) return;
  const uint8_t previous = setFont(kStepFont);
  const std::u16string keyword = OperationKeyword(code);
  const int32_t x = row.left + OnePixel();
  int32_t width = std::max(0, row.right - x);
  uint32_t count = static_cast<uint32_t>(keyword.size());
  fitText(keyword.c_str(), &width, &count);
  drawChars(keyword.c_str(), count, x, row.top);
  setFont(previous);
}

// ---- selection ----

// Shows the entry controls of the selected step, when that is not the step
// already shown.
void FollowSelection(bool focusField) {
  ScrollTable* steps = Table(kEditorSteps);
  if (!steps || !g.program) return;
  // Several steps selected: no one step's controls.
  const StepRange range = SelectedSteps(steps);
  const int32_t row = range.count == 1 ? range.first : -1;
  EditorRecordFollow(row);
  if (row == StepEntryShownStep()) return;
  // Typing into another step's field is another level of undo.
  g.undo.EndRun();
  StepEntryShowStep(FormWindow(), g.program, row, focusField);
}

// Selects the steps from anchor to end and shows their controls.
void SelectRange(int32_t anchor, int32_t end, bool focusField) {
  ScrollTable* steps = Table(kEditorSteps);
  if (!steps) return;
  SelectSteps(steps, anchor, end);
  StepEntryHide(FormWindow());
  FollowSelection(focusField);
}

void SelectStep(int32_t row, bool focusField) {
  ScrollTable* steps = Table(kEditorSteps);
  if (!steps) return;
  select(steps, row);
  if (row >= 0) ensureVisible(steps, row);
  StepEntryHide(FormWindow());
  FollowSelection(focusField);
}

int CatalogueCode() {
  const int32_t row = Selected(Table(kEditorCatalogue));
  return row < 0 ? kOperationNone : CategoryMember(g.category, row);
}

// ---- undo ----

// Every user action (an event of the form, a command, a key in the lists or
// fields) is one Action: when it ends having changed the program record or
// the pending rename, the state before it becomes a level of undo. Whatever
// changed the program on the way, inserts, drops, typing, Details, pastes
// or anything added later, is undone the same way.
EditorSnapshot SnapshotNow() {
  EditorSnapshot s;
  s.record.assign(ProgramRecordBytes(g.program), ProgramRecordBytes(g.program) + ProgramRecordSize(g.program));
  if (ScrollTable* steps = Table(kEditorSteps)) s.anchor = selection(steps, &s.end);
  s.renamePending = g.renamePending;
  s.pendingName = g.pendingName;
  return s;
}

void Settle() {
  if (!g.program || !g.form) return;
  if (!g.undo.Differs(ProgramRecordBytes(g.program), ProgramRecordSize(g.program), g.renamePending, g.pendingName))
    return;
  g.undo.Commit(SnapshotNow(), g.anchorBefore, g.endBefore, g.run);
}

class Action {
 public:
  // run: the typing in one field of one step is one run (0 for none).
  explicit Action(uint32_t run = 0) {
    if (g.depth++ == 0) {
      g.run = 0;
      g.anchorBefore = g.endBefore = -1;
      if (ScrollTable* steps = Table(kEditorSteps)) g.anchorBefore = selection(steps, &g.endBefore);
    }
    if (run && !g.run) g.run = run;
  }
  ~Action() {
    if (--g.depth == 0) Settle();
  }
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;
};

// The program changed by no user (the check before leaving wrote its jump
// offsets): the history takes it as it is.
void Rebase() {
  if (g.program) g.undo.Rebase(SnapshotNow());
}

void ShowName();

void Restore(const EditorSnapshot& s) {
  if (!g.program) return;
  ProgramReplaceRecord(g.program, s.record.data(), static_cast<uint32_t>(s.record.size()));
  g.renamePending = s.renamePending;
  g.pendingName = s.pendingName;
  g.shownName = s.renamePending ? s.pendingName : ProgramDisplayName(ProgramInfo(g.program).name);
  ShowName();
  SelectRange(s.anchor, s.end, false);
}

int32_t SelectionEnd() {
  int32_t end = -1;
  if (ScrollTable* steps = Table(kEditorSteps)) selection(steps, &end);
  return end;
}

void Undo(bool redo) {
  if (!g.program) return;
  const int32_t anchor = Selected(Table(kEditorSteps)), end = SelectionEnd();
  const EditorSnapshot* s = redo ? g.undo.Redo(anchor, end) : g.undo.Undo(anchor, end);
  if (!s) {
    SoundPlay(kSoundExclamation);
    return;
  }
  Restore(*s);
}

// A new category keeps the operation selected, in view, when it lists it;
// else its first row is selected at the top.
void SetCategory(int category) {
  ScrollTable* catalogue = Table(kEditorCatalogue);
  if (!catalogue || category == g.category || category < 0 || category >= kCategoryCount) return;
  const int code = g.category < kCategoryCount ? CatalogueCode() : kOperationNone;
  g.category = category;
  setRowCount(catalogue, static_cast<uint16_t>(CategoryCount(category)));
  int32_t row = 0;
  for (int i = 0, n = CategoryCount(category); code != kOperationNone && i < n; ++i)
    if (CategoryMember(category, i) == code) row = i;
  select(catalogue, row);
  if (row > 0)
    ensureVisible(catalogue, row);
  else
    scrollTo(catalogue, 0);
  redraw(catalogue, nullptr);
}

// A character typed in the catalogue: find as you type, across categories.
bool CatalogueFindKey(char16_t c) {
  CatalogueHit hit;
  const bool hadText = !CatalogueFindText().empty();
  if (!CatalogueFindChar(c, g.category, &hit)) return false;
  if (hit.category < 0) {
    if (c != 0x08 || hadText) SoundPlay(kSoundExclamation);
    return true;
  }
  if (hit.category != g.category) {
    ComboSetSel(FormWindow(), kEditorCategory, hit.category);
    SetCategory(hit.category);
  }
  if (ScrollTable* catalogue = Table(kEditorCatalogue)) {
    select(catalogue, hit.row);
    ensureVisible(catalogue, hit.row);
  }
  return true;
}

// ---- loading ----

void ShowName() {
  CtlSetText(FormWindow(), kEditorName, g.shownName.c_str());
  CtlSetText(FormWindow(), kEditorNameFrame, g.shownName.c_str());
}

void Abandon() {
  AlertShow(AlertCurrentOwner(), kAlertEditorProblem);
  if (g.program) {
    NotifyUnregister(kChannelStep, &g);
    NotifyUnregister(kChannelSteps, &g);
    ProgramClose(g.program);
    g.program = nullptr;
  }
  if (g_hooks.openForm) g_hooks.openForm(kFormCalculator);
}

int StepChanged(void*, int, uint32_t) {
  if (ScrollTable* steps = Table(kEditorSteps)) redraw(steps, nullptr);
  return 1;
}

bool ShowStepCount() {
  ScrollTable* steps = Table(kEditorSteps);
  const int count = g.program ? ProgramStepCount(g.program) : -1;
  if (!steps || count < 0 || count > 0xFFFF) return false;
  setRowCount(steps, static_cast<uint16_t>(count));
  redraw(steps, nullptr);
  return true;
}

int StepsChanged(void*, int, uint32_t) {
  if (!ShowStepCount()) Abandon();
  return 1;
}

// Puts the program into the form: its name, its steps with the first
// selected, and the channels that keep the rows up to date.
void LoadProgram() {
  EditorTextForget();
  g.renamePending = false;
  g.pendingName.clear();
  g.shownName = ProgramDisplayName(ProgramInfo(g.program).name);
  ShowName();
  StepEntryReset();
  if (!ShowStepCount()) {
    Abandon();
    return;
  }
  ScrollTable* steps = Table(kEditorSteps);
  scrollTo(steps, 0);
  SelectStep(ProgramStepCount(g.program) > 0 ? 0 : -1, false);
  NotifyRegister(kChannelStep, &g, StepChanged);
  NotifyRegister(kChannelSteps, &g, StepsChanged);
  // Undo starts here, and Revert comes back here.
  g.undo.Reset(SnapshotNow());
}

// ---- commands ----

StepRange Steps() { return SelectedSteps(Table(kEditorSteps)); }

// The catalogue's operation goes in at `at`, and is selected.
void InsertAt(int at) {
  const int code = CatalogueCode();
  if (code == kOperationNone || !g.program) return;
  if (ProgramInsertStep(g.program, at, static_cast<uint8_t>(code)) == ERR_NONE) SelectStep(at, true);
}

// After the selected steps (at index 1 when none is selected), before the
// first of them, or at the very top.
void Insert() {
  const StepRange range = Steps();
  InsertAt(range.empty() ? 1 : range.last() + 1);
}
void InsertBefore() {
  const StepRange range = Steps();
  InsertAt(range.empty() ? 0 : range.first);
}

// The selected step takes the catalogue's operation, keeping its operands
// where the new one has them.
void Replace() {
  const StepRange range = Steps();
  const int code = CatalogueCode();
  if (range.count != 1 || code == kOperationNone || !g.program) {
    SoundPlay(kSoundExclamation);
    return;
  }
  if (ProgramReplaceStep(g.program, range.first, static_cast<uint8_t>(code)) == ERR_NONE) SelectStep(range.first, false);
}

// One step is duplicated by the editing operation; several as their text
// lines, so their own texts and labels come along (labels renamed).
void Duplicate() {
  const StepRange range = Steps();
  if (range.empty() || !g.program) return;
  if (range.count == 1) {
    if (ProgramDuplicateStep(g.program, range.first) == ERR_NONE) SelectStep(range.first + 1, true);
    return;
  }
  std::vector<ProgramTextStep> copy;
  std::vector<ProgramTextError> errors;
  ProgramTextError error;
  if (ProgramTextParseSteps(g.program, ProgramStepsToText(g.program, range.first, range.count), &copy, &errors) &&
      ProgramTextInsertSteps(g.program, range.last() + 1, copy, &error))
    SelectRange(range.last() + 1, range.last() + range.count, false);
  else
    SoundPlay(kSoundExclamation);
}

void Delete() {
  const StepRange range = Steps();
  if (range.empty() || !g.program) return;
  StepEntryHide(FormWindow());
  const int before = ProgramStepCount(g.program);
  ProgramDeleteSteps(g.program, range.first, range.count);
  // A text another step still names stays, but the step itself went.
  const int after = ProgramStepCount(g.program);
  if (after < before)
    SelectStep(range.first < after ? range.first : -1, false);
  else
    SelectStep(range.first, false);
}

void Copy() {
  if (!EditorCopySteps(g.program, Steps())) SoundPlay(kSoundExclamation);
}

void Cut() {
  if (!EditorCopySteps(g.program, Steps())) {
    SoundPlay(kSoundExclamation);
    return;
  }
  Delete();
}

// After the selected steps, or at the end when none is selected.
void Paste() {
  if (!g.program) return;
  const StepRange range = Steps();
  const int at = range.empty() ? ProgramStepCount(g.program) : range.last() + 1;
  if (const int count = EditorPasteSteps(g.program, at, AlertCurrentOwner())) SelectRange(at, at + count - 1, false);
}

// The selected steps one place up or down, over the step beside them.
void MoveBy(int direction) {
  const StepRange range = Steps();
  if (range.empty() || !g.program) return;
  const int to = direction < 0 ? range.first - 1 : range.last() + 2;
  if (to < 0 || to > ProgramStepCount(g.program) ||
      ProgramMoveSteps(g.program, range.first, range.count, to) != ERR_NONE) {
    SoundPlay(kSoundExclamation);
    return;
  }
  int32_t anchor = -1, end = -1;
  anchor = selection(Table(kEditorSteps), &end);
  SelectRange(anchor + direction, end < 0 ? -1 : end + direction, false);
}

void SelectAll() {
  if (g.program && ProgramStepCount(g.program) > 0) SelectRange(0, ProgramStepCount(g.program) - 1, false);
}

// The program as it was when the editor opened: one more level of undo.
void Revert() {
  if (!g.program) return;
  if (!g.undo.Differs(ProgramRecordBytes(g.program), ProgramRecordSize(g.program), g.renamePending, g.pendingName) &&
      !g.undo.CanUndo())
    return;
  Restore(g.undo.Original());
}

void NewProgram() {
  if (!EditorClose(true)) return;
  Program* program = nullptr;
  if (ProgramCreate(&program) != ERR_NONE) {
    Abandon();
    return;
  }
  g.program = program;
  LoadProgram();
}

void Leave(uint16_t formId) {
  if (!EditorClose(true)) return;
  if (g_hooks.openForm) g_hooks.openForm(formId);
}

int OnCommand(void*, int, uint32_t command) { return EditorCommand(command); }

// ---- drag and drop ----

void Drop(int32_t row) {
  ScrollTable* steps = Table(kEditorSteps);
  const uint16_t source = g.dragSource;
  const int32_t from = g.dragRow;
  g.dragSource = 0;
  g.dragRow = -1;
  if (!steps || !g.program || row < 0) return;
  select(steps, -1);
  StepEntryHide(FormWindow());
  int32_t at = -1;
  if (source == kEditorCatalogue) {
    const int code = CategoryMember(g.category, from);
    if (code != kOperationNone && ProgramInsertStep(g.program, row, static_cast<uint8_t>(code)) == ERR_NONE) at = row;
  } else if (source == kEditorSteps && g.dragBlock.count > 1) {
    // A press inside a selection of several steps moves them all.
    const StepRange block = g.dragBlock;
    g.dragBlock = {};
    if (row >= block.first && row <= block.last() + 1) {
      SelectRange(block.first, block.last(), false);
    } else if (ProgramMoveSteps(g.program, block.first, block.count, row) == ERR_NONE) {
      const int32_t first = row < block.first ? row : row - block.count;
      SelectRange(first, first + block.count - 1, false);
    }
    return;
  } else if (source == kEditorSteps && from >= 0) {
    if (row == from || row == from + 1)
      at = from;  // dropped where it stands
    else if (ProgramMoveStep(g.program, from, row) == ERR_NONE)
      at = from < row ? row - 1 : row;
  }
  if (at < 0) return;
  select(steps, at);
  ensureVisible(steps, at);
  // A step new from the catalogue takes its value at once; a moved one keeps
  // the keys in the list.
  FollowSelection(source == kEditorCatalogue);
}

// ---- size ----

// The input panel (or the window) changed the form's height: the lists take
// up the change, the entry controls move with the bottom.
void Resized(Pane* form, int32_t change) {
  if (EditorRecording()) {
    EditorRecordResized(form, change);
    return;
  }
  ScreenFormGrow(form, FourCC("SLst"), {kEditorSteps, kEditorCatalogue}, change);
  ScreenFormMoveControls(form, kEditorFirstEntry, kEditorLastEntry, change);
  EditorTextResized(form);
}

uint32_t EditorHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result);
void EditorTearDown(Widget* w);

ScreenForm g_screen{ScreenFormParts{.tag = FourCC("EDIT"),
                                    .handleEvent = EditorHandleEvent,
                                    .tearDown = EditorTearDown,
                                    .heightChanged = Resized,
                                    .fillsWindow = true,
                                    .setMenuBar = &g_hooks.setMenuBar,
                                    .setDoneButton = &g_hooks.setDoneButton,
                                    .menuBar = kEditorMenuBar}};

// ---- keys ----

// Keys with Ctrl that give the editor's commands wherever the keys are: in
// the lists and in the fields (whose own undo would undo only their text).
uint32_t UndoKeyCommand(uint32_t key, uint32_t modifiers) {
  const uint32_t held = modifiers & (kModShift | kModControl | kModAlt);
  if (key == 'Z' && held == kModControl) return kCmdEditorUndo;
  if ((key == 'Z' && held == (kModControl | kModShift)) || (key == 'Y' && held == kModControl)) return kCmdEditorRedo;
  return 0;
}

// The step list's own keys: Ctrl+C, X, V and A, Alt+Up and Down to move the
// selected steps, Shift+Insert and Ctrl+Shift+Insert to insert before and at
// the top, Ctrl+H to replace, Shift with the moving keys to select several.
uint32_t StepKeyCommand(uint32_t key, uint32_t modifiers) {
  const uint32_t held = modifiers & (kModShift | kModControl | kModAlt);
  if (held == kModControl) {
    switch (key) {
      case 'C': return kCmdEditorCopy;
      case 'X': return kCmdEditorCut;
      case 'V': return kCmdEditorPaste;
      case 'A': return kCmdEditorSelectAll;
      case 'H': return kCmdEditorReplace;
      default: break;
    }
  }
  if (held == kModAlt && key == kKeyUp) return kCmdEditorMoveUp;
  if (held == kModAlt && key == kKeyDown) return kCmdEditorMoveDown;
  if (key == kKeyInsert && held == kModShift) return kCmdEditorInsertBefore;
  if (key == kKeyInsert && held == (kModShift | kModControl)) return kCmdEditorInsertTop;
  if (key == kKeyInsert && held == 0) return kCmdEditorInsert;
  if (key == kKeyDelete && held == 0) return kCmdEditorDelete;
  return UndoKeyCommand(key, modifiers);
}

// The editor's own chords, wherever its keys are.
bool Shortcut(uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type != kMsgKeyDown || !(lparam & kModControl) || (lparam & kModAlt) || !g.form) return false;
  if (word == 'R' || word == 'T') {
    EditorCommand(word == 'R' ? kCmdEditorRecord : kCmdEditorText);
    return true;
  }
  return false;
}

// Tab takes the keys from one list to the other (in record mode the way to
// the catalogue's operations without the pen).
bool TabToOther(uint32_t type, uint32_t word, uintptr_t lparam, uint16_t to) {
  if (type != kMsgKeyDown || word != kKeyTab || (lparam & (kModControl | kModAlt)) || !g.form) return false;
  if (ScrollTable* other = Table(to)) HostSetFocus(other->window);
  return true;
}

void SelectRecorded(int32_t row) { SelectStep(row, false); }

// The step list: Insert and Delete as the bar's buttons, Enter into the
// selected step's field; moving the selection with the keys or the pen shows
// the new step's controls but keeps the keys in the list, so Delete always
// deletes the step the list shows selected, never a field's text.
uintptr_t StepKeys(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  const Action action;
  if (Shortcut(type, word, lparam) || TabToOther(type, word, lparam, kEditorCatalogue) ||
      (g.form && EditorRecordKeyMessage(g.form, type, word, lparam)))
    return 0;
  ScrollTable* steps = Table(kEditorSteps);
  if (type == kMsgKeyDown && g.form) {
    const uint32_t modifiers = static_cast<uint32_t>(lparam) | HostInputModifiers();
    if (const uint32_t command = StepKeyCommand(word, modifiers)) {
      EditorCommand(command);
      return 0;
    }
    if (SelectionKey(steps, word, modifiers)) {
      FollowSelection(false);
      return 0;
    }
    if (word == kKeyReturn && !EditorRecording() && StepEntryFocusField(FormWindow())) return 0;
  }
  if (type == kMsgPenDown && g.form && steps) {
    const HostPoint at = HostUnpackPoint(lparam);
    const int32_t x = DeviceToLogical(at.x), y = DeviceToLogical(at.y);
    if (SelectionClick(steps, x, y, HostInputModifiers())) {
      HostSetFocus(steps->window);
      FollowSelection(false);
      return 0;
    }
    // A press inside a selection of several steps may drag them all.
    const StepRange range = SelectedSteps(steps);
    const int32_t row = rowAt(steps, x, y);
    g.dragBlock = range.count > 1 && row >= range.first && row <= range.last() ? range : StepRange{};
    g.dragSource = 0;
  }
  const uintptr_t result =
      g_stepsProc ? g_stepsProc(window, type, word, lparam) : HostDefaultProc(window, type, word, lparam);
  if (type == kMsgKeyDown && g.form) FollowSelection(false);
  return result;
}

// A text field or a pop-up: Escape gives the keys back to the step list.
uintptr_t FieldKeys(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  const Action action;
  HostWindowProc previous = nullptr;
  for (const FieldProc& f : g_fieldProcs)
    if (f.window == window) previous = f.proc;
  if (Shortcut(type, word, lparam)) return 0;
  // Escape, and Enter while recording, give the keys back to the step list.
  if (type == kMsgKeyDown && (word == kKeyEscape || (word == kKeyReturn && EditorRecording())) && g.form) {
    if (ScrollTable* steps = Table(kEditorSteps)) HostSetFocus(steps->window);
    return 0;
  }
  if (type == kMsgKeyDown && g.form) {
    if (const uint32_t command = UndoKeyCommand(word, static_cast<uint32_t>(lparam) | HostInputModifiers())) {
      EditorCommand(command);
      return 0;
    }
  }
  return previous ? previous(window, type, word, lparam) : HostDefaultProc(window, type, word, lparam);
}

// The catalogue: Enter inserts its operation, Shift+Enter inserts it before
// the selected step, Ctrl+Enter puts it in the selected step's place.
uintptr_t CatalogueKeys(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  const Action action;
  if (Shortcut(type, word, lparam) || TabToOther(type, word, lparam, kEditorSteps)) return 0;
  if (type == kMsgKeyDown && g.form) {
    const uint32_t modifiers = static_cast<uint32_t>(lparam) | HostInputModifiers();
    const uint32_t held = modifiers & (kModShift | kModControl | kModAlt);
    if (word == kKeyReturn) {
      CatalogueFindReset();
      EditorCommand(held == kModControl ? kCmdEditorReplace
                    : held == kModShift ? kCmdEditorInsertBefore
                                        : kCmdEditorInsert);
      EditorRecordFocusOperand(g.form);
      return 0;
    }
    if (const uint32_t command = UndoKeyCommand(word, modifiers)) {
      EditorCommand(command);
      return 0;
    }
  }
  if (type == kMsgKeyDown && word == kKeyEscape && g.form) {
    CatalogueFindReset();
    return 0;
  }
  if (type == kMsgChar && g.form && !(lparam & (kModControl | kModAlt)) && CatalogueFindKey(static_cast<char16_t>(word)))
    return 0;
  return g_catalogueProc ? g_catalogueProc(window, type, word, lparam) : HostDefaultProc(window, type, word, lparam);
}

// ---- the form ----

void FormLoaded(Pane* pane) {
  g.form = pane;
  ScrollTable* steps = Table(kEditorSteps);
  ScrollTable* catalogue = Table(kEditorCatalogue);
  if (!steps || !catalogue || !g.program) {
    Abandon();
    return;
  }
  // The form takes the window's height below it: the lists show as many
  // steps as that holds and the entry controls sit at the bottom.
  g_screen.TrackHeight(pane);
  setRowPainter(steps, PaintStepRow);
  setRowPainter(catalogue, PaintCatalogueRow);
  g_stepsProc = HostSetWindowProc(steps->window, StepKeys);
  g_catalogueProc = HostSetWindowProc(catalogue->window, CatalogueKeys);
  const HostWindow form = FormWindow();
  for (FieldProc& f : g_fieldProcs) {
    f.window = CtlGet(form, f.id);
    f.proc = HostSetWindowProc(f.window, FieldKeys);
  }
  // The name reads inside its box: a read-only field in front of the label
  // that shows the same text, so the desktop draws the box around it.
  CtlShow(form, kEditorName);
  CtlShow(form, kEditorNameFrame);
  HostBringToFront(CtlGet(form, kEditorNameFrame));
  StepEntryFillList(form, kEditorCategory, kListCategories);
  ComboSetSel(form, kEditorCategory, 0);
  g.category = kNoCategory;
  SetCategory(0);
  StepEntryFillPopups(form);
  NotifyRegister(kChannelCommands, &g, OnCommand);
  if (g_hooks.setMenuBar) g_hooks.setMenuBar(kEditorMenuBar);
  LoadProgram();
  if (g.form) HostSetFocus(steps->window);
}

// The typing in one field of one step: one run of undo.
uint32_t FieldRun(uint32_t field) {
  return field << 16 | (static_cast<uint32_t>(StepEntryShownStep() + 1) & 0xFFFF);
}

uint32_t EditorHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  auto* pane = static_cast<Pane*>(w);
  const bool ours = g.form == pane;
  const Action action(event.type == kEvEditChanged ? FieldRun(event.word) : 0);
  if (ours && (EditorRecordEvent(pane, event) || EditorTextEvent(pane, g.program, event))) return 1;
  switch (event.type) {
    case kEvFormLoaded:
      FormLoaded(pane);
      return 1;
    case kEvFormOpened:
      // Opened, or the main window active again after a dialog.
      if ((event.word & 0xFFFF) && ours) g_screen.ShowBar();
      return 1;
    case kEvRowChosen:
      // A tapped step keeps the keys in the list (Enter takes them to its
      // field, or a click in the field does). A tap inside a selection of
      // several that dragged nothing selects that one step.
      if (ours && event.word == kEditorSteps) {
        if (g.dragSource == kEditorSteps && g.dragBlock.count > 1) {
          g.dragBlock = {};
          SelectRange(static_cast<int32_t>(event.lparam), -1, false);
        }
        FollowSelection(false);
      }
      return 1;
    case kEvDragStarted:
      g.dragSource = static_cast<uint16_t>(event.word);
      g.dragRow = static_cast<int32_t>(event.lparam);
      // The selection of several stays while its steps are dragged.
      if (ours && g.dragSource == kEditorSteps && g.dragBlock.count > 1)
        SelectSteps(Table(kEditorSteps), g.dragBlock.first, g.dragBlock.last());
      return 1;
    case kEvDragEnded:
      // A press inside a selection of several that moved nothing selects
      // the pressed step.
      if (ours && g.dragSource == kEditorSteps && g.dragBlock.count > 1 && g.dragRow >= 0)
        SelectRange(g.dragRow, -1, false);
      g.dragSource = 0;
      g.dragRow = -1;
      g.dragBlock = {};
      return 1;
    case kEvDroppedBefore:
      if (ours && event.word == kEditorSteps) Drop(static_cast<int32_t>(event.lparam));
      return 1;
    case kEvComboChanged:
      if (!ours) return 0;
      if (event.word == kEditorCategory) {
        SetCategory(ComboGetSel(FormWindow(), kEditorCategory));
        return 1;
      }
      return StepEntryPopupChanged(FormWindow(), g.program, static_cast<uint16_t>(event.word)) ? 1 : 0;
    case kEvEditChanged:
      if (!ours) return 0;
      return StepEntryTextChanged(FormWindow(), g.program, static_cast<uint16_t>(event.word)) ? 1 : 0;
    case kEvButtonClicked:
      if (!ours) return 0;
      return StepEntryButtonClicked(FormWindow(), g.program, static_cast<uint16_t>(event.word)) ? 1 : 0;
    default:
      return kPaneOps.handleEvent(w, event, result);
  }
}

void EditorTearDown(Widget* w) {
  auto* pane = static_cast<Pane*>(w);
  if (g.form == pane) {
    EditorRecordForget();
    EditorTextForget();
    NotifyUnregister(kChannelCommands, &g);
    // The application ending with a program open: it is closed whatever
    // its state, and a failed check stays recorded in its flags.
    EditorShutdown();
    g.form = nullptr;
    g.category = kNoCategory;
    g.dragSource = 0;
    g.dragRow = -1;
    g.dragBlock = {};
    g.undo.Reset({});
    StepEntryReset();
    g_stepsProc = g_catalogueProc = nullptr;
    for (FieldProc& f : g_fieldProcs) f.window = nullptr, f.proc = nullptr;
  }
}

Widget* MakeEditor(Widget* parent, uint32_t, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                   const char16_t* caption, Status* status) {
  return g_screen.MakePane(parent, id, bounds, style, extra, caption, status);
}

}  // namespace

void EditorSetHooks(const EditorHooks& hooks) { g_hooks = hooks; }
void EditorInstall() { WidgetSetFactory(FourCC("EDIT"), MakeEditor); }

Status EditorOpen(const std::u16string& functionSetName, uint16_t returnForm) {
  // The running side holds the file; it gets it back when the editor is left
  // (or now, when the editor cannot open).
  std::u16string loaded;
  const uint32_t position = RunnerPosition();
  if (RunnerIsLoaded()) {
    if (Program* running = RunnerProgram()) loaded = ProgramInfo(running).name;
    UnloadRunner();
  }
  if (g.program && g.form) {
    // Asked again while editing: the program shown goes through the usual
    // leaving first, and stays when it may not leave.
    if (!EditorClose(true)) return ERR_NONE;
  } else if (g.program) {
    // Opened before but its form never came (the application was busy
    // ending): it is closed as the form's tear-down would.
    EditorShutdown();
  }
  Program* program = nullptr;
  const Status status = functionSetName.empty() ? ProgramCreate(&program)
                                                : ProgramOpenByName(functionSetName, kDbModeReadWrite, &program);
  if (status != ERR_NONE) {
    // Given back as it was: the run mode comes back with it, and the
    // position holds too.
    if (!loaded.empty() && RunnerLoad(loaded) == ERR_NONE) {
      RunnerSetPosition(position);
      ProgramLoadBreakpoints(RunnerProgram());
    }
    return status;
  }
  g.program = program;
  g.returnForm = returnForm;
  if (g_hooks.openForm) g_hooks.openForm(kFormProgramEditor);
  return ERR_NONE;
}

namespace {

// Hands the program to the leaving rules; on success the editor holds none.
bool LeaveWith(bool valid, bool interactive) {
  EditorLeaving leaving;
  leaving.program = &g.program;
  leaving.newName = g.renamePending ? g.pendingName : std::u16string();
  leaving.valid = valid;
  leaving.interactive = interactive;
  // The rows stop following the program while it is written and closed; they
  // follow it again when the editor stays on it.
  NotifyUnregister(kChannelStep, &g);
  NotifyUnregister(kChannelSteps, &g);
  if (!EditorLeaveProgram(leaving)) {
    NotifyRegister(kChannelStep, &g, StepChanged);
    NotifyRegister(kChannelSteps, &g, StepsChanged);
    Rebase();
    return false;
  }
  g.renamePending = false;
  g.pendingName.clear();
  EditorTextForget();
  if (g.form) {
    StepEntryHide(FormWindow());
    if (ScrollTable* steps = Table(kEditorSteps)) {
      select(steps, -1);
      setRowCount(steps, 0);
    }
  }
  return true;
}

}  // namespace

bool EditorClose(bool showAlerts) {
  if (!g.program) return true;
  const ValidationResult checked = ProgramValidate(g.program, showAlerts);
  const Status s = checked.status;
  if (s != ERR_NONE && s != ERR_PROG_ACCEPTED_INVALID) {
    // The check wrote its flags and offsets: no change of the user's.
    Rebase();
    if (checked.errorStep >= 0 && g.form) SelectStep(checked.errorStep, false);
    return false;
  }
  return LeaveWith(s == ERR_NONE, showAlerts);
}

void EditorShutdown() {
  if (g.program) {
    // The application ending: whatever the check says, the editor's changes
    // are kept (a failed check stays recorded in the program's flags).
    const ValidationResult checked = ProgramValidate(g.program, false);
    if (!LeaveWith(checked.status == ERR_NONE, false)) {
      NotifyUnregister(kChannelStep, &g);
      NotifyUnregister(kChannelSteps, &g);
      ProgramDiscard(g.program);
      g.program = nullptr;
    }
  }
  g.renamePending = false;
  g.pendingName.clear();
}

namespace {

// The text pane's commands while it shows: OK applies, the others wait.
int TextCommand(uint32_t command) {
  switch (command) {
    case kCmdEditorOk:
      if (!EditorTextApply(g.form, g.program)) return 1;
      ShowName();
      break;
    case kCmdEditorTextCancel: EditorTextClose(g.form); break;
    case kCmdEditorNew:
    case kCmdEditorProgramList:
    case kCmdEditorDuplicate:
    case kCmdEditorInsert:
    case kCmdEditorDelete:
    case kCmdEditorDetails:
    case kCmdEditorRecord:
    case kCmdEditorText: return 1;
    default: return 0;
  }
  // The steps as the text gave them, the selection where it was if it can be.
  if (ScrollTable* steps = Table(kEditorSteps)) {
    const int count = g.program ? ProgramStepCount(g.program) : 0;
    SelectStep(std::min(std::max(0, Selected(steps)), count - 1), false);
    HostSetFocus(steps->window);
  }
  return 1;
}

}  // namespace

int EditorCommand(uint32_t command) {
  if (!g.form) return 0;
  const Action action;
  if (EditorTextShown()) return TextCommand(command);
  // OK ends Record before it leaves; the commands that leave end it too.
  if (EditorRecording() && (command == kCmdEditorOk || command == kCmdEditorRecord)) {
    EditorRecordStop(g.form);
    return 1;
  }
  if (EditorRecording() && (command == kCmdEditorNew || command == kCmdEditorProgramList)) EditorRecordStop(g.form);
  switch (command) {
    case kCmdEditorText:
      if (EditorRecording()) EditorRecordStop(g.form);
      if (g.program) EditorTextOpen(g.form, g.program, g.shownName);
      return 1;
    case kCmdEditorRecord:
      if (g.program) EditorRecordStart(g.form, g.program, Selected(Table(kEditorSteps)), SelectRecorded);
      return 1;
    case kCmdEditorOk: Leave(g.returnForm); return 1;
    case kCmdEditorProgramList: Leave(kFormList); return 1;
    case kCmdEditorNew: NewProgram(); return 1;
    case kCmdEditorInsert: Insert(); return 1;
    case kCmdEditorDuplicate: Duplicate(); return 1;
    case kCmdEditorDelete: Delete(); return 1;
    case kCmdEditorInsertBefore: InsertBefore(); return 1;
    case kCmdEditorInsertTop: InsertAt(0); return 1;
    case kCmdEditorReplace: Replace(); return 1;
    case kCmdEditorMoveUp: MoveBy(-1); return 1;
    case kCmdEditorMoveDown: MoveBy(1); return 1;
    case kCmdEditorSelectAll: SelectAll(); return 1;
    case kCmdEditorCut: Cut(); return 1;
    case kCmdEditorCopy: Copy(); return 1;
    case kCmdEditorPaste: Paste(); return 1;
    case kCmdEditorUndo: Undo(false); return 1;
    case kCmdEditorRedo: Undo(true); return 1;
    case kCmdEditorRevert: Revert(); return 1;
    case kCmdEditorDetails:
      if (g.program && EditorDetails(static_cast<HostWindow>(AlertCurrentOwner()), g.program)) ShowName();
      return 1;
    default: return 0;
  }
}

Program* EditorProgram() { return g.program; }
size_t EditorUndoLevels() { return g.program ? g.undo.UndoLevels() : 0; }
size_t EditorRedoLevels() { return g.program ? g.undo.RedoLevels() : 0; }
Pane* EditorForm() { return g.form; }
ScrollTable* EditorStepTable() { return Table(kEditorSteps); }
ScrollTable* EditorCatalogueTable() { return Table(kEditorCatalogue); }
int EditorCategory() { return g.category; }
int EditorShownStep() { return StepEntryShownStep(); }
std::u16string EditorShownName() { return g.shownName; }

bool EditorRenamePending(std::u16string* name) {
  if (name) *name = g.pendingName;
  return g.renamePending;
}

void EditorSetPendingName(const std::u16string& name) {
  if (!g.program) return;
  g.renamePending = !name.empty();
  g.pendingName = name;
  g.shownName = name.empty() ? ProgramDisplayName(ProgramInfo(g.program).name) : name;
}

std::u16string EditorStepNumber(int index) { return ProgramStepNumber(index); }

std::u16string EditorStepRowText(int index) {
  if (!g.program || index < 0 || index >= ProgramStepCount(g.program)) return {};
  const std::u16string indent(static_cast<size_t>(ProgramStepLevel(g.program, index)) * 2, u' ');
  return indent + ProgramStepText(g.program, ProgramStepAt(g.program, index));
}

bool EditorStepOnKey(int index) {
  if (!g.program || index < 0 || index >= ProgramStepCount(g.program)) return false;
  const uint8_t* s = ProgramRecordBytes(g.program) + ProgramStepAt(g.program, index);
  return s[0] == step::kLabel && PositionRow(s[2]) != 0 && PositionColumn(s[2]) != 0;
}
