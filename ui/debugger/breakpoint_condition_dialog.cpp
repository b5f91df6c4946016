/*
 * Edits one breakpoint's condition in a modal dialog whose pane lives on the caller's stack.
 * EditBreakpointCondition stores the program and step in the pane before DialogRun, because
 * ConditionHandle reads both to fill the controls. On command 1 the handler calls Accept, and only
 * a stored condition ends the dialog with 1, the result that becomes true for the caller.
 */
#include "ui/debugger/breakpoint_condition_dialog.h"

#include <string>

#include "host/controls.h"
#include "platform/sound.h"
#include "programs/breakpoint_condition.h"
#include "programs/program.h"
#include "programs/program_listing.h"
#include "ui/dialogs/control_ops.h"
#include "ui/dialogs/dialog.h"
#include "ui/dialogs/dialog_pane.h"
#include "ui/widgets/widget_events.h"

namespace {

// Longest text in characters; the edit limit and Accept's buffer, one longer for the terminator,
// both follow it.
constexpr size_t kTextMax = 40;

struct ConditionPane : DialogPane {
  Program* program = nullptr;
  int index = 0;
};

bool Accept(ConditionPane* pane) {
  char16_t text[kTextMax + 1] = {};
  const uint32_t n = CtlGetText(pane->window, kConditionText, text, kTextMax + 1);
  BreakpointCondition c;
  // The parse comes first, so a text that fails it never reaches the program; a failure to store
  // it is handled the same way.
  if (!BreakpointConditionParse(std::u16string(text, n), &c) ||
      ProgramSetBreakpoint(pane->program, pane->index, c) != ERR_NONE) {
    SoundPlay(kSoundExclamation);
    CtlSetFocus(pane->window, kConditionText);
    return false;
  }
  return true;
}

uint32_t ConditionHandle(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  auto* pane = static_cast<ConditionPane*>(w);
  dialogPaneBinding(w, event, result);
  switch (event.type) {
    case kEvDialogInit: {
      const std::u16string prompt = u"Stop at step " + ProgramStepNumber(pane->index) + u" only when:";
      CtlSetText(pane->window, kConditionPrompt, prompt.c_str());
      HostEditSetLimit(CtlGet(pane->window, kConditionText), static_cast<int32_t>(kTextMax));
      const std::u16string now = BreakpointConditionText(ProgramBreakpointCondition(pane->program, pane->index));
      CtlSetText(pane->window, kConditionText, now.c_str());
      CtlSetFocus(pane->window, kConditionText);
      EditSetSelection(pane->window, kConditionText, 0, -1);
      return 1;
    }
    case kEvButtonClicked:
    case kEvMenuCommand:
      // Other commands return 0, unhandled here. Command 1 returns 1 even when Accept refuses the
      // text.
      if (event.word != 1) return 0;
      if (Accept(pane)) DialogEnd(pane->window, 1);
      return 1;
    default: return 0;
  }
}

const WidgetOps& ConditionOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = DialogPaneOps();
    o.handleEvent = ConditionHandle;
    return o;
  }();
  return ops;
}

}  // namespace

bool EditBreakpointCondition(HostWindow owner, Program* program, int index) {
  // With 12 steps, indexes 0 to 11 open the dialog; 12 returns false without showing it.
  if (!program || index < 0 || index >= ProgramStepCount(program)) return false;
  ConditionPane pane{};
  initDialogPane(&pane, &ConditionOps(), kConditionDialog, nullptr);
  pane.program = program;
  pane.index = index;
  return DialogRun(kConditionDialog, owner, &pane) == 1;
}
