#include "ui/editor/editor_record.h"

#include <algorithm>
#include <string>

#include "engine/calc_state.h"
#include "engine/operations.h"
#include "host/controls.h"
#include "host/message_loop.h"
#include "platform/prefs.h"  // FourCC
#include "platform/resources.h"
#include "platform/sound.h"
#include "programs/program.h"
#include "programs/step_recorder.h"
#include "resources/records.h"
#include "ui/dialogs/control_ops.h"
#include "ui/editor/editor_entry.h"
#include "ui/editor/editor_form.h"
#include "ui/keypad/keypad.h"
#include "ui/panes/calc_keyboard.h"
#include "ui/panes/calc_pane.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/tables/scroll_table.h"
#include "ui/widgets/geometry.h"
#include "ui/widgets/screen_form.h"
#include "ui/widgets/widget_factory.h"

namespace {

// The entry controls' block: from the first row's top to the second row's
// bottom, in form units (the form is 240 high as built).
constexpr int32_t kEntryTop = 195;
constexpr int32_t kEntryBlock = 45;
constexpr int32_t kFormHeight = 240;
constexpr int32_t kRecordGap = 2;      // above the entry block and between it and the lists
constexpr int32_t kTallestWindow = 400;  // device pixels: the most the window grows to

struct Recording {
  bool active = false;
  StepRecorder recorder;
  Keypad* keypad = nullptr;
  RecordSelect select = nullptr;
  Rect stepsBounds{}, catalogueBounds{};  // the lists as they were, logical units
  int32_t grown = 0;        // height change while recording, logical units
  int32_t entryOffset = 0;  // where the entry controls are less where they belong
  int32_t windowHeight = 0;  // the main window's client height before, device pixels
  uint8_t keyState = 0;      // the calculator's shift and prefix before
};
Recording g;

int32_t Unit() { return ResourceToLogical(1, 1); }

HostWindow MainWindow(Pane* form) { return form && form->window ? HostParent(form->window) : nullptr; }

ScrollTable* Table(Pane* form, uint16_t id) {
  return form ? static_cast<ScrollTable*>(findChild(form, FourCC("SLst"), id)) : nullptr;
}

void ShowNote(Pane* form) {
  HostWindow main = MainWindow(form);
  if (!main) return;
  if (!g.active) {
    HostSetTitleNote(main, nullptr);
    return;
  }
  std::u16string note = u"Recording";
  const std::u16string pending = g.recorder.Pending();
  if (CalcGetShift() == kShiftF) note += u"  f";
  if (CalcGetShift() == kShiftG) note += u"  g";
  if (!pending.empty()) note += u"  " + pending;
  HostSetTitleNote(main, note.c_str());
}

// The calculator's keypad and its size, from the calculator's layout.
uint16_t LayoutKeypad(Rect* size) {
  const LayoutRecord* layout = ResourceGet<LayoutRecord>(CalcPaneLayout());
  uint16_t id = 0;
  if (!layout) return id;
  const int32_t scaleClass = LayoutRecordScaleClass(*layout);
  for (uint32_t i = 0; i < layout->componentCount && !id; ++i) {
    const LayoutComponent& c = layout->components[i];
    if (c.type != kResKeypad) continue;
    id = c.id;
    *size = ResourceRect(0, 0, c.width, c.height, scaleClass);
  }
  ResourceRelease(layout);
  return id;
}

// The keys show what they record: the program's own labels on their keys
// (a press calls the label) and R/S, which records a stop, on the key that
// is R/S while a program is loaded.
void LabelKeys(Keypad* keypad, Program* program) {
  ProgramBuildLabelTable(program);
  FunctionSetAssignLabels(keypad, program);
  for (uint32_t i = 0; i < keypadKeyCount(keypad); ++i) {
    Key* key = keypadKey(keypad, i);
    if (key->identity == kOpRunStop)
      setKeyOperation(key, kKeyPositionMain, op::kStop, OperationLabel(op::kStop).c_str());
  }
  dropImage(keypad);
}

// Lists under the entry block, the keypad at the bottom, for the form's
// height now.
void Layout(Pane* form) {
  Rect bounds;
  form->ops->getBounds(form, &bounds);
  const int32_t u = Unit();
  const int32_t height = RectHeight(bounds);
  Rect keySize{};
  if (g.keypad) g.keypad->ops->getBounds(g.keypad, &keySize);
  const int32_t keypadTop = std::max(0, height - RectHeight(keySize));
  const int32_t listsTop = (kRecordGap + kEntryBlock + kRecordGap) * u;
  const int32_t listsHeight = std::max(0, keypadTop - listsTop);
  if (ScrollTable* steps = Table(form, kEditorSteps))
    steps->ops->setFrame(steps, g.stepsBounds.left, listsTop, RectWidth(g.stepsBounds), listsHeight);
  if (ScrollTable* catalogue = Table(form, kEditorCatalogue))
    catalogue->ops->setFrame(catalogue, g.catalogueBounds.left, listsTop, RectWidth(g.catalogueBounds), listsHeight);
  if (g.keypad) g.keypad->ops->setFrame(g.keypad, 0, keypadTop, RectWidth(bounds), RectHeight(keySize));
  if (ScrollTable* steps = Table(form, kEditorSteps)) {
    const int32_t row = selection(steps, nullptr);
    if (row >= 0) ensureVisible(steps, row);
  }
}

// The window takes the most height the screen has room for at this zoom
// (up to kTallestWindow device pixels), so the lists above the keypad keep
// a few rows.
void GrowWindow(HostWindow main) {
  HostRect client{}, frame{};
  if (!main || !HostClientRect(main, &client) || !HostWindowRect(main, &frame)) return;
  g.windowHeight = client.bottom;
  int32_t height = kTallestWindow;
  while (height > client.bottom && HostLargestZoomFittingAt(&frame, kScreenWidth, height, HostZoom()) < HostZoom())
    height -= 4;
  if (height > client.bottom) HostMoveWindow(main, frame.left, frame.top, kScreenWidth, height, true);
}

void RestoreWindow(HostWindow main) {
  HostRect client{}, frame{};
  if (!main || g.windowHeight <= 0 || !HostClientRect(main, &client) || !HostWindowRect(main, &frame)) return;
  if (client.bottom != g.windowHeight) HostMoveWindow(main, frame.left, frame.top, kScreenWidth, g.windowHeight, true);
  g.windowHeight = 0;
}

void Refuse() { SoundPlay(kSoundExclamation); }

void Click() {
  if (!(CalcGetPrefFlags() & kPrefQuietButtons)) SoundPlay(kSoundClick);
}

// One key's operation, its shift applied: f and g are the shift, the rest
// goes to the recorder. Every other key uses the shift up.
void Record(Pane* form, uint16_t operation) {
  if (operation == op::kShiftF || operation == op::kShiftG) {
    const uint8_t shift = operation == op::kShiftF ? kShiftF : kShiftG;
    CalcSetShift(CalcGetShift() == shift ? kShiftNone : shift);
    Click();
  } else if (operation == op::kCancelShift) {
    CalcSetShift(kShiftNone);
  } else {
    CalcSetShift(kShiftNone);
    const RecordResult result = g.recorder.Press(operation);
    if (result == RecordResult::kRefused) {
      Refuse();
    } else {
      Click();
      if (g.select) g.select(g.recorder.After());
    }
  }
  ShowNote(form);
}

// A keyboard key: the keypad key it stands for, in the shift of the moment,
// as a tap would give it.
void PressKeypadKey(Pane* form, uint8_t identity) {
  Key* key = nullptr;
  for (uint32_t i = 0; g.keypad && i < keypadKeyCount(g.keypad) && !key; ++i)
    if (keypadKey(g.keypad, i)->identity == identity) key = keypadKey(g.keypad, i);
  if (!key) {
    Record(form, identity);
    return;
  }
  const uint16_t operation = keyOperation(key, CalcGetShift());
  if (operation == kOpXeq) {
    CalcSetShift(kShiftNone);
    ShowNote(form);
    openXeqList(key);  // the chosen operation comes back as a tap
  } else {
    Record(form, operation);
  }
}

// Escape: a pending shift, prefix or number first, then Record itself.
void Escape(Pane* form) {
  if (CalcGetShift() != kShiftNone) {
    CalcSetShift(kShiftNone);
    ShowNote(form);
  } else if (g.recorder.Cancel()) {
    ShowNote(form);
  } else {
    EditorCommand(kCmdEditorRecord);
  }
}

bool Keyboard(Pane* form, const KeyboardCommand& command) {
  switch (command.action) {
    case KeyboardAction::kKey: PressKeypadKey(form, static_cast<uint8_t>(command.value)); return true;
    case KeyboardAction::kOperation: Record(form, command.value); return true;
    case KeyboardAction::kCancel: Escape(form); return true;
    case KeyboardAction::kSoftKey: Refuse(); return true;
    case KeyboardAction::kUp:
    case KeyboardAction::kDown:
    case KeyboardAction::kNone: return false;  // the list's: another step to record after
  }
  return false;
}

}  // namespace

