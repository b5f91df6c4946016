#include "ui/editor/editor_details.h"

#include <algorithm>
#include <string>

#include "host/controls.h"
#include "platform/alerts.h"
#include "platform/db_store.h"
#include "platform/sound.h"
#include "programs/program.h"
#include "resources/records.h"
#include "ui/dialogs/control_ops.h"
#include "ui/dialogs/dialog.h"
#include "ui/dialogs/dialog_pane.h"
#include "ui/editor/editor_entry.h"
#include "ui/editor/editor_form.h"
#include "ui/editor/editor_leaving.h"
#include "ui/widgets/widget_events.h"

namespace {

constexpr uint16_t kDetailsDialog = 5600;
constexpr uint16_t kDetailsName = 5603;
constexpr uint16_t kDetailsFourLevels = 5604;
constexpr uint16_t kAlertNameExists = 3152;
constexpr size_t kFieldMax = 31;  // the longest name a database has
constexpr char16_t kNamePrefix[] = u"nbrQ";

struct DetailsPane : DialogPane {
  Program* program;
};

std::u16string FieldName(HostWindow dialog) {
  char16_t text[kFieldMax + 1] = {};
  const uint32_t n = CtlGetText(dialog, kDetailsName, text, kFieldMax + 1);
  return std::u16string(text, n);
}

// OK: true when the dialog may close.
bool Accept(DetailsPane* pane) {
  HostWindow dialog = pane->window;
  bool refused = false;
  const std::u16string name = StepEntryAcceptedText(FieldName(dialog), &refused);
  if (name.empty() || refused) {
    // A set needs a name, and database names are 8-bit.
    SoundPlay(kSoundExclamation);
    CtlSetFocus(dialog, kDetailsName);
    return false;
  }
  const ProgramInfoResult info = ProgramInfo(pane->program);
  const std::u16string databaseName = kNamePrefix + name;
  if (databaseName == info.name) {
    // Back to the name it has: nothing to rename.
    EditorSetPendingName(u"");
  } else if (name != EditorShownName()) {
    // Refused now, while the user is at it, rather than when the editor is
    // left and the file cannot take the name.
    if (const std::u16string problem = EditorNameProblem(name); !problem.empty()) {
      AlertShowText(dialog, kAlertIconStop | kAlertStyleOk, u"Program Name", problem);
      CtlSetFocus(dialog, kDetailsName);
      return false;
    }
    if (DbFind(info.folder, databaseName) != 0) {
      AlertShow(dialog, kAlertNameExists);
      CtlSetFocus(dialog, kDetailsName);
      return false;
    }
    EditorSetPendingName(name);
  }
  const uint16_t flags = ProgramFlags(pane->program);
  const bool fourLevels = CtlGetCheck(dialog, kDetailsFourLevels);
  const uint16_t wanted = fourLevels ? flags & ~kProgFullStack : flags | kProgFullStack;
  if (wanted != flags) ProgramSetFlags(pane->program, wanted);
  return true;
}

uint32_t DetailsHandle(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  auto* pane = static_cast<DetailsPane*>(w);
  dialogPaneBinding(w, event, result);
  switch (event.type) {
    case kEvDialogInit:
      // As long as a new name may be ("nbrQ" and it in 31), or the name the
      // program has, so that it shows whole.
      HostEditSetLimit(CtlGet(pane->window, kDetailsName),
                       static_cast<int32_t>(std::max(kEditorNameMax, EditorShownName().size())));
      CtlSetText(pane->window, kDetailsName, EditorShownName().c_str());
      CtlSetCheck(pane->window, kDetailsFourLevels, !(ProgramFlags(pane->program) & kProgFullStack));
      CtlSetFocus(pane->window, kDetailsName);
      EditSetSelection(pane->window, kDetailsName, 0, -1);
      return 1;
    case kEvButtonClicked:
    case kEvMenuCommand:
      if (event.word != 1) return 0;
      if (Accept(pane)) DialogEnd(pane->window, 1);
      return 1;
    default:
      return 0;
  }
}

const WidgetOps& DetailsOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = DialogPaneOps();
    o.handleEvent = DetailsHandle;
    return o;
  }();
  return ops;
}

}  // namespace

bool EditorDetails(HostWindow owner, Program* program) {
  if (!program) return false;
  DetailsPane pane{};
  initDialogPane(&pane, &DetailsOps(), kDetailsDialog, nullptr);
  pane.program = program;
  return DialogRun(kDetailsDialog, owner, &pane) == 1;
}
