/*
 * Runs a form whose list view holds only a row count: row numbers are catalogue indexes, and cell
 * texts are read from the catalogue when the list asks for them. FormLoaded sets up the shared
 * state (g_open, g_selected, g_listProc) and registers for command and catalogue notices;
 * ProgramListTearDown unregisters and makes the selected row the open function set. Menu commands
 * and the context menu end in ListCommand, which acts on the row selected at that moment. After a
 * change to the catalogue the row count must be set again before a row is selected. Forms, editor
 * and debugger are reached through g_hooks.
 */
#include "ui/program_list/program_list.h"

#include <algorithm>
#include <string>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "host/controls.h"
#include "host/message_loop.h"
#include "platform/alerts.h"
#include "platform/prefs.h"  // FourCC
#include "platform/sound.h"
#include "resources/records.h"
#include "programs/function_set_catalog.h"
#include "programs/runner.h"
#include "ui/program_list/program_files.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/shell/menu_bar_builder.h"
#include "ui/widgets/screen_form.h"
#include "ui/widgets/widget_events.h"
#include "ui/widgets/widget_factory.h"

namespace {

constexpr int kChannelCommands = 8;
constexpr uint16_t kFormCalculator = 2000;
constexpr uint16_t kContextMenu = 147;
constexpr uint16_t kToolsMenu = 126;

constexpr uint16_t kAlertNotFound = 3160;
constexpr uint16_t kAlertBuiltInEdit = 3162;
constexpr uint16_t kAlertCorrupt = 3163;
constexpr uint16_t kAlertBuiltInDuplicate = 3164;
constexpr uint16_t kAlertBuiltInDelete = 3165;
constexpr uint16_t kAlertBuiltInDebug = 3166;
constexpr uint16_t kAlertConfirmDelete = 3169;
constexpr uint16_t kAlertDeleteFailed = 3170;
constexpr uint16_t kAlertCannotCreate = 3171;

// Each hook called in this file is tested first, so a command whose hook is not set does nothing
// but still counts as handled.
ProgramListHooks g_hooks;
Pane* g_open = nullptr;  // the list being shown
// Its selected row, followed through the list's notices: when the form
// closes, the list view may already be gone.
int32_t g_selected = -1;

// Null for a null pane or one without the list view. SelectedRow turns that into -1, and the
// functions that change the list return early on it.
HostWindow ListWindow(Pane* pane) {
  auto* list = static_cast<NativeWidget*>(pane ? findChild(pane, FourCC("LVue"), kProgramListView) : nullptr);
  return list ? list->window : nullptr;
}

int32_t SelectedRow(Pane* pane) {
  HostWindow list = ListWindow(pane);
  return list ? HostListSelection(list) : -1;
}

// Entry id 0 marks the built-in set. A row with no entry also gives false, so false does not prove
// that the row exists.
bool RowIsBuiltIn(int32_t row) {
  const CatalogEntry* e = CatalogEntryAt(row);
  return e && e->id == 0;
}

// Returns a copy, so the name outlives a later change or drop of the catalogue; Delete and Refresh
// rely on that.
std::u16string RowName(int32_t row) {
  const CatalogEntry* e = CatalogEntryAt(row);
  return e ? std::u16string(e->name) : std::u16string();
}

// A negative row is ignored, so callers may pass on the result of a lookup that found nothing.
void SelectRow(Pane* pane, int32_t row) {
  HostWindow list = ListWindow(pane);
  if (!list || row < 0) return;
  HostListSelect(list, row);
  HostListEnsureVisible(list, row);
}

// Only the count is stored in the list. The invalidation makes it paint again and so ask for the
// texts anew, which matters when the count is the same but the rows differ.
void ShowAll(Pane* pane) {
  HostWindow list = ListWindow(pane);
  if (!list) return;
  HostListSetCount(list, CatalogCount());
  HostInvalidate(list, nullptr, false);
}

// The row of the open function set.
int32_t OpenSetRow() {
  uint16_t folder = CalcGetFunctionSetNumber();
  return CatalogFind(CalcGetFunctionSetName(), &folder);
}

// Name and folder together identify a set. When both already match, nothing is set, so leaving the
// list with the open set still selected changes nothing.
void MakeRowTheOpenSet(int32_t row) {
  const CatalogEntry* e = CatalogEntryAt(row);
  if (!e) return;
  if (CalcGetFunctionSetName() == e->name && CalcGetFunctionSetNumber() == e->folder) return;
  CalcSetFunctionSet(e->folder, e->name);
}

void ReportEditorFailure(Status status) {
  // A file that is there but may not be changed is no missing set: say what
  // the user can do about it.
  if (status == ERR_DB_READ_ONLY) {
    SoundPlay(kSoundExclamation);
    AlertShowText(AlertCurrentOwner(), kAlertIconStop | kAlertStyleOk, u"Program Read-Only",
                  u"This program's file is read-only, so it cannot be edited. Make the file writable, or "
                  u"Duplicate the program and edit the copy.");
    return;
  }
  if (status == ERR_DB_IN_USE) {
    SoundPlay(kSoundExclamation);
    AlertShowText(AlertCurrentOwner(), kAlertIconStop | kAlertStyleOk, u"Program In Use",
                  u"Another program is using this program's file. Try again when it has finished.");
    return;
  }
  // Only a corrupt file has its own alert; the statuses left over are shown as a set that was not
  // found, with the status passed along.
  ErrorAlert(status == ERR_DB_CORRUPT ? kAlertCorrupt : kAlertNotFound, status);
}

void OpenEditor(const std::u16string& name, uint16_t returnForm) {
  if (!g_hooks.openEditor) return;
  const Status status = g_hooks.openEditor(name, returnForm);
  if (status == ERR_NONE) return;
  // An empty name asked for a new program, so there is no existing file to blame: the failure is
  // reported as one of creating.
  if (name.empty())
    ErrorAlert(kAlertCannotCreate, status);
  else
    ReportEditorFailure(status);
}

void OpenDebugger(uint16_t returnForm) {
  if (g_hooks.openDebugger) g_hooks.openDebugger(returnForm);
}

void Duplicate(Pane* pane, int32_t row) {
  const CatalogEntry* e = CatalogEntryAt(row);
  if (!e) return;
  uint16_t folder = 0;
  uint32_t id = 0;
  std::u16string name;
  Status status = FunctionSetDuplicate(e->folder, e->id, &folder, &id, &name);
  int32_t at = -1;
  // The copy is asked for directly below its original: duplicating row 4 passes index 5. The index
  // reported back in at is the one selected afterwards. A failure here shares the alert of a
  // failed copy.
  if (status == ERR_NONE) status = CatalogAdd(row + 1, folder, id, name, &at);
  if (status != ERR_NONE) {
    ErrorAlert(kAlertCannotCreate, status);
    return;
  }
  ShowAll(pane);
  SelectRow(pane, at);
}

void Delete(Pane* pane, int32_t row) {
  // The name is taken before the question is shown, and the entry is looked up only after the
  // answer, so no entry pointer is held while the alert is up.
  const std::u16string name = RowName(row);
  if (AlertShowWith(AlertCurrentOwner(), kAlertConfirmDelete, ProgramDisplayName(name), u" ", u" ") != kAlertOk)
    return;
  const CatalogEntry* e = CatalogEntryAt(row);
  // Worked out before CatalogDelete, because afterwards the row no longer stands for this entry.
  const bool wasOpen = e && name == CalcGetFunctionSetName() && e->folder == CalcGetFunctionSetNumber();
  // The runner may hold the file open; a set being deleted is not run.
  if (wasOpen) UnloadRunner();
  if (CatalogDelete(row) != ERR_NONE) {
    AlertShow(AlertCurrentOwner(), kAlertDeleteFailed);
    return;
  }
  // Nothing is left to open: the keys go back to the built-in set.
  if (wasOpen) CalcSetFunctionSet(0, kBuiltInSetName);
  ShowAll(pane);
  const int32_t count = CatalogCount();
  // The row that moved up into the gap is selected, or the new last one. With five rows, deleting
  // row 1 selects row 1 again, and deleting row 4 leaves a count of 4 and selects row 3. An empty
  // catalogue gives -1, which SelectRow ignores.
  SelectRow(pane, row < count ? row : count - 1);
}

void Refresh(Pane* pane) {
  // The selection is remembered by name, because the row numbers may mean other sets once the
  // catalogue has been read again.
  const std::u16string selected = RowName(SelectedRow(pane));
  // Notices are held while the catalogue is dropped and counted anew, so the list is not updated
  // from a half-read catalogue; ShowAll then brings it up to date in one go. The count itself is
  // not needed here, only the reading.
  CatalogHoldNotices(true);
  CatalogDrop();
  CatalogCount();
  CatalogHoldNotices(false);
  ShowAll(pane);
  uint16_t folder = 0;
  int32_t row = selected.empty() ? -1 : CatalogFind(selected, &folder);
  // If the remembered set is gone, or nothing was selected, the open set's row is selected
  // instead.
  SelectRow(pane, row >= 0 ? row : OpenSetRow());
}

// The context menu of a row, at the pen's place in the list.
void ContextMenu(Pane* pane, int32_t row, uintptr_t at) {
  HostWindow list = ListWindow(pane);
  if (!list || row < 0) return;
  // Must come before the command is run: ListCommand takes no row but reads the selection, so
  // without this the command would act on the row selected before.
  SelectRow(pane, row);
  const HostPoint p = HostUnpackPoint(at);
  const uint16_t command = RowIsBuiltIn(row) ? MenuPopupRun(list, kToolsMenu, 0, p.x, p.y)
                                             : MenuPopupRun(list, kContextMenu, 0, p.x, p.y);
  // 0 means that nothing was chosen or that the menu was not found.
  if (command) ListCommand(pane, command);
}

int OnCommand(void* listener, int, uint32_t command) { return ListCommand(static_cast<Pane*>(listener), command); }

int OnCatalogue(void* listener, int, uint32_t index) {
  auto* pane = static_cast<Pane*>(listener);
  HostWindow list = ListWindow(pane);
  if (!list) return 1;
  // An entry added in order still moves the rows below it: every row is
  // read again.
  (void)index;
  HostListSetCount(list, CatalogCount());
  HostInvalidate(list, nullptr, false);
  return 1;
}

// Keys on the list: Enter and Escape leave it like the title-bar OK, Delete
// deletes the selected program, the menu key opens the row's context menu.
HostWindowProc g_listProc = nullptr;
// Stands in front of the list's own window procedure, which FormLoaded saves in g_listProc. Keys
// not taken here go on to it, or to the default procedure if none was saved.
uintptr_t ListKeys(HostWindow list, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type == kMsgKeyDown && g_open && ListWindow(g_open) == list) {
    if (word == kKeyReturn || word == kKeyEscape) {
      // Posted, not sent: this key message is finished before the command can close the form and
      // the list with it. Returning 0 keeps the key from the list's own procedure.
      HostPostMessage(HostParent(list), kMsgCommand, kCmdListOk, 0);
      return 0;
    }
    if (word == kKeyDelete) {
      HostPostMessage(HostParent(list), kMsgCommand, kCmdListDelete, 0);
      return 0;
    }
  }
  return g_listProc ? g_listProc(list, type, word, lparam) : HostDefaultProc(list, type, word, lparam);
}