bool EditorRecording() { return g.active; }

void EditorRecordStart(Pane* form, Program* program, int32_t selected, RecordSelect select) {
  if (g.active || !form || !program) return;
  Rect keySize{};
  const uint16_t keypadId = LayoutKeypad(&keySize);
  Status status = ERR_NONE;
  TablesInstall();  // the XEQ key's list
  Keypad* keypad = keypadId ? createKeypad(form, keypadId, keySize, &status) : nullptr;
  if (!keypad) {
    Refuse();
    return;
  }
  g.active = true;
  g.keypad = keypad;
  g.select = select;
  g.grown = 0;
  g.keyState = CalcGetKeyState();
  CalcSetShift(kShiftNone);
  CalcSetPrefix(kPrefixNone);
  g.recorder.Start(program, selected);
  LabelKeys(keypad, program);
  const HostWindow window = form->window;
  ScrollTable* steps = Table(form, kEditorSteps);
  ScrollTable* catalogue = Table(form, kEditorCatalogue);
  if (steps) steps->ops->getBounds(steps, &g.stepsBounds);
  if (catalogue) catalogue->ops->getBounds(catalogue, &g.catalogueBounds);
  CtlHide(window, kEditorName);
  CtlHide(window, kEditorNameFrame);
  CtlHide(window, kEditorCategory);
  // The entry block moves from the bottom (its place follows the form's
  // height) to the top.
  Rect bounds;
  form->ops->getBounds(form, &bounds);
  const int32_t u = Unit();
  const int32_t entryNow = RectHeight(bounds) - (kFormHeight - kEntryTop) * u;
  g.entryOffset = kRecordGap * u - entryNow;
  ScreenFormMoveControls(form, kEditorFirstEntry, kEditorLastEntry, g.entryOffset);
  Layout(form);
  keypad->ops->show(keypad);
  GrowWindow(MainWindow(form));
  ShowNote(form);
  if (steps) HostSetFocus(steps->window);
}

