#include "app/app_shell.h"

#include "host/menu_bar.h"
#include "programs/function_set_catalog.h"
#include "programs/program.h"
#include "ui/debugger/debugger_form.h"
#include "ui/editor/editor_form.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/program_list/program_list.h"
#include "app/desktop_menus.h"
#include "app/program_hooks.h"
#include "app/state_saver.h"
#include "app/title_note.h"
#include "app/view_settings.h"
#include "engine/calc_state.h"
#include "engine/entry_keys.h"
#include "engine/history.h"
#include "engine/operations.h"
#include "engine/notifier.h"
#include "host/help_viewer.h"
#include "host/message_loop.h"
#include "host/single_instance.h"
#include "host/termination.h"
#include "host/window.h"
#include "host/sys/file_lock.h"
#include "host/sys/locale_separators.h"
#include "host/sys/settings_store.h"
#include "platform/alerts.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "platform/prefs.h"
#include "programs/runner.h"
#include "ui/dialogs/clipboard.h"
#include "ui/dialogs/dialog.h"
#include "ui/dialogs/dialog_bitmaps.h"
#include "ui/dialogs/dialog_pane.h"
#include "ui/dialogs/message_box.h"
#include "ui/display/display.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/keypad/desktop_sound.h"
#include "ui/panes/calc_pane.h"
#include "ui/prefs/prefs_pane.h"
#include "ui/shell/menu_bar_builder.h"
#include "ui/skin/colour_scheme.h"
#include "ui/stack_view/stack_view.h"
#include "ui/tape/tape_form.h"
#include "ui/widgets/geometry.h"
#include "ui/widgets/modal_loop.h"
#include "ui/widgets/screen_form.h"
#include "ui/widgets/widget_factory.h"