void FormLoaded(Pane* pane) {
  HostWindow list = ListWindow(pane);
  // The program list runs no program; the keys get it back when the
  // calculator opens again.
  UnloadRunner();
  // Set before the list's procedure is replaced and a row is selected: ListKeys takes keys only
  // for the list of g_open, and the change notice caused by SelectRow must find g_selected already
  // reset, not be overwritten by the reset.
  g_open = pane;
  g_selected = -1;
  if (list) g_listProc = HostSetWindowProc(list, ListKeys);
  ShowAll(pane);
  SelectRow(pane, OpenSetRow());
  NotifyRegister(kChannelCommands, pane, OnCommand);
  NotifyRegister(kChannelCatalogue, pane, OnCatalogue);
  if (g_hooks.setMenuBar) g_hooks.setMenuBar(kProgramListMenuBar);
  if (list) HostSetFocus(list);
}

uint32_t ProgramListHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result);
void ProgramListTearDown(Widget* w);

// Takes the addresses of the hook fields, not their values, so hooks set after this object is
// constructed are still seen. g_hooks must therefore stay the one object that ProgramListSetHooks
// assigns into.
ScreenForm g_screen{ScreenFormParts{.tag = FourCC("PLst"),
                                    .handleEvent = ProgramListHandleEvent,
                                    .tearDown = ProgramListTearDown,
                                    .setMenuBar = &g_hooks.setMenuBar,
                                    .setDoneButton = &g_hooks.setDoneButton,
                                    .menuBar = kProgramListMenuBar}};