void EditorRecordStop(Pane* form) {
  if (!g.active) return;
  RestoreWindow(MainWindow(form));
  g.active = false;
  g.recorder.Stop();
  CalcSetKeyState(g.keyState);
  if (form) {
    const HostWindow window = form->window;
    if (Keypad* keypad = g.keypad) {
      const HostWindow keys = keypad->window;
      removeChild(form, keypad);
      keypad->ops->destroy(keypad, 1);
      if (keys) HostDestroyWindow(keys);
    }
    ScreenFormMoveControls(form, kEditorFirstEntry, kEditorLastEntry, -g.entryOffset);
    if (ScrollTable* steps = Table(form, kEditorSteps))
      steps->ops->setFrame(steps, g.stepsBounds.left, g.stepsBounds.top, RectWidth(g.stepsBounds),
                           std::max(0, RectHeight(g.stepsBounds) + g.grown));
    if (ScrollTable* catalogue = Table(form, kEditorCatalogue))
      catalogue->ops->setFrame(catalogue, g.catalogueBounds.left, g.catalogueBounds.top,
                               RectWidth(g.catalogueBounds), std::max(0, RectHeight(g.catalogueBounds) + g.grown));
    CtlShow(window, kEditorName);
    CtlShow(window, kEditorNameFrame);
    CtlShow(window, kEditorCategory);
    HostBringToFront(CtlGet(window, kEditorNameFrame));
    if (ScrollTable* steps = Table(form, kEditorSteps)) {
      const int32_t row = selection(steps, nullptr);
      if (row >= 0) ensureVisible(steps, row);
      HostSetFocus(steps->window);
    }
  }
  g.keypad = nullptr;
  g.select = nullptr;
  ShowNote(form);
}

void EditorRecordForget() {
  if (!g.active) return;
  g.active = false;
  g.recorder.Stop();
  CalcSetKeyState(g.keyState);
  g.keypad = nullptr;  // destroyed with the form
  g.select = nullptr;
  g.windowHeight = 0;
}

bool EditorRecordKeyMessage(Pane* form, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (!g.active) return false;
  const auto modifiers = static_cast<uint32_t>(lparam);
  if (type == kMsgKeyDown) return Keyboard(form, KeyboardKeyCommand(word, modifiers));
  if (type == kMsgChar) return Keyboard(form, KeyboardCharCommand(static_cast<char16_t>(word), modifiers));
  return false;
}

bool EditorRecordEvent(Pane* form, const WidgetEvent& event) {
  if (!g.active) return false;
  switch (event.type) {
    case kEvKeyActivated:
      Record(form, static_cast<uint16_t>(event.word));
      return true;
    case kEvChar:
      return Keyboard(form, KeyboardCharCommand(static_cast<char16_t>(event.word), static_cast<uint32_t>(event.lparam)));
    case kEvKeyDown:
      return Keyboard(form, KeyboardKeyCommand(event.word, static_cast<uint32_t>(event.lparam)));
    default:
      return false;
  }
}

void EditorRecordFollow(int32_t selected) {
  if (!g.active || selected == g.recorder.After()) return;
  g.recorder.MoveTo(selected);
}

void EditorRecordFocusOperand(Pane* form) {
  if (!g.active || !form) return;
  const HostWindow window = form->window;
  if (StepEntryFocusField(window)) return;
  for (uint16_t id : {kEditorCondition, kEditorFlag, kEditorLabelRef, kEditorRegister, kEditorStoreOp, kEditorAction}) {
    if (!HostIsVisible(CtlGet(window, id))) continue;
    CtlSetFocus(window, id);
    return;
  }
  if (ScrollTable* steps = Table(form, kEditorSteps)) HostSetFocus(steps->window);
}

void EditorRecordResized(Pane* form, int32_t change) {
  if (!g.active || !form) return;
  // The entry controls stay on top; where they belong moves with the bottom.
  g.entryOffset -= change;
  g.grown += change;
  Layout(form);
}