namespace {

constexpr int kChannelCommands = 8;
constexpr size_t kNotifierListeners = 4;
constexpr uint16_t kAlertTroubleInitializing = 5010;
constexpr uint16_t kAlertSkinMissing = 1000;
constexpr uint16_t kAlertOutOfMemory = 5000;
constexpr int kFileTurnWaitMs = 2000;  // the longest wait for a file another process holds
constexpr uint16_t kMenuMain = 125;
constexpr char16_t kCaption[] = u"Numbrel Pro";
constexpr char16_t kMainClass[] = u"NativePane";
// The application's table, F1 for the help page, the desktop's usual Ctrl+,
// for the preferences, Ctrl+T for the history tape and the zoom keys. The
// command bars name these keys in their tips.
constexpr HostAccelerator kAccelerators[] = {kAppAccelerators[0],
                                             {0, kKeyF1, kCmdHelp},
                                             {kModControl, kKeyComma, kCmdPreferencesForm},
                                             {kModControl, 'T', kCmdHistoryTape},
                                             kViewAccelerators[0],
                                             kViewAccelerators[1],
                                             kViewAccelerators[2],
                                             kViewAccelerators[3]};

struct Shell {
  NativeWidget* mainPane = nullptr;
  HostWindow preferences = nullptr;  // the preferences pane while it runs
  bool storeUp = false;
  bool fontsUp = false;
  bool memUp = false;
  bool notifierUp = false;
  uint16_t formId = 0;     // the full-screen form shown, 0 while switching
  bool doneWanted = false;  // a form asked for the title-bar OK
};
Shell g;
HostWindowProc g_mainProc = nullptr;
void (*g_modalStart)(HostWindow) = nullptr;
bool g_zoomFromPreference = false;

// The title-bar OK shows on the command bar. The calculator never has one,
// whatever a dialog shown over it asked for.
void ApplyDoneButton() {
  if (HostWindow window = AppMainWindow())
    HostMenuBarShowDone(window, g.doneWanted && g.formId != 0 && g.formId != kFormCalculator);
}

// ---- Pieces shared by start and stop ----

void ReadSeparators() {
  char16_t decimal = u'.', thousands = u',';
  HostLocaleSeparators(&decimal, &thousands);
  CalcSetSeparators(decimal, thousands);
}

void PlatformStop() {
  releaseDrawingObjects();
  ClipboardReleasePasteBuffer();
  if (g.memUp) MemStop();
  g.memUp = false;
}

// What a failed start releases: only what it set up.
Status StartFailed(Status status) {
  if (g.fontsUp) releaseFonts();
  g.fontsUp = false;
  // Store ids last only while the store is up.
  CatalogDrop();
  if (g.storeUp) StoreShutdown();
  g.storeUp = false;
  if (g.notifierUp) NotifyReset();
  g.notifierUp = false;
  PlatformStop();
  return status;
}

Rect ClientBounds() {
  HostRect r{0, 0, kScreenWidth, kScreenHeight};
  if (g.mainPane) HostClientRect(g.mainPane->window, &r);
  return FromDeviceRect(r);
}

// The calculator sets the window's size: the layout's extent, so no empty
// band shows under the keypad on a desktop.
void FitMainWindow(uint16_t layoutId) {
  const Rect extent = CalcLayoutExtent(layoutId);
  if (!g.mainPane || RectHeight(extent) <= 0) return;
  HostRect now{};
  HostWindowRect(g.mainPane->window, &now);
  const int32_t height = (LogicalToDevice(extent.bottom) + LogicalToDevice(OnePixel()) - 1);
  HostRect client{};
  HostClientRect(g.mainPane->window, &client);
  if (client.bottom == height && client.right == kScreenWidth) return;
  HostMoveWindow(g.mainPane->window, now.left, now.top, kScreenWidth, height, true);
}

// Takes a form off the main pane and destroys it: through its window's close
// request, whose handler destroys the widget with the window (a pane's
// handler does so only on the close request), or directly when it has none.
void DiscardForm(Widget* form) {
  if (g.mainPane) removeChild(g.mainPane, form);
  HostWindow window = form->ops->nativeWindow(form);
  if (HostIsWindow(window))
    HostSendMessage(window, kMsgClose, 0, 0);
  else
    form->ops->destroy(form, 1);
}

void CloseForms() {
  while (g.mainPane && g.mainPane->childCount > 0) DiscardForm(g.mainPane->children[0]);
}

// After a modal form or dialog the form on screen puts up its own bar and OK
// again (the preferences, when About was over them), rather than whatever
// showed before it opened.
void ShowFormBar() {
  const HostWindow top = g.preferences && HostIsWindow(g.preferences) ? g.preferences : CurrentFormWindow();
  if (!top) return;
  g.doneWanted = false;  // the form asks for it
  HostSendMessage(top, kEvFormOpened, 1, 0);
  ApplyDoneButton();
}

// ---- Commands ----

// What a dialog or the preferences let through to the router while they run:
// these open nothing over them twice and close nothing under them.
bool AnsweredAtOnce(uint32_t command) {
  return command == kCmdAbout || command == kCmdPreferencesForm || command == kCmdHelp || command == kCmdQuit ||
         command == kCmdKeyboardMap;
}

void RunPreferences() {
  // The preferences run modally over the current form until confirmed or
  // cancelled. Asked for while they, a dialog or a list run, they raise that
  // one instead of opening over it.
  if (ModalLoopRaise()) return;
  Status status = ERR_NONE;
  Widget* form = buildForm(g.mainPane, kFormPreferences, &status);
  if (!form || status != ERR_NONE || (form->flags & kWidgetFailed)) {
    if (form) DiscardForm(form);
    ErrorAlert(kAlertOutOfMemory, status ? status : ERR_NO_MEMORY);
    return;
  }
  const HostWindow window = form->ops->nativeWindow(form);
  g.preferences = window;
  runPreferences(form);
  // Gone already when the application is quitting.
  if (HostIsWindow(window)) DiscardForm(form);
  g.preferences = nullptr;
  ShowFormBar();
  if (HostWindow current = CurrentFormWindow()) HostSetFocus(current);
}

void RunAbout() {
  // A second About raises the first; so does any other dialog or list that
  // runs. Over the preferences it opens (their bar offers it).
  if (const HostWindow modal = ModalLoopWindow(); modal && modal != g.preferences) {
    ModalLoopRaise();
    return;
  }
  Status status = ERR_NONE;
  const Rect screen = FromDeviceRect(HostRect{0, 0, kScreenWidth, kScreenHeight});
  DialogPane* pane = newDialogPane(kDialogAbout, &screen, &status);
  if (!pane) return;
  if (status == ERR_NONE) DialogRun(kDialogAbout, AppMainWindow(), pane);
  pane->ops->destroy(pane, 1);
  ShowFormBar();
  // The dialog gave the focus back to where it was; the form takes it when
  // that was the bar.
  if (!g.preferences)
    if (HostWindow current = CurrentFormWindow()) HostSetFocus(current);
}

int Router(void*, int, uint32_t command) {
  switch (command) {
    case kCmdProgramList:
      OpenForm(kFormProgramList);
      return 1;
    case kCmdStackView:
      // Opening from the display always starts on the stack page.
      setStackViewPage(0);
      OpenForm(kFormStack);
      return 1;
    case kCmdRegisters:
      // As RCL RCL: the register page.
      setStackViewPage(1);
      OpenForm(kFormStack);
      return 1;
    case kCmdHistoryTape:
      // From the calculator; on the tape the same key goes back. Other
      // screens keep their own work.
      if (g.formId == kFormCalculator) OpenForm(kFormTape);
      if (g.formId == kFormTape) OpenForm(kFormCalculator);
      return 1;
    case kCmdPreferencesForm:
      // A change made there is one undo level.
      HistoryBegin();
      RunPreferences();
      HistoryEnd(kOperationNone, u"Preferences");
      DesktopMenusRefreshHistory(AppMainWindow());
      return 1;
    case kCmdQuit:
      HostPostMessage(AppMainWindow(), kMsgClose, 0, 0);
      return 1;
    case kCmdAbout:
      RunAbout();
      return 1;
    case kCmdHelp:
      // The preferences open the guide at their own section.
      HostPostMessage(g.preferences ? g.preferences : AppMainWindow(), kMsgHelp, 0, 0);
      return 1;
    case kCmdKeyboardMap:
      HostShowHelp(kKeyboardMapCommandLine);
      return 1;
    default:
      return ViewCommand(command) ? 1 : 0;
  }
}

// ---- The main pane ----

void SendToForms(uint32_t type, uint32_t word, uintptr_t lparam) {
  if (!g.mainPane) return;
  for (uint16_t i = 0; i < g.mainPane->childCount; ++i) {
    Widget* form = g.mainPane->children[i];
    HostSendMessage(form->ops->nativeWindow(form), type, word, lparam);
  }
}

uint32_t MainHandleEvent(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  switch (event.type) {
    case kEvDestroyed:
      if (event.window != static_cast<NativeWidget*>(w)->window) return 0;
      CloseForms();
      HostPostQuit(0);
      return 1;
    case kEvActivate:
      // The desktop gives the main window back while a dialog or list runs
      // over it (a click on its bar): that one keeps the keys and the bar.
      if (const HostWindow modal = ModalLoopWindow(); modal && modal != g.preferences) {
        if (event.word & 0xFFFF) ModalLoopRaise();
        return 1;
      }
      if (g.preferences) {
        HostSendMessage(g.preferences, kEvFormOpened, event.word, event.lparam);
        return 1;
      }
      SendToForms(kEvFormOpened, event.word, event.lparam);
      return 1;
    case kEvSettingChange:
      if (event.word == kSettingInputPanel || event.word == kSettingInputPanelDocked)
        SendToForms(kEvKeyPressed, event.word, event.lparam);
      else
        ReadSeparators();
      return 1;
    case kEvHelp:
      // Says so, and where the guide is, when no browser can show it.
      HostShowHelp(kHelpCommandLine);
      return 1;
    case kEvMenuCommand:
    case kEvCommand:
      NotifyDispatch(kChannelCommands, event.word & 0xFFFF);
      return 1;
    case kEvOpenForm:
      SwitchForm(static_cast<uint16_t>(event.word));
      return 1;
    case kMsgSize:
      // The program screens take the window's new height in rows.
      ScreenFormsFollowWindow(w);
      return kNativeWidgetOps.handleEvent(w, event, result);
    default:
      return kNativeWidgetOps.handleEvent(w, event, result);
  }
}

void MainDestroy(Widget* w, uint32_t deleteSelf) {
  if (w == g.mainPane) {
    NotifyUnregister(kChannelCommands, w);
    g.mainPane = nullptr;
  }
  kNativeWidgetOps.destroy(w, deleteSelf);
}

// A program runs inside a handler of the calculator or the debugger, so the
// window and its forms cannot go while it runs. A close request that a
// dialog's loop hands on meanwhile (the stop question, a PROMPT) becomes the
// quit message, which ends every nested loop and then the run; the main loop
// then ends and the state is saved as on any quit. Otherwise the state is
// saved before the window goes, so that a failure can be put to the user
// over the calculator, who may stay.
uintptr_t MainWindowProc(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type == kMsgTimer && StateSaverTimer(word)) return 0;
  if (type == kMsgClose && RunnerIsActive()) {
    HostPostQuit(0);
    return 0;
  }
  if (type == kMsgClose && !StateSaverBeforeQuit(CurrentFormWindow(), true)) return 0;
  if (type == kMsgClose && g_zoomFromPreference) ViewSavePlacement(window);
  if (type == kMsgZoomChanged) {
    ViewZoomChanged(static_cast<int32_t>(word));
    return 0;
  }
  return g_mainProc ? g_mainProc(window, type, word, lparam) : HostDefaultProc(window, type, word, lparam);
}

