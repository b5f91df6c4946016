// The calculator's state on disk: written a moment after it changes (never
// on the key press itself), during a long run too, so a crash or a kill
// loses at most the last two seconds; and at quit, where a state that cannot
// be written is put to the user (Retry, Quit, Cancel), or with nobody to
// answer (a termination signal) told on standard error.
#include <cerrno>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/state_saver.h"
#include "host/sys/atomic_file.h"
#include "host/sys/clock.h"
#include "host/sys/utf8.h"
#include "host/termination.h"
#include "platform/prefs.h"
#include "programs/runner.h"
#include "tests/app/app_fixture.h"
#include "tests/app/desktop_input.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/program_list/program_files.h"

namespace {

namespace fs = std::filesystem;

// X as the store holds it; NaN when it holds no state.
double StoredX() {
  uint8_t record[kCalcStateSize];
  uint32_t size = sizeof record;
  CalcState state;
  if (PrefGet(kCalcCreator, kCalcStatePrefId, record, &size) != kCalcStateVersion ||
      !CalcStateFromBytes(record, size, &state))
    return std::nan("");
  return state.stack[0].value;
}

std::string RecordFile() { return host::SettingsKeyFile(PrefKeyPath(kCalcCreator, kCalcStatePrefId)); }

int g_writes = 0;
ssize_t CountingWrite(int fd, const void* data, size_t size) {
  ++g_writes;
  return ::write(fd, data, size);
}
ssize_t FullDisk(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

// Ways the state cannot be written, each with its mending and the reason the
// user reads.
std::string g_config;
struct Fault {
  const char* what;
  void (*make)();
  void (*mend)();
  const char16_t* reason;
};
const Fault kFaults[] = {
    {"a full disk", [] { host::AtomicFileSetWriteHook(FullDisk); }, [] { host::AtomicFileSetWriteHook(nullptr); },
     u"the disk is full"},
    {"the settings folder is a file",
     [] {
       fs::rename(g_config + "/numbrel-pro", g_config + "/aside");
       std::ofstream(g_config + "/numbrel-pro") << "not a folder";
     },
     [] {
       fs::remove(g_config + "/numbrel-pro");
       fs::rename(g_config + "/aside", g_config + "/numbrel-pro");
     },
     u"a file stands where a folder should be"},
    {"the record's path is a folder",
     [] {
       fs::rename(RecordFile(), RecordFile() + ".aside");
       fs::create_directory(RecordFile());
     },
     [] {
       fs::remove(RecordFile());
       fs::rename(RecordFile() + ".aside", RecordFile());
     },
     u"a folder stands where the file should be"},
};

// What the box at quit asked, and how the user answers it.
struct Asked {
  std::vector<std::u16string> texts;
  std::vector<std::vector<std::u16string>> buttons;
  void (*beforeAnswer)() = nullptr;
  int answer = 0;
};
Asked g_asked;
int Ask(void*, const AlertMessage& m) {
  g_asked.texts.emplace_back(m.text);
  std::vector<std::u16string> buttons;
  for (size_t i = 0; i < m.buttonCount; ++i) buttons.emplace_back(m.buttons[i]);
  g_asked.buttons.push_back(buttons);
  if (g_asked.beforeAnswer) g_asked.beforeAnswer();
  return g_asked.answer;
}

class StateSavingTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    g_config = home_.path() + "/config";
    g_writes = 0;
    g_asked = Asked{};
  }
  void TearDown() override {
    HostCloseOnTerminationSignal(nullptr);
    host::AtomicFileSetWriteHook(nullptr);
    AppTest::TearDown();
  }
  // Ctrl+Q's command: true when the window went (the quit goes on).
  static bool AskToQuit() {
    NotifyDispatch(8, kCmdQuit);
    HostPumpMessages();
    return AppMainWindow() == nullptr;
  }
  // The main loop's end, then the shutdown: whether the state is on disk.
  bool Stop() {
    HostMessage m;
    while (HostPeekMessage(&m, true) && m.type != kMsgQuit) HostProcessMessage(m);
    started_ = false;
    return AppStop();
  }
  // Lets the application run until done() or, failing that, a bound that only
  // a hang reaches.
  static bool RunUntil(bool (*done)()) {
    const uint64_t until = HostTickCount() + 20000;
    while (!done()) {
      if (HostTickCount() > until) return false;
      HostPumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }
  void StartWith42Saved() {
    fs::remove_all(g_config);
    Start();
    Type(u"42\r");
    Quit();
    CalcReset();
    Start();
  }
};

// Retry after the fault is mended saves; Quit leaves the state the store had
// (the user was told); Cancel keeps the calculator open. The state used to be
// lost without a word.
TEST_F(StateSavingTest, AStateThatCannotBeSavedAtQuitIsPutToTheUser) {
  enum { kRetry = 1, kQuit = 2, kCancel = 3 };
  for (const Fault& fault : kFaults) {
    for (int answer : {kRetry, kQuit, kCancel}) {
      SCOPED_TRACE(testing::Message() << fault.what << ", answered " << answer);
      StartWith42Saved();
      fault.make();
      Type(u"7\r");
      g_asked = Asked{};
      g_asked.answer = answer;
      // The user mends the fault before Retry.
      g_asked.beforeAnswer = answer == kRetry ? fault.mend : nullptr;
      AlertSetPresenter(Ask, nullptr);
      const bool quit = AskToQuit();
      ASSERT_EQ(g_asked.texts.size(), 1u);
      const std::u16string& text = g_asked.texts[0];
      EXPECT_NE(text.find(fault.reason), std::u16string::npos) << Utf16ToUtf8(text);
      EXPECT_NE(text.find(Utf8ToUtf16(RecordFile())), std::u16string::npos) << Utf16ToUtf8(text);
      EXPECT_EQ(g_asked.buttons[0], (std::vector<std::u16string>{u"Retry", u"Quit", u"Cancel"}));
      Quiet();
      if (answer == kCancel) {
        EXPECT_FALSE(quit);
        EXPECT_EQ(XText(), u"7");
        fault.mend();
        EXPECT_TRUE(AskToQuit()) << "once mended the quit asks nothing";
        EXPECT_EQ(g_asked.texts.size(), 1u);
      } else {
        EXPECT_TRUE(quit);
      }
      const bool saved = Stop();
      if (answer == kQuit) fault.mend();
      EXPECT_EQ(saved, answer != kQuit);
      EXPECT_EQ(StoredX(), answer == kQuit ? 42 : 7);
      CalcReset();
      Start();
      EXPECT_EQ(CalcGetX(), answer == kQuit ? 42 : 7);
      Quit();
    }
  }
}

// A termination signal leaves nobody to answer: the quit goes on at once and
// standard error says what was not saved.
TEST_F(StateSavingTest, WithATerminationSignalAFailureIsToldOnStandardErrorWithoutAsking) {
  for (const Fault& fault : kFaults) {
    SCOPED_TRACE(fault.what);
    StartWith42Saved();
    HostCloseOnTerminationSignal(AppMainWindow());
    fault.make();
    Type(u"7\r");
    g_asked = Asked{};
    AlertSetPresenter(Ask, nullptr);
    testing::internal::CaptureStderr();
    ASSERT_EQ(std::raise(SIGTERM), 0);
    EXPECT_TRUE(RunUntil([] { return AppMainWindow() == nullptr; }));
    const bool saved = Stop();
    const std::string said = testing::internal::GetCapturedStderr();
    HostCloseOnTerminationSignal(nullptr);
    fault.mend();
    EXPECT_TRUE(g_asked.texts.empty());
    EXPECT_FALSE(saved);
    EXPECT_NE(said.find("state could not be saved to " + RecordFile()), std::string::npos) << said;
    EXPECT_EQ(StoredX(), 42);
  }
}

// The change is on disk a moment later with nothing else happening, as after
// a kill or a power cut no quit would come; the key press itself writes
// nothing, and a change that touches nothing saved (a pending f) writes
// nothing either, at its timer or at quit.
TEST_F(StateSavingTest, AChangeIsSavedSoonAfterwardsAndNeverOnTheKeyPress) {
  StartWith42Saved();
  host::AtomicFileSetWriteHook(CountingWrite);
  Type(u"12\r");
  EXPECT_EQ(g_writes, 0) << "written on the key press";
  EXPECT_EQ(StoredX(), 42);
  ASSERT_TRUE(RunUntil([] { return StoredX() == 12; })) << "the change was never saved";

  // Only the key state changes: its timer writes nothing.
  g_writes = 0;
  for (int press = 0; press < 2; ++press) {  // f, then f again to cancel it
    HostPostMessage(CalcPane()->window, kMsgKeyDown, kKeyLeft, 0);
    HostPostMessage(AppMainWindow(), kMsgTimer, kStateSaveTimer, 0);
    HostPumpMessages();
  }
  EXPECT_EQ(g_writes, 0);
  Quit();
  EXPECT_EQ(g_writes, 0) << "the unchanged state was written again at quit";
}

// A long run changes the state all the time, and the timer's message waits in
// the queue until it ends: the state is written from the run's look for the
// user when it is due.
TEST_F(StateSavingTest, ALongRunsStateIsSavedWhileItRuns) {
  constexpr char kSpin[] = "program Spin\nstack 16\nlabel  A  [key g 7]\nloop\n  1\n  +\nend loop\n";
  StartWith42Saved();
  const std::string path = home_.path() + "/spin.nbr";
  std::ofstream(path) << kSpin;
  int32_t row = -1;
  std::string message;
  ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
  CalcSetFunctionSet(0, u"nbrQSpin");
  HostPumpMessages();
  ASSERT_TRUE(RunnerIsLoaded());
  HostPostMessage(AppMainWindow(), kMsgTimer, kStateSaveTimer, 0);  // the open set saved
  HostPumpMessages();

  static double storedDuringRun;
  static uint64_t until;
  static HostWindow display;
  storedDuringRun = std::nan("");
  until = HostTickCount() + 20000;
  display = TheDisplay()->window;
  // Looks at the store while the program runs; a click then asks to stop it
  // (the recorded question answers OK).
  static void (*look)() = [] {
    const double stored = StoredX();
    if (stored > 42 || HostTickCount() > until) {
      storedDuringRun = stored;
      DesktopClick(display, 20, 20);
      return;
    }
    DesktopAfter(50, look);
  };
  DesktopAfter(50, look);
  Press(kUserKeyBase + 0);
  ASSERT_EQ(RunnerState(), kRunReady);
  EXPECT_GT(storedDuringRun, 42) << "nothing the program did was saved while it ran";
  const double reached = CalcGetX();
  EXPECT_GE(reached, storedDuringRun);
  Quit();
  EXPECT_EQ(StoredX(), reached);
}

}  // namespace
