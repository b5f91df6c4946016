// The application: start-up and shutdown in their fixed orders, the main
// window and its command bar, the forms it switches between, and the routing
// of menu and accelerator commands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/message_loop.h"
#include "host/window.h"
#include "platform/status.h"
#include "ui/widgets/widget.h"
#include "ui/program_list/program_list.h"  // kFormProgramList

constexpr uint16_t kMainPaneId = 1000;
constexpr uint16_t kFormCalculator = 2000;
constexpr uint16_t kFormStack = 5001;
constexpr uint16_t kFormDebugger = 5201;
constexpr uint16_t kFormEditor = 5301;
constexpr uint16_t kFormPreferences = 101;
constexpr uint16_t kDialogAbout = 1500;

// Commands of the main router.
constexpr uint32_t kCmdProgramList = 130;
constexpr uint32_t kCmdStackView = 140;
constexpr uint32_t kCmdPreferencesForm = 141;
constexpr uint32_t kCmdQuit = 2000;
constexpr uint32_t kCmdAbout = 10003;
// F1 on the desktop: the help page (the handheld had a help key instead).
constexpr uint32_t kCmdHelp = 10004;

constexpr Status kStatusSkinMissing = 0xFFFF;

// The process: a second start hands over to the running window and returns 0.
int AppMain();
// Brings everything up; on failure everything set up so far is released and
// the status returned (an alert has been shown).
Status AppStart();
// Takes everything down; false when the calculator's state could not be
// saved (the user was asked, or standard error told).
bool AppStop();
// Connects the desktop to the headless code: sounds, the message box for
// alerts, dialogs, the clipboard, the program hooks. AppMain calls it first;
// tests call it and then replace what must not block (the alert presenter).
void AppInstallHooks();

void OpenForm(uint16_t formId);    // posted; the switch happens in the loop
void SwitchForm(uint16_t formId);  // closes every form, then builds this one
HostWindow CurrentFormWindow();
Widget* CurrentForm();
void SetMenuBar(uint16_t menuId);
void SetDoneButton(bool show);

NativeWidget* AppMainPane();
// The zoom from the preference, or on the first start the one that suits the
// screen (AppMain asks for it; tests keep the host's zoom unless they do).
void AppUseZoomPreference(bool use);
// Called with the window of a modal form once it shows (tests answer it).
void AppSetModalStartHook(void (*hook)(HostWindow window));
HostWindow AppMainWindow();
// The keys AppMain gives the main window (tests install them themselves).
const HostAccelerator* AppAccelerators(size_t* count);

// The command line the help viewer is started with.
inline constexpr char16_t kHelpCommandLine[] = u"file:Numbrel Pro help.htm#Main_Contents";