const WidgetOps* MainOps() {
  static const WidgetOps ops = [] {
    WidgetOps o = kNativeWidgetOps;
    o.handleEvent = MainHandleEvent;
    o.destroy = MainDestroy;
    return o;
  }();
  return &ops;
}

Status CreateMainPane() {
  auto* pane = static_cast<NativeWidget*>(WidgetAlloc(sizeof(NativeWidget)));
  if (!pane) return ERR_NO_MEMORY;
  const Rect whole{kHostDefault, kHostDefault, kHostDefault, kHostDefault};
  // Hidden until the calculator is in it: the desktop then maps the window
  // once, at its final size and with its bar, instead of showing an empty
  // window that is framed and resized a moment later.
  Status status = initNativeWidget(pane, MainOps(), nullptr, FourCC("NatV"), kMainPaneId, &whole, 0, 0, kCaption);
  g.mainPane = pane;
  if (status == ERR_NONE) status = MenuBarShow(pane->window, kMenuMain);
  if (status == ERR_NONE) {
    ViewMenuRefresh(pane->window);
    DesktopMenusRefreshHistory(pane->window);
  }
  if (status != ERR_NONE) {
    HostWindow window = pane->window;
    g.mainPane = nullptr;
    if (HostIsWindow(window))
      HostDestroyWindow(window);
    else
      pane->ops->destroy(pane, 1);
    return status;
  }
  if (const HostSurface* icon = AppIconSurface()) HostSetWindowIcon(pane->window, icon, &kAppIconTransparent);
  g_mainProc = HostSetWindowProc(pane->window, MainWindowProc);
  return ERR_NONE;
}

