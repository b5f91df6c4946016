// Commands, shortcuts and the desktop while a pop-up list, a dialog or the
// preferences run their own loop over a form: nothing they are drawn over is
// destroyed under them. A list closes before the command is carried out; a
// dialog stays above the main window, keeps the keys and opens no second
// copy of itself; the command bar is always the one of the form on screen.
#include <fstream>
#include <string>
#include <vector>

#include "host/menu_bar.h"
#include "programs/function_set_catalog.h"
#include "tests/app/app_fixture.h"
#include "tests/app/desktop_window.h"
#include "ui/dialogs/dialog.h"
#include "ui/prefs/prefs_pane.h"
#include "ui/program_list/program_files.h"
#include "ui/shell/menu_bar_builder.h"
#include "ui/tables/scroll_table.h"
#include "ui/widgets/radio_push_button.h"

namespace {

constexpr uint16_t kG = 92;
constexpr uint16_t kCmdEditProgram = 121;
constexpr uint16_t kCmdLayoutZividur = 10011;

// Whatever a test wants done from inside a running loop, once the messages
// queued before it (and what they queue in turn) have been handled: a window
// that runs it when its message has come round a few times.
using ProbeAction = void (*)();
ProbeAction g_probeAction = nullptr;
constexpr uint32_t kProbeRounds = 4;
uintptr_t ProbeProc(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type != kMsgUser) return HostDefaultProc(window, type, word, lparam);
  if (word + 1 < kProbeRounds)
    HostPostMessage(window, kMsgUser, word + 1, 0);
  else if (g_probeAction)
    g_probeAction();
  return 0;
}
HostWindow Probe() {
  static bool registered = HostRegisterClass(u"ModalLoopProbe", ProbeProc, 0, true) == kHostErrorNone;
  static HostWindow probe = nullptr;
  if (registered && !HostIsWindow(probe))
    probe = HostCreateWindow(u"ModalLoopProbe", u"", 0, 0, 0, 1, 1, nullptr, 0, nullptr);
  return probe;
}
void ProbeLater(ProbeAction action) {
  g_probeAction = action;
  HostPostMessage(Probe(), kMsgUser, 0, 0);
}

bool Inside(HostWindow window, HostWindow ancestor) {
  for (; window; window = HostParent(window))
    if (window == ancestor) return true;
  return false;
}

class ModalLoopTest : public AppTest {
 protected:
  void TearDown() override {
    ScrollTableSetModalHookForTesting(nullptr);
    DialogSetOpenHookForTesting(nullptr, nullptr);
    AppSetModalStartHook(nullptr);
    HostSetAccelerators(nullptr, nullptr, 0);
    g_probeAction = nullptr;
    AppTest::TearDown();
  }
  static uint16_t FormId() {
    Widget* form = CurrentForm();
    return form ? form->id : 0;
  }
  void Command(uint32_t command) {
    NotifyDispatch(8, command);
    HostPumpMessages();
  }
  // An imported program (from an earlier start, or imported now) made the
  // calculator's open set.
  void OpenUserSet() {
    uint16_t folder = 0;
    int32_t row = CatalogFind(u"nbrQProg 1", &folder);
    if (row < 0) {
      const std::string path = home_.path() + "/in.nbr";
      std::ofstream(path) << "program Prog 1\nstack 16\nlabel  MAIN\nsq\nreturn\n";
      std::string message;
      ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
    }
    const CatalogEntry* e = CatalogEntryAt(row);
    ASSERT_NE(e, nullptr);
    CalcSetFunctionSet(e->folder, e->name);
  }
  // g, then the key that carries g: XEQ.
  void OpenXeqList() {
    int slot = 0;
    Key* g = KeyFor(kG, &slot);
    ASSERT_NE(g, nullptr);
    Tap(g);
    Tap(g);
  }
  // A tap on the open set's name in the display: the function-set chooser.
  void OpenSetChooser() {
    Display* d = TheDisplay();
    const DisplayElement* name = nullptr;
    for (uint16_t i = 0; i < d->elementCount; ++i)
      if (d->elements[i].id == kElementName) name = &d->elements[i];
    ASSERT_NE(name, nullptr);
    const Rect r = ResourceRect(name->x, name->y, name->width, name->height, d->scaleClass);
    HostPostMessage(d->window, kMsgPenDown, 0,
                    HostPackPoint(LogicalToDevice(r.right) - 3, LogicalToDevice((r.top + r.bottom) / 2)));
    HostPumpMessages();
  }
};

// ---- A list open over the calculator ----

