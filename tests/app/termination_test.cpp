// A termination signal (the session ending, kill) while a box or a dialog
// waits for the user: every one of them gives way, the application quits
// through its main loop, and the state it had is on disk. One that does not
// would hold the quit until somebody answered it, past the session's patience.
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/state_saver.h"
#include "host/help_viewer.h"
#include "host/sys/atomic_file.h"
#include "host/termination.h"
#include "platform/prefs.h"
#include "programs/runner.h"
#include "tests/app/app_fixture.h"
#include "tests/app/desktop_input.h"
#include "ui/dialogs/message_box.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/program_list/program_files.h"
#include "ui/widgets/modal_loop.h"

namespace {

double StoredX() {
  uint8_t record[kCalcStateSize];
  uint32_t size = sizeof record;
  CalcState state;
  if (PrefGet(kCalcCreator, kCalcStatePrefId, record, &size) != kCalcStateVersion ||
      !CalcStateFromBytes(record, size, &state))
    return std::nan("");
  return state.stack[0].value;
}

ssize_t FullDisk(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

// What the test saw while the application ran its main loop.
struct Seen {
  bool boxShown = false;
  bool hung = false;
  int id = 0;
};
Seen g_run;

// Looks for the box every few milliseconds, from whatever loop runs (the
// box's own included); sends the signal once it shows.
void LookForTheBox(int id) {
  if (g_run.id != id || g_run.boxShown) return;
  const HostWindow modal = ModalLoopWindow();
  if ((modal && HostIsVisible(modal)) || DesktopQtModalShowing()) {
    g_run.boxShown = true;
    std::raise(SIGTERM);
    return;
  }
  DesktopAfter(20, [id] { LookForTheBox(id); });
}

class TerminationTest : public AppTest {
 protected:
  void TearDown() override {
    HostCloseOnTerminationSignal(nullptr);
    host::AtomicFileSetWriteHook(nullptr);
    HostHelpSetLauncherForTesting(nullptr);
    HostHelpSetFolderForTesting("");
    AppTest::TearDown();
  }

 public:
  HostWindow PaneWindow() { return CalcPane()->window; }
  // Posts a tap on the keypad key of op for the main loop to take, after a
  // tap on its shift key has been taken (a key reads the shift as the pen
  // lifts).
  void PostTap(uint16_t op) {
    int slot = 0;
    Key* key = KeyFor(op, &slot);
    ASSERT_NE(key, nullptr);
    int unused = 0;
    if (slot == 0) return PostTapOn(key);
    PostTapOn(KeyFor(slot == 1 ? 91 : 92, &unused));
    DesktopAfter(100, [key] { PostTapOn(key); });
  }
  static void PostTapOn(Key* key) {
    ASSERT_NE(key, nullptr);
    HostWindow window = static_cast<Keypad*>(key->parent)->window;
    const int32_t x = LogicalToDevice((key->bounds.left + key->bounds.right) / 2);
    const int32_t y = LogicalToDevice((key->bounds.top + key->bounds.bottom) / 2);
    HostPostMessage(window, kMsgPenDown, 0, HostPackPoint(x, y));
    HostPostMessage(window, kMsgPenUp, 0, HostPackPoint(x, y));
  }

 protected:
  // Runs the main loop as the application does until the quit message; a
  // loop that the signal cannot end fails the test instead of hanging it.
  void RunTheMainLoop() {
    static int runs = 0;
    const int id = ++runs;
    g_run = Seen{};
    g_run.id = id;
    DesktopAfter(20, [id] { LookForTheBox(id); });
    DesktopAfter(15000, [id] {
      if (g_run.id != id) return;
      g_run.hung = true;
      HostPostQuit(0);
      DesktopAfter(5000, [id] {
        if (g_run.id != id) return;
        ADD_FAILURE() << "the application could not be ended";
        std::abort();
      });
    });
    HostRunMessageLoop();
    g_run.id = 0;
  }
};

TEST_F(TerminationTest, EveryBoxAndDialogGivesWayToATerminationSignal) {
  constexpr char kAsk[] = "program Ask\nstack 16\nlabel  A  [key g 7]\nprompt x?\n";
  static TerminationTest* test;
  test = this;
  const struct {
    const char* box;
    void (*open)();
    bool saved;  // whether the state can be written
  } boxes[] = {
      {"About", [] { HostPostMessage(AppMainWindow(), kMsgCommand, kCmdAbout, 0); }, true},
      {"the preferences", [] { HostPostMessage(AppMainWindow(), kMsgCommand, kCmdPreferencesForm, 0); }, true},
      {"a message box (a form that cannot be made)", [] { OpenForm(4242); }, true},
      {"the XEQ list",
       [] {
         for (int press = 0; press < 2; ++press)
           HostPostMessage(test->PaneWindow(), kMsgKeyDown, kKeyRight, 0);
       },
       true},
      {"the program's Input dialog (PROMPT)", [] { test->PostTap(kUserKeyBase + 0); }, true},
      {"the file dialog of Import Program",
       [] {
         OpenForm(kFormProgramList);
         HostPumpMessages();  // the list takes its commands once loaded
         HostPostMessage(AppMainWindow(), kMsgCommand, kCmdListImport, 0);
       },
       true},
      {"the box that says there is no browser",
       [] {
         HostHelpSetFolderForTesting(NUMBREL_HELP_DIR);
         HostHelpSetLauncherForTesting([](const std::string&) { return false; });
         HostPostMessage(AppMainWindow(), kMsgCommand, kCmdHelp, 0);
       },
       true},
      {"the box that says the state cannot be saved",
       [] {
         host::AtomicFileSetWriteHook(FullDisk);
         HostPostMessage(AppMainWindow(), kMsgCommand, kCmdQuit, 0);
       },
       false},
  };
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.box);
    Start();
    if (CalcGetFunctionSetName() != u"nbrQAsk") {
      const std::string path = home_.path() + "/ask.nbr";
      std::ofstream(path) << kAsk;
      int32_t row = -1;
      std::string message;
      ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
      CalcSetFunctionSet(0, u"nbrQAsk");
      HostPumpMessages();
    }
    ASSERT_TRUE(RunnerIsLoaded());
    Type(u"5\r");
    // The boxes and dialogs as the user meets them.
    InstallDesktopAlerts();
    HostCloseOnTerminationSignal(AppMainWindow());
    const double before = StoredX();
    b.open();
    testing::internal::CaptureStderr();
    RunTheMainLoop();
    testing::internal::GetCapturedStderr();
    HostCloseOnTerminationSignal(nullptr);
    EXPECT_TRUE(g_run.boxShown);
    EXPECT_FALSE(g_run.hung) << "the signal did not end it";
    EXPECT_EQ(AppMainWindow(), nullptr) << "the window is still there";
    started_ = false;
    EXPECT_EQ(AppStop(), b.saved);
    host::AtomicFileSetWriteHook(nullptr);
    HostHelpSetLauncherForTesting(nullptr);
    if (b.saved)
      EXPECT_EQ(StoredX(), CalcGetX()) << "the state at the signal was not saved";
    else
      EXPECT_TRUE(StoredX() == before || (std::isnan(before) && std::isnan(StoredX())));
    EXPECT_EQ(CalcGetX(), 5);
    Quiet();
    CalcReset();
  }
}

}  // namespace