void DestroyMainPane() {
  if (!g.mainPane) return;
  HostWindow window = g.mainPane->window;
  CloseForms();
  NotifyUnregister(kChannelCommands, g.mainPane);
  if (HostIsWindow(window)) HostDestroyWindow(window);
  g.mainPane = nullptr;
}

}  // namespace

void AppInstallHooks() {
  InstallDesktopSound();
  InstallDesktopAlerts();
  AlertSetOwnerQuery([]() -> void* { return CurrentFormWindow(); });
  DialogSetShellHooks({SetMenuBar, SetDoneButton});
  ModalLoopSetAnsweredAtOnce(AnsweredAtOnce);
  MenuBarSetCommandKeys(kAccelerators, std::size(kAccelerators));
  ViewMenuInstall();
  DesktopMenusInstall();
  CalcPaneHooks pane;
  pane.setMenuBar = SetMenuBar;
  pane.openForm = OpenForm;
  pane.openDebugger = DebuggerOpen;
  pane.copyText = [](const std::u16string& text) {
    ClipboardCopyText(text.c_str(), static_cast<uint32_t>(text.size() * 2));
  };
  pane.pasteText = [](std::u16string* text) {
    uint32_t bytes = 0;
    Handle h = ClipboardPasteText(&bytes);
    if (!h) return false;
    const auto* units = static_cast<const char16_t*>(HandleLock(h));
    text->assign(units, bytes / 2);
    HandleUnlock(h);
    return true;
  };
  pane.showNote = TitleNoteSet;
  pane.historyChanged = [] { DesktopMenusRefreshHistory(AppMainWindow()); };
  CalcPaneSetHooks(pane);
  StackViewHooks stackView;
  stackView.openForm = OpenForm;
  stackView.setDoneButton = SetDoneButton;
  stackView.setMenuBar = SetMenuBar;
  StackViewSetHooks(stackView);
  StackViewInstall();
  TapeFormHooks tape;
  tape.openForm = OpenForm;
  tape.setMenuBar = SetMenuBar;
  tape.setDoneButton = SetDoneButton;
  tape.copyText = pane.copyText;
  tape.historyChanged = pane.historyChanged;
  TapeFormSetHooks(tape);
  TapeFormInstall();
  PrefsPaneHooks prefs;
  prefs.setMenuBar = SetMenuBar;
  prefs.setDoneButton = SetDoneButton;
  prefs.shown = [](HostWindow window) {
    if (g_modalStart) g_modalStart(window);
  };
  PrefsPaneSetHooks(prefs);
  PrefsPaneInstall();
  // RCL RCL shows the registers.
  EntrySetRegisterViewHook([] {
    setStackViewPage(1);
    OpenForm(kFormStack);
  });
  ProgramListHooks list;
  list.openForm = OpenForm;
  list.setMenuBar = SetMenuBar;
  list.setDoneButton = SetDoneButton;
  list.openEditor = EditorOpen;
  list.openDebugger = DebuggerOpen;
  ProgramListSetHooks(list);
  ProgramListInstall();
  FunctionSetKeysHooks keys;
  keys.openEditor = [](const std::u16string& name) { return EditorOpen(name, kFormCalculator) == ERR_NONE; };
  FunctionSetKeysSetHooks(keys);
  EditorHooks editor;
  editor.openForm = OpenForm;
  editor.setMenuBar = SetMenuBar;
  editor.setDoneButton = SetDoneButton;
  EditorSetHooks(editor);
  EditorInstall();
  DebuggerHooks debugger;
  debugger.openForm = OpenForm;
  debugger.setMenuBar = SetMenuBar;
  debugger.setDoneButton = SetDoneButton;
  debugger.checkCommand = [](uint16_t command, bool checked) {
    if (HostWindow window = AppMainWindow()) MenuBarCheck(window, command, checked);
  };
  DebuggerSetHooks(debugger);
  DebuggerInstall();
  InstallProgramHooks();
}