struct ListCase {
  const char* what;
  bool chooser;       // the function-set chooser, else the XEQ list
  uint16_t command;   // chosen from the command bar; 0: Ctrl+Q typed in the list
  uint16_t form;      // on screen afterwards; 0: the application has quit
  uint16_t bar;
};
const ListCase* g_list = nullptr;
HostWindow g_listWindow = nullptr;
bool g_listOpenWhenCarriedOut = false;
int g_commandsHeard = 0;

void ChooseWhileTheListIsOpen(ScrollTable* t) {
  g_listWindow = t->window;
  if (g_list->command == 0) {
    EXPECT_TRUE(PressDesktopKey('Q', true));
    return;
  }
  EXPECT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), g_list->command)) << g_list->what;
}

// Hears every command first (the latest listener of the command channel).
int WatchCommand(void*, int, uint32_t command) {
  if (command == g_list->command || (g_list->command == 0 && command == kCmdQuit)) {
    ++g_commandsHeard;
    g_listOpenWhenCarriedOut = HostIsWindow(g_listWindow);
  }
  return 0;
}

TEST_F(ModalLoopTest, ACommandChosenWhileAListIsOpenClosesTheListFirst) {
  const ListCase cases[] = {
      {"XEQ list, Tools > Program List", false, kCmdProgramList, kFormProgramList, 126},
      {"XEQ list, Tools > Edit Program", false, kCmdEditProgram, kFormEditor, 131},
      {"XEQ list, Display > Zividur", false, kCmdLayoutZividur, kFormCalculator, 125},
      {"XEQ list, Ctrl+Q", false, 0, 0, 0},
      {"set chooser, Tools > Program List", true, kCmdProgramList, kFormProgramList, 126},
      {"set chooser, Display > Zividur", true, kCmdLayoutZividur, kFormCalculator, 125},
      {"set chooser, Ctrl+Q", true, 0, 0, 0},
  };
  ScrollTableSetModalHookForTesting(ChooseWhileTheListIsOpen);
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_list = &c;
    g_listWindow = nullptr;
    g_listOpenWhenCarriedOut = false;
    g_commandsHeard = 0;
    setLayoutPreference(1300);
    Start();
    OpenUserSet();
    HostSetAccelerators(AppMainWindow(), kAppAccelerators, std::size(kAppAccelerators));
    ASSERT_EQ(NotifyRegister(8, &g_list, WatchCommand), ERR_NONE);
    if (c.chooser)
      OpenSetChooser();
    else
      OpenXeqList();
    HostPumpMessages();
    ASSERT_NE(g_listWindow, nullptr) << "the list opened";
    EXPECT_EQ(g_commandsHeard, 1);
    EXPECT_FALSE(g_listOpenWhenCarriedOut) << "the list had closed when the command was carried out";
    EXPECT_FALSE(HostIsWindow(g_listWindow));
    if (c.form == 0) {
      EXPECT_EQ(AppMainWindow(), nullptr) << "the application quits";
      Quit();
      continue;
    }
    EXPECT_EQ(FormId(), c.form);
    EXPECT_EQ(MenuBarCurrent(AppMainWindow()), c.bar);
    EXPECT_EQ(AppMainPane()->childCount, 1u);
    if (c.command == kCmdLayoutZividur) {
      EXPECT_EQ(CalcPaneLayout(), 1400);
    }
    Quit();
  }
}

// ---- The About box ----

struct AboutSeen {
  int opened = 0;
  std::vector<HostWindow> dialogs;
  DesktopStacking stacking;
  uint16_t barAfterClick = 0;
  bool keysStayed = false;
  uint16_t formDuring = 0;
};
AboutSeen g_about;

// What the desktop does for a click on an empty part of the command bar: the
// main window becomes the active one. Then Tools > About once more, as if the
// bar still took clicks; then a look at who has the keys.
void ClickTheBarWhileAboutShows(HostWindow dialog, void*) {
  ++g_about.opened;
  g_about.dialogs.push_back(dialog);
  if (g_about.opened > 1) return;
  g_about.stacking = DesktopWindowStacking(u"About", u"Numbrel Pro");
  HostPostMessage(AppMainWindow(), kMsgActivate, 1, 0);
  HostMenuBarActivateForTesting(AppMainWindow(), kCmdAbout);
  ProbeLater([] {
    g_about.barAfterClick = MenuBarCurrent(AppMainWindow());
    g_about.keysStayed = Inside(HostFocus(), g_about.dialogs.front());
    if (g_about.opened == 1 && g_about.keysStayed) {
      HostPostMessage(HostFocus(), kMsgKeyDown, kKeyEscape, 0);  // typed: closes the box
    } else {
      for (HostWindow d : g_about.dialogs) DialogEnd(d, 2);
    }
  });
}