uint32_t ProgramListHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  auto* pane = static_cast<Pane*>(w);
  switch (event.type) {
    case kEvNotify: {
      const auto* notice = reinterpret_cast<const HostNotice*>(event.lparam);
      if (!notice || notice->id != kProgramListView) return 0;
      if (notice->code == kListGetDisplayInfo) {
        const auto* info = reinterpret_cast<const HostListDisplayInfo*>(event.lparam);
        const std::u16string text = ProgramListCellText(info->item, info->column);
        if (info->text && info->capacity > 0) {
          // Cut to leave room for the terminator, which copy does not write: with a capacity of 8,
          // a text of 10 characters gives 7 and the final 0.
          const size_t n = std::min(text.size(), info->capacity - 1);
          text.copy(info->text, n);
          info->text[n] = 0;
        }
        return 1;
      }
      // The row becoming current is the one selected (rows are selected
      // whole, one at a time); the selection itself may follow a moment later.
      if (notice->code == kListItemChanged)
        g_selected = reinterpret_cast<const HostListChange*>(event.lparam)->item;
      return 0;
    }
    case kEvListHold:
      // For this event the word carries the row and lparam the packed point.
      ContextMenu(pane, static_cast<int32_t>(event.word), event.lparam);
      return 1;
    case kEvFormOpened:
      // Opened, or the main window active again after a dialog: the list's
      // bar and OK again.
      if ((event.word & 0xFFFF) && g_open == pane) {
        g_screen.ShowBar();
      }
      return 1;
    case kEvFormLoaded:
      FormLoaded(pane);
      return 1;
    default:
      return kPaneOps.handleEvent(w, event, result);
  }
}