NativeWidget* AppMainPane() { return g.mainPane; }
void AppSetModalStartHook(void (*hook)(HostWindow)) { g_modalStart = hook; }
void AppUseZoomPreference(bool use) { g_zoomFromPreference = use; }
HostWindow AppMainWindow() { return g.mainPane ? g.mainPane->window : nullptr; }
const HostAccelerator* AppAccelerators(size_t* count) {
  *count = std::size(kAccelerators);
  return kAccelerators;
}

Status AppStart() {
  g = Shell{};
  // Records an earlier version left in the old folder move before any is read.
  host::SettingsMigrateLegacyFolder();
  Status status = MemStart();
  if (status != ERR_NONE) return StartFailed(status);
  g.memUp = true;
  NotifyReset(kNotifierListeners);
  g.notifierUp = true;
  ScreenSetScaleClass(1);
  ReadSeparators();
  status = StoreInit();
  if (status != ERR_NONE) {
    AlertShow(nullptr, kAlertTroubleInitializing);
    return StartFailed(status);
  }
  g.storeUp = true;
  // The store's write-backs take turns at a file with numbrel-cli's runs of
  // it (host/sys/file_lock.h). A run can hold its file for as long as it
  // waits for an answer; the window is not held up longer than this: the
  // write then fails, and is reported, rather than the calculator freezing.
  host::FileLockSetWaitHook([](void*, const std::string&, int waitedMs) { return waitedMs < kFileTurnWaitMs; },
                            nullptr);
  loadFonts();
  g.fontsUp = true;
  if (g_zoomFromPreference) ViewApplyZoomPreference(CalcPaneLayout());
  status = CreateMainPane();
  if (status != ERR_NONE) {
    AlertShow(nullptr, kAlertTroubleInitializing);
    return StartFailed(status);
  }
  status = NotifyRegister(kChannelCommands, g.mainPane, Router);
  if (status != ERR_NONE) {
    AlertShow(nullptr, kAlertTroubleInitializing);
    DestroyMainPane();
    return StartFailed(status);
  }
  if (!loadColourScheme(schemePreference())) {
    AlertShow(AppMainWindow(), kAlertSkinMissing);
    DestroyMainPane();
    return StartFailed(kStatusSkinMissing);
  }
  // A set that fails to load is told once the calculator is on the screen.
  FunctionSetKeysHoldReports(true);
  const bool loaded = CalcLoadState();
  CalcApplyStackPreference();
  // Damaged or missing levels and tape start empty; the state stands.
  HistoryReset();
  HistoryLoad();
  StateSaverStart(AppMainWindow(), loaded);
  TitleNoteStart(AppMainWindow());
  SwitchForm(kFormCalculator);
  if (g_zoomFromPreference) ViewRestorePlacement(AppMainWindow());
  g.mainPane->ops->show(g.mainPane);
  if (g_zoomFromPreference) ViewFollowDesktop(AppMainWindow());
  HostUpdateWindows();
  FunctionSetKeysHoldReports(false);
  return ERR_NONE;
}