TEST_F(ModalLoopTest, TheAboutBoxStaysAboveAndKeepsTheKeysWhenTheMainWindowIsClicked) {
  Start();
  g_about = AboutSeen{};
  DialogSetOpenHookForTesting(ClickTheBarWhileAboutShows, nullptr);
  Command(kCmdAbout);
  EXPECT_EQ(g_about.opened, 1) << "a second About raises the first instead of opening inside it";
  EXPECT_TRUE(g_about.stacking.found);
  EXPECT_TRUE(g_about.stacking.aboveOwner) << "kept above the calculator by the desktop";
  EXPECT_TRUE(g_about.stacking.modal) << "the calculator takes no clicks while it shows";
  EXPECT_EQ(g_about.barAfterClick, 129) << "the bar stays the About box's";
  EXPECT_TRUE(g_about.keysStayed) << "the keys still reach the About box";
  // Escape closed it; the calculator has its bar and the keys again.
  EXPECT_EQ(HostFindWindow(u"DialogFrame", u"About"), nullptr);
  EXPECT_EQ(FormId(), kFormCalculator);
  EXPECT_EQ(MenuBarCurrent(AppMainWindow()), 125);
  EXPECT_EQ(HostFocus(), CurrentFormWindow());
}

TEST_F(ModalLoopTest, ACommandForTheFormUnderADialogWaitsUntilTheDialogHasClosed) {
  Start();
  g_about = AboutSeen{};
  DialogSetOpenHookForTesting(
      [](HostWindow dialog, void*) {
        g_about.dialogs.push_back(dialog);
        // Tools > Program List, chosen just before the box came up.
        HostPostMessage(AppMainWindow(), kMsgCommand, kCmdProgramList, 0);
        ProbeLater([] {
          g_about.formDuring = FormId();
          DialogEnd(g_about.dialogs.front(), 2);
        });
      },
      nullptr);
  Command(kCmdAbout);
  EXPECT_EQ(g_about.formDuring, kFormCalculator) << "the calculator stayed under the box";
  EXPECT_EQ(FormId(), kFormProgramList) << "and gave way to the list once the box had closed";
  EXPECT_EQ(MenuBarCurrent(AppMainWindow()), 126);
}

// ---- The preferences over the program list ----

struct PrefsSeen {
  uint16_t bar = 0;
  bool done = false;
};
PrefsSeen g_prefs;

TEST_F(ModalLoopTest, TheBarsOkOverThePreferencesConfirmsThemAndTheFormUnderThemKeepsItsBar) {
  Start();
  Command(kCmdProgramList);
  ASSERT_EQ(FormId(), kFormProgramList);
  ASSERT_EQ(CalcGetAngleMode(), kAngleDegrees);
  g_prefs = PrefsSeen{};
  AppSetModalStartHook([](HostWindow pane) {
    g_prefs.bar = MenuBarCurrent(AppMainWindow());
    g_prefs.done = HostMenuBarDoneShown(AppMainWindow());
    RadioSelectInGroup(HostChildById(pane, kPrefsFirstAngle));  // radians
    HostMenuBarActivateForTesting(AppMainWindow(), kHostCommandDone);
    // Should the OK do nothing, Escape ends them.
    static HostWindow shown = nullptr;
    shown = pane;
    ProbeLater([] { HostPostMessage(shown, kMsgKeyDown, kKeyEscape, 0); });
  });
  Command(kCmdPreferencesForm);
  AppSetModalStartHook(nullptr);
  EXPECT_EQ(g_prefs.bar, 129);
  EXPECT_TRUE(g_prefs.done);
  EXPECT_EQ(CalcGetAngleMode(), kAngleRadians) << "the bar's OK is the preferences' OK";
  EXPECT_EQ(FormId(), kFormProgramList) << "the list under them stays";
  EXPECT_EQ(AppMainPane()->childCount, 1u);
  EXPECT_EQ(MenuBarCurrent(AppMainWindow()), 126);
  EXPECT_TRUE(HostMenuBarDoneShown(AppMainWindow()));
  // The list's OK now closes the list; the calculator has its own bar.
  ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), kHostCommandDone));
  HostPumpMessages();
  EXPECT_EQ(FormId(), kFormCalculator);
  EXPECT_EQ(MenuBarCurrent(AppMainWindow()), 125);
  EXPECT_FALSE(HostMenuBarDoneShown(AppMainWindow()));
}

}  // namespace