void ProgramListTearDown(Widget* w) {
  auto* pane = static_cast<Pane*>(w);
  // Unregistered first, so that no command or catalogue notice reaches the pane while it is being
  // taken down.
  NotifyUnregister(kChannelCommands, w);
  NotifyUnregister(kChannelCatalogue, w);
  // Only the pane that FormLoaded made current may change the open set; one that was never loaded
  // leaves it alone.
  if (g_open == pane) {
    const int32_t row = HostIsWindow(ListWindow(pane)) ? SelectedRow(pane) : g_selected;
    if (row >= 0) MakeRowTheOpenSet(row);
    g_open = nullptr;
  }
}

// Adapts createProgramList to the factory's signature; the second argument is not used.
Widget* MakeProgramList(Widget* parent, uint32_t, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                        const char16_t* caption, Status* status) {
  return createProgramList(parent, id, bounds, style, extra, caption, status);
}

}  // namespace

void ProgramListSetHooks(const ProgramListHooks& hooks) { g_hooks = hooks; }

void ProgramListInstall() {
  WidgetSetFactory(FourCC("PLst"), MakeProgramList);
  FunctionSetChooserInstall();
}

Pane* createProgramList(Widget* parent, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                        const char16_t* caption, Status* status) {
  return g_screen.MakePane(parent, id, bounds, style, extra, caption, status);
}