bool AppStop() {
  // The loop ended by the quit message while the window was still up (a
  // close request during a run): the state is saved while the user can
  // still be told, then its forms go, as on a close.
  if (HostWindow window = AppMainWindow(); window && HostIsVisible(window)) {
    StateSaverBeforeQuit(CurrentFormWindow(), false);
    if (g_zoomFromPreference) ViewSavePlacement(window);
  }
  DestroyMainPane();
  // A program the editor still holds is written back and catalogued while
  // the store is up, and the open set it becomes is saved with the state.
  EditorShutdown();
  UnloadRunner(false);
  unloadColourScheme();
  releaseFonts();
  g.fontsUp = false;
  releaseDrawingObjects();
  // A number still being keyed is kept, not lost with the window.
  const bool saved = StateSaverFinish();
  StateSaverStop();
  NotifyReset();
  g.notifierUp = false;
  CatalogDrop();
  if (g.storeUp) StoreShutdown();
  g.storeUp = false;
  PlatformStop();
  return saved;
}

void OpenForm(uint16_t formId) {
  if (HostWindow window = AppMainWindow()) HostPostMessage(window, kEvOpenForm, formId, 0);
}

void SwitchForm(uint16_t formId) {
  if (!g.mainPane) return;
  g.formId = 0;
  CloseForms();
  g.doneWanted = false;  // the new form asks for it
  Status status = ERR_NONE;
  Widget* form = nullptr;
  switch (formId) {
    case kFormCalculator: {
      const uint16_t layout = CalcPaneLayout();
      FitMainWindow(layout);
      // Zoom In is offered only while the window at the next zoom fits.
      ViewMenuRefresh(g.mainPane->window);
      DesktopMenusRefreshHistory(g.mainPane->window);
      form = createCalcPane(g.mainPane, layout, ClientBounds(), kStyleChild, kCaption, &status);
      break;
    }
    case kFormStack:
      form = buildForm(g.mainPane, kFormStack, &status);
      break;
    case kFormProgramList:
      form = buildForm(g.mainPane, kFormProgramList, &status);
      break;
    case kFormTape:
      form = buildForm(g.mainPane, kFormTape, &status);
      break;
    case kFormEditor:
      form = buildForm(g.mainPane, kFormEditor, &status);
      break;
    case kFormDebugger:
      form = buildForm(g.mainPane, kFormDebugger, &status);
      break;
    default:
      ErrorAlert(kAlertOutOfMemory, ERR_NO_MEMORY);
      return;
  }
  if (!form || status != ERR_NONE || (form->flags & kWidgetFailed)) {
    if (form) DiscardForm(form);
    ErrorAlert(kAlertOutOfMemory, status ? status : ERR_NO_MEMORY);
    return;
  }
  form->ops->show(form);
  HostSetFocus(form->ops->nativeWindow(form));
  g.formId = formId;
  ApplyDoneButton();
  // Drawn now, before the desktop's first look at it: no blank frame, and
  // the first paint is the only one.
  HostUpdateWindows();
}

HostWindow CurrentFormWindow() {
  Widget* form = CurrentForm();
  return form ? form->ops->nativeWindow(form) : nullptr;
}

Widget* CurrentForm() { return g.mainPane && g.mainPane->childCount > 0 ? g.mainPane->children[0] : nullptr; }

void SetMenuBar(uint16_t menuId) {
  HostWindow window = AppMainWindow();
  if (window && MenuBarCurrent(window) != menuId && MenuBarShow(window, menuId) == ERR_NONE) {
    ViewMenuRefresh(window);
    DesktopMenusRefreshHistory(window);
  }
}

void SetDoneButton(bool show) {
  g.doneWanted = show;
  ApplyDoneButton();
}

int AppMain() {
  // This process holds the claim from here on: a start at the same moment
  // finds it taken and waits until this one answers.
  if (HostSingleInstanceActivateExisting(kMainClass, kCaption)) return 0;
  HostStart();
  AppInstallHooks();
  AppUseZoomPreference(true);
  if (AppStart() != ERR_NONE) {
    HostSingleInstanceStop();
    return 0;
  }
  HostCloseOnTerminationSignal(AppMainWindow());
  HostSetAccelerators(AppMainWindow(), kAccelerators, std::size(kAccelerators));
  HostSingleInstanceListen(kMainClass, kCaption);
  const int32_t code = HostRunMessageLoop();
  // A start from now on waits until the state is written, then runs.
  HostSingleInstanceStopListening();
  // Signals still end whatever the shutdown might wait for.
  const bool saved = AppStop();
  HostCloseOnTerminationSignal(nullptr);
  HostSingleInstanceStop();
  return saved ? code : 1;
}
