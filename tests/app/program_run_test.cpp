// A program that runs for ever, through the whole application: started from
// its key, interrupted by real desktop clicks and keys, and the application
// closed under it in every way a desktop closes one. The run must always
// end, and a closed application must have saved what the program did.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/program_hooks.h"
#include "host/termination.h"
#include "programs/runner.h"
#include "tests/app/app_fixture.h"
#include "tests/app/desktop_input.h"
#include "ui/dialogs/dialog.h"
#include "ui/dialogs/message_box.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/program_list/program_files.h"

namespace {

constexpr char kSpin[] = "program Spin\nstack 16\nlabel  A  [key g 7]\nloop\n  1\n  +\nend loop\n";
constexpr char16_t kQuestion[] =
    u"Program Running: The program 'Spin' is still running. Stop it now? Continue lets it go on.";

class ProgramRunTest : public AppTest {
 protected:
  void TearDown() override {
    HostCloseOnTerminationSignal(nullptr);
    DialogSetOpenHookForTesting(nullptr, nullptr);
    AppTest::TearDown();
  }
  // Starts the application with Spin as the open set (imported the first
  // time; afterwards the saved state brings it back).
  void StartSpin() {
    Start();
    if (CalcGetFunctionSetName() != u"nbrQSpin") {
      const std::string path = home_.path() + "/spin.nbr";
      std::ofstream(path) << kSpin;
      int32_t row = -1;
      std::string message;
      ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
      CalcSetFunctionSet(0, u"nbrQSpin");
      HostPumpMessages();
    }
    ASSERT_TRUE(RunnerIsLoaded());
  }
  // Presses the program's key; returns once the run has ended. A run that
  // never ends is the fault under test: it fails and ends the test program
  // rather than hang it.
  void RunSpin() {
    static int runs = 0;
    const int run = ++runs;
    current_ = run;
    DesktopAfter(30000, [run] {
      if (current_ != run) return;
      ADD_FAILURE() << "the program could not be stopped";
      std::abort();
    });
    Press(kUserKeyBase + 0);
    current_ = 0;
  }

 public:
  void ClickTheDisplay() {
    Rect b;
    TheDisplay()->ops->getBounds(TheDisplay(), &b);
    DesktopClick(TheDisplay()->window, LogicalToDevice(RectWidth(b) / 2), LogicalToDevice(RectHeight(b) / 2));
  }