// A row beyond the catalogue or an unknown column gives an empty text, so a list that asks with an
// outdated count shows blank cells.
std::u16string ProgramListCellText(int32_t row, int32_t column) {
  const CatalogEntry* e = CatalogEntryAt(row);
  if (!e) return {};
  switch (column) {
    case 0: return ProgramDisplayName(e->name);
    case 1: return CatalogVersionText(e->version);
    case 2: return CatalogInfoText(e->steps);
    default: return {};
  }
}

// Works in two stages: first the commands that need no row, then those that act on the selected
// one. 0 is returned for commands not known here.
int ListCommand(Pane* pane, uint32_t command) {
  const int32_t row = SelectedRow(pane);
  switch (command) {
    case kCmdListOk:
      // The selected row is not made the open set here; ProgramListTearDown does that when the
      // form goes.
      if (g_hooks.openForm) g_hooks.openForm(kFormCalculator);
      return 1;
    case kCmdListRefresh:
      Refresh(pane);
      return 1;
    case kCmdListNew:
      OpenEditor(u"", kFormProgramList);
      return 1;
    case kCmdListImport: {
      const int32_t at = ImportProgramFromFile(pane->window);
      // Also -1 when the program was stored but could not be entered in the catalogue;
      // kCmdListRefresh then finds it.
      if (at >= 0) {
        ShowAll(pane);
        SelectRow(pane, at);
      }
      return 1;
    }
    default:
      break;
  }
  // With no row selected, the row commands do nothing but are still reported as handled.
  if (row < 0) return command == kCmdListEdit || command == kCmdListDuplicate || command == kCmdListDelete ||
                      command == kCmdListDebug || command == kCmdListExport;
  switch (command) {
    case kCmdListEdit:
      if (RowIsBuiltIn(row))
        AlertShow(AlertCurrentOwner(), kAlertBuiltInEdit);
      else
        OpenEditor(RowName(row), kFormProgramList);
      return 1;
    case kCmdListDuplicate:
      if (RowIsBuiltIn(row))
        AlertShow(AlertCurrentOwner(), kAlertBuiltInDuplicate);
      else
        Duplicate(pane, row);
      return 1;
    case kCmdListDelete:
      if (RowIsBuiltIn(row))
        AlertShow(AlertCurrentOwner(), kAlertBuiltInDelete);
      else
        Delete(pane, row);
      return 1;
    case kCmdListDebug:
      if (RowIsBuiltIn(row)) {
        AlertShow(AlertCurrentOwner(), kAlertBuiltInDebug);
      } else {
        // The debugger loads the open set: this row's.
        MakeRowTheOpenSet(row);
        OpenDebugger(kFormProgramList);
      }
      return 1;
    case kCmdListExport:
      // Needs no check for the built-in set: ExportProgramToFile shows its own message for entry
      // id 0.
      ExportProgramToFile(pane->window, row);
      return 1;
    default:
      return 0;
  }
}

// The counterpart of ListCommand for the calculator form: it works on the open set instead of a
// selected row, and the editor and debugger are told to return to the calculator.
int CalculatorProgramCommand(uint32_t command) {
  const bool builtIn = IsBuiltInSetName(CalcGetFunctionSetName());
  switch (command) {
    case kCmdListNew:
      OpenEditor(u"", kFormCalculator);
      return 1;
    case kCmdListEdit:
      if (builtIn)
        AlertShow(AlertCurrentOwner(), kAlertBuiltInEdit);
      else
        OpenEditor(CalcGetFunctionSetName(), kFormCalculator);
      return 1;
    case kCmdListDebug:
      if (builtIn)
        AlertShow(AlertCurrentOwner(), kAlertBuiltInDebug);
      else
        OpenDebugger(kFormCalculator);
      return 1;
    default:
      return 0;
  }
}
