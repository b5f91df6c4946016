/*
 * Runs a modal dialog in which keypad commands and typed characters become operation codes for the
 * engine's key path. The number being keyed is held by the engine, not here: a change there calls
 * EngineChanged, which reads the engine again and rewrites the value line. InputHandle directs all
 * this as the pane's event handler. The pane lives on the stack of RunInputDialog, so its
 * registration with the notifier must be gone before that function returns.
 */
#include "ui/dialogs/input_dialog.h"

#include "engine/calc_state.h"
#include "host/draw_surface.h"
#include "engine/entry.h"
#include "engine/entry_keys.h"
#include "engine/key_press.h"
#include "engine/notifier.h"
#include "engine/number_format.h"
#include "engine/operations.h"
#include "platform/alerts.h"
#include "platform/sound.h"
#include "ui/dialogs/control_ops.h"
#include "ui/dialogs/dialog.h"
#include "ui/dialogs/dialog_pane.h"
#include "ui/panes/calc_keyboard.h"
#include "ui/widgets/widget_events.h"

namespace {

// The keypad's commands.
constexpr uint16_t kKeyEex = 3504;
constexpr uint16_t kKeyChs = 3505;
constexpr uint16_t kKeyNine = 3506;   // 3506-3514: 9 down to 1
constexpr uint16_t kKeyOne = 3514;
constexpr uint16_t kKeyZero = 3515;
constexpr uint16_t kKeyPoint = 3516;
constexpr uint16_t kKeyBackspace = 3517;

// The prompt is borrowed from the caller's string, which must last as long as the dialog runs.
struct InputPane : DialogPane {
  const char16_t* prompt;
  bool keepsX;
};

void Click() {
  if (!(CalcGetPrefFlags() & kPrefQuietButtons)) SoundPlay(kSoundClick);
}

// A number being keyed takes precedence over X and the fixed text. Without a bound window there is
// nothing to update.
void ShowValue(InputPane* pane) {
  if (!pane->window) return;
  std::u16string text;
  if (CalcTestStatus(kStatusEntry))
    text = EntryText();
  else if (pane->keepsX)
    text = FormatNumber(CalcGetX(), CalcGetDigits(), CalcGetDisplayFormat(), CalcGetBase(), 18, 20);
  else
    text = u"0.0";
  CtlSetText(pane->window, kInputValueId, text.c_str());
}

int EngineChanged(void* listener, int, uint32_t) {
  // The cast matches the registration, which passes an InputPane pointer.
  ShowValue(static_cast<InputPane*>(listener));
  return 1;
}

// One key of the keypad, by operation code: digits, point, EEX, and CHS and
// the backspace only while a number is being keyed (CHS in decimal only), so
// that neither reaches X itself.
void PressKey(uint8_t code) {
  const bool keying = CalcTestStatus(kStatusEntry);
  if (code == op::kChs && !(keying && CalcGetBase() == kBaseDecimal)) return;
  if (code == op::kUndo && !keying) return;
  CalcPressKey(code);
}

uint8_t CommandToOperation(uint32_t command) {
  // The ids rise while the digits fall: 3506 gives 9, 3508 gives 7 and 3514 gives 1. Zero lies
  // outside this run and has its own case.
  if (command >= kKeyNine && command <= kKeyOne) return static_cast<uint8_t>(9 - (command - kKeyNine));
  switch (command) {
    case kKeyZero: return 0;
    case kKeyPoint: return op::kPoint;
    case kKeyEex: return op::kEex;
    case kKeyChs: return op::kChs;
    case kKeyBackspace: return op::kUndo;
    default: return kOperationNone;
  }
}

// Digits are their own operation codes, 0 to 9. This filter stops the calculator's wider keyboard
// map from running other operations while the dialog is open.
bool IsKeypadOperation(uint8_t code) {
  return code <= 9 || code == op::kPoint || code == op::kEex || code == op::kChs || code == op::kUndo;
}

// The value line sits on a thin rule, so that it reads as the number being
// keyed rather than as more of the prompt.
constexpr HostColour kRuleColour = 0xB8C2CE;

void Paint(HostWindow dialog) {
  HostRect update;
  if (HostSurface* s = HostBeginPaint(dialog, &update)) {
    HostRect value;
    if (CtlBounds(dialog, kInputValueId, &value)) {
      HostBrush* rule = HostCreateSolidBrush(kRuleColour);
      // One pixel high, directly below the value control and as wide as it, so it is drawn on the
      // dialog and not on the control.
      HostFillRect(s, HostRect{value.left, value.bottom, value.right, value.bottom + 1}, rule);
      HostDestroyBrush(rule);
    }
  }
  HostEndPaint(dialog);
}

void Finish(InputPane* pane, bool enter) {
  Click();
  DialogEnd(pane->window, enter ? 1 : 2);
}

uint32_t InputHandle(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  auto* pane = static_cast<InputPane*>(w);
  // Must run before the switch: it binds the pane to the window on initialisation, and the first
  // case already uses pane->window.
  dialogPaneBinding(w, event, result);
  switch (event.type) {
    case kEvDialogInit:
      CtlSetText(pane->window, kInputPromptId, pane->prompt);
      ShowValue(pane);
      NotifyRegister(kChannelEngine, pane, EngineChanged);
      // DialogRunLayout keeps a focus set here instead of choosing the first tab stop.
      CtlSetFocus(pane->window, kInputKeypadId);
      return 1;
    case kEvDestroyed:
      NotifyUnregister(kChannelEngine, pane);
      // Returning 0 lets the dialog's own handling of the destruction run as well, which marks the
      // run as ended.
      return 0;
    case kEvPaint:
      Paint(event.window);
      return 1;
    case kEvMenuCommand: {
      const uint8_t code = CommandToOperation(event.word);
      // Commands from outside the keypad are left to the dialog, where id 2, sent for Escape or a
      // close request, ends it with 2.
      if (code == kOperationNone) return 0;
      Click();
      PressKey(code);
      return 1;
    }
    case kEvButtonClicked:
      if (event.word != kInputEnterId && event.word != kInputCancelId) return 0;
      Finish(pane, event.word == kInputEnterId);
      return 1;
    case kEvChar: {
      // The keyboard: the keypad's keys, Return for Enter, Escape for Cancel.
      const char16_t c = static_cast<char16_t>(event.word);
      if (c == u'\r' || c == u'\n') {
        Finish(pane, true);
        return 1;
      }
      if (c == 0x1B) {
        Finish(pane, false);
        return 1;
      }
      // The calculator's own keyboard map, so the numeric keypad's decimal
      // key and Shift+minus work here too.
      const KeyboardCommand key = KeyboardCharCommand(c, static_cast<uint32_t>(event.lparam));
      // For other actions the value is not taken as an operation code.
      const bool keyed = key.action == KeyboardAction::kKey || key.action == KeyboardAction::kOperation;
      const uint8_t code = keyed ? static_cast<uint8_t>(key.value) : kOperationNone;
      // Tested before the click, so that an ignored character makes no sound.
      if (!IsKeypadOperation(code)) return 0;
      Click();
      PressKey(code);
      return 1;
    }
    default:
      return 0;
  }
}

const WidgetOps& InputOps() {
  static const WidgetOps ops = [] {
    // Starts from a copy of the dialog pane's table, so everything except event handling stays as
    // it is there.
    WidgetOps o = DialogPaneOps();
    o.handleEvent = InputHandle;
    return o;
  }();
  return ops;
}

}  // namespace

bool RunInputDialog(const std::u16string& prompt, bool keepsX) {
  InputPane pane{};
  initDialogPane(&pane, &InputOps(), kInputDialogId, nullptr);
  // Set before DialogRun, because the initialisation event already reads both members.
  pane.prompt = prompt.c_str();
  pane.keepsX = keepsX;
  const int32_t code = DialogRun(kInputDialogId, static_cast<HostWindow>(AlertCurrentOwner()), &pane);
  // Repeated here so that no registration outlives the pane, however the run ended.
  NotifyUnregister(kChannelEngine, &pane);
  // Cancel, a failure to open (-1) and a quit (-2) all give false.
  return code == 1;
}

bool InputDialogPrompt(void*, const std::u16string& prompt, bool keepsX) { return RunInputDialog(prompt, keepsX); }