 protected:
  static inline int current_ = 0;
};

// The look for the user, queue by queue: what it answers and what it leaves
// for the main loop.
TEST_F(ProgramRunTest, TheLookForTheUserSeesPastWhatWaitsForTheLoop) {
  Start();
  using I = RunnerInterruption;
  HostWindow main = AppMainWindow();
  static HostWindow form;
  form = CurrentFormWindow();
  const struct {
    const char* queue;
    void (*fill)();
    I found;
    std::vector<uint32_t> left;
  } cases[] = {
      {"an activation, then a tap",
       [] {
         HostPostMessage(AppMainWindow(), kMsgActivate, 0, 0);
         HostPostMessage(form, kMsgPenDown, 0, 0);
       },
       I::kAsk, {kMsgActivate}},
      {"a character", [] { HostPostMessage(form, kMsgChar, u'5', 0); }, I::kAsk, {}},
      {"a choice on the command bar", [] { HostPostMessage(AppMainWindow(), kMsgCommand, 140, 0); }, I::kAsk, {}},
      {"a tap, then the close request",
       [] {
         HostPostMessage(form, kMsgPenDown, 0, 0);
         HostPostMessage(AppMainWindow(), kMsgClose, 0, 0);
       },
       I::kStop, {kMsgClose}},
      // The key is taken and asks for its close; its release waits.
      {"Ctrl+Q", [] { DesktopKey(form, 'Q', true); }, I::kStop, {kMsgKeyUp, kMsgClose}},
      {"the quit message", [] { HostPostQuit(0); }, I::kStop, {kMsgQuit}},
      {"the ends of a stroke and a key, and Shift",
       [] {
         HostPostMessage(form, kMsgPenMove, 0, 0);
         HostPostMessage(form, kMsgPenUp, 0, 0);
         HostPostMessage(form, kMsgKeyUp, 'A', 0);
         HostPostMessage(form, kMsgKeyDown, kKeyShift, 0);
       },
       I::kNone, {}},
      {"a form to open later", [] { HostPostMessage(AppMainWindow(), kEvOpenForm, kFormStack, 0); }, I::kNone,
       {kEvOpenForm}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queue);
    DrainQueue();
    c.fill();
    EXPECT_EQ(ProgramInterruption(), c.found);
    std::vector<uint32_t> left;
    HostScanMessages(
        [](const HostMessage& m, void* context) {
          static_cast<std::vector<uint32_t>*>(context)->push_back(m.type);
          return HostScanVerdict::kKeep;
        },
        &left, nullptr);
    EXPECT_EQ(left, c.left);
  }
  DrainQueue();
  EXPECT_EQ(AppMainWindow(), main);
}

// A click after the window lost the activation: the activation waits in the
// queue for the main loop, and the click behind it still asks. Cancel lets
// the program go on, and the next click asks again.
TEST_F(ProgramRunTest, AClickBehindAnActivationAsksAndCancelGoesOn) {
  StartSpin();
  static ProgramRunTest* test;
  static std::vector<double> xAtQuestion;
  static uint32_t firstWaiting;
  test = this;
  xAtQuestion.clear();
  firstWaiting = 0;
  static void (*const interrupt)() = [] {
    DesktopActivateOtherWindow();
    HostMessage m;
    if (xAtQuestion.empty() && HostPeekMessage(&m, false)) firstWaiting = m.type;
    test->ClickTheDisplay();
  };
  AlertSetPresenter(
      [](void*, const AlertMessage& m) {
        Recorded().alerts.push_back(std::u16string(m.title) + u": " + std::u16string(m.text));
        xAtQuestion.push_back(CalcGetX());
        if (xAtQuestion.size() > 1) return kAlertOk;
        DesktopAfter(100, interrupt);
        return kAlertCancel;
      },
      nullptr);
  DesktopAfter(150, interrupt);
  RunSpin();
  EXPECT_EQ(firstWaiting, static_cast<uint32_t>(kMsgActivate)) << "the activation was queued before the click";
  EXPECT_EQ(Recorded().alerts, (std::vector<std::u16string>{kQuestion, kQuestion}));
  ASSERT_EQ(xAtQuestion.size(), 2u);
  EXPECT_GT(xAtQuestion[1], xAtQuestion[0]) << "Cancel lets the program go on";
  EXPECT_EQ(RunnerState(), kRunReady);
  EXPECT_NE(CalcPane(), nullptr);
}

// Every way the desktop closes an application, during the run: the program
// stops without a question, the application quits, and what the program did
// is there after a restart.
TEST_F(ProgramRunTest, ClosingTheApplicationStopsTheRunSavesAndQuits) {
  const struct {
    const char* way;
    void (*close)();
  } ways[] = {
      {"the window's close button", [] { DesktopCloseWindow(AppMainWindow()); }},
      {"Ctrl+Q", [] { DesktopKey(CurrentFormWindow(), 'Q', true); }},
      {"SIGTERM", [] { std::raise(SIGTERM); }},
      {"SIGHUP, as when the session ends", [] { std::raise(SIGHUP); }},
  };
  for (const auto& w : ways) {
    SCOPED_TRACE(w.way);
    StartSpin();
    HostCloseOnTerminationSignal(AppMainWindow());
    Recorded().alerts.clear();
    const double before = CalcGetX();
    DesktopAfter(150, w.close);
    RunSpin();
    EXPECT_TRUE(Recorded().alerts.empty()) << "no question";
    EXPECT_EQ(AppMainWindow(), nullptr) << "the window was closed";
    const double reached = CalcGetX();
    EXPECT_GT(reached, before) << "the program ran";
    HostCloseOnTerminationSignal(nullptr);
    Quit();

    CalcReset();
    StartSpin();
    EXPECT_EQ(CalcGetX(), reached) << "saved at the quit";
    EXPECT_EQ(RunnerState(), kRunReady);
    Quit();
  }
}

// A close request while the stop question shows: the question goes, the run
// ends and the application quits with the state saved (the dialog's loop
// must not take the window and the calculator away from under the run: a
// window closed under it would be used after it was freed, which the
// sanitizer build reports).
TEST_F(ProgramRunTest, ASignalWhileTheStopQuestionShowsQuitsWithTheStateSaved) {
  StartSpin();
  InstallDesktopAlerts();
  HostCloseOnTerminationSignal(AppMainWindow());
  static int questions;
  questions = 0;
  DialogSetOpenHookForTesting(
      [](HostWindow, void*) {
        ++questions;
        std::raise(SIGTERM);
      },
      nullptr);
  static ProgramRunTest* test;
  test = this;
  DesktopAfter(150, [] { test->ClickTheDisplay(); });
  RunSpin();
  EXPECT_EQ(questions, 1);
  EXPECT_NE(RunnerState(), kRunRunning);
  // The question's loop cancelled the question and left the close request
  // queued; the run stopped on it without asking again. The calculator
  // outlives the run (its key handler is still on the stack): the request is
  // carried out by the loop that takes it next, here the tap's own pump, once
  // the run has ended, and the window's close then asks the loop to quit.
  const double reached = CalcGetX();
  EXPECT_GT(reached, 0);
  HostMessage m;
  bool quit = false;
  while (HostPeekMessage(&m, true) && m.type != kMsgPaint)
    if (m.type == kMsgQuit) quit = true;
  EXPECT_TRUE(quit);
  started_ = false;
  AppStop();
  EXPECT_EQ(AppMainWindow(), nullptr);

  Quiet();
  CalcReset();
  StartSpin();
  EXPECT_EQ(CalcGetX(), reached);
}

}  // namespace
