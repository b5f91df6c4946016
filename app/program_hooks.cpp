#include "app/program_hooks.h"

#include <chrono>
#include <string>
#include <thread>

#include "app/app_shell.h"
#include "app/state_saver.h"
#include "host/message_loop.h"
#include "host/sys/clock.h"
#include "programs/runner.h"
#include "ui/dialogs/input_dialog.h"

namespace {

constexpr uint64_t kPauseMs = 2000;

// The display shows what the program has done so far. Paint requests are made
// only when nothing waits in the queue, and during a run something often
// waits there for the main loop (an activation), so the windows are painted
// directly.
void Repaint() {
  HostMessage m;
  HostPeekMessage(&m, false);  // takes in the desktop's events
  HostUpdateWindows();
}

bool IsQuitKey(const HostMessage& m) {
  const HostAccelerator& quit = kAppAccelerators[0];
  return m.word == quit.key && (m.modifiers & (kModShift | kModControl | kModAlt)) == quit.modifiers;
}

// What a look through the queue found. The first look surveys everything:
// a request to close anywhere in the queue ends the run before any key or
// tap is asked about, and the keys and taps before it are dropped (meant for
// the program, they must not reach the calculator as it closes). Otherwise
// the second look takes the first key or tap.
enum class Pass { kSurvey, kTake, kDropInput };
struct Look {
  Pass pass = Pass::kSurvey;
  bool ending = false;   // the application is closing
  bool asked = false;    // a key, tap or command of the user's waits
  bool quitKey = false;  // Ctrl+Q, taken: its close request is still to post
};

HostScanVerdict Judge(const HostMessage& m, void* context) {
  auto* look = static_cast<Look*>(context);
  const auto asks = [look] {
    look->asked = true;
    switch (look->pass) {
      case Pass::kTake: return HostScanVerdict::kTake;
      case Pass::kDropInput: return HostScanVerdict::kDrop;
      default: return HostScanVerdict::kKeep;
    }
  };
  switch (m.type) {
    case kMsgQuit:
      look->ending = true;
      return HostScanVerdict::kStop;
    case kMsgClose:
      // The window manager's close button, a termination signal, Ctrl+Q as
      // a loop turned it into its command: they wait for the main loop,
      // which closes once the run has ended.
      if (m.window != AppMainWindow()) return HostScanVerdict::kKeep;
      look->ending = true;
      return HostScanVerdict::kStop;
    case kMsgPenDown:
    case kMsgPenHold:
    case kMsgChar:
      return asks();
    case kMsgKeyDown:
      // Shift, Ctrl and Alt on their own are the start of a chord.
      if (m.word == kKeyShift || m.word == kKeyControl || m.word == kKeyAlt) return HostScanVerdict::kDrop;
      if (IsQuitKey(m)) {
        look->ending = true;
        look->quitKey = true;
        return HostScanVerdict::kTake;
      }
      return asks();
    case kMsgCommand:
      // A choice on the command bar is the user's too.
      if (m.window != AppMainWindow() || m.lparam != 0) return HostScanVerdict::kKeep;
      return asks();
    case kMsgPenMove:
    case kMsgPenUp:
    case kMsgKeyUp:
      // The rest of a stroke or a key: not a request of its own.
      return HostScanVerdict::kDrop;
    default:
      // Activation, timers, requests posted for later: they wait for the
      // loop, and the look goes on past them.
      return HostScanVerdict::kKeep;
  }
}

Look Scan(Pass pass) {
  Look look;
  look.pass = pass;
  HostMessage taken;
  HostScanMessages(Judge, &look, &taken);
  // Ctrl+Q was taken before any loop saw it: it asks for the close it would
  // have asked for.
  if (look.quitKey) HostPostMessage(AppMainWindow(), kMsgClose, 0, 0);
  return look;
}

Look Survey() {
  const Look look = Scan(Pass::kSurvey);
  if (look.ending && look.asked) Scan(Pass::kDropInput);
  return look;
}

RunnerInterruption Interruption(void*) {
  // The state's timer waits in the queue until the run ends.
  StateSaverDuringRun();
  return ProgramInterruption();
}

void Pause(void*) {
  const uint64_t until = HostTickCount() + kPauseMs;
  while (HostTickCount() < until) {
    Repaint();
    // A key, a tap or a close request ends the pause; the runner's look
    // right after it answers them.
    const Look look = Survey();
    if (look.asked || look.ending) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Show(void*, const std::u16string&) { Repaint(); }

}  // namespace

RunnerInterruption ProgramInterruption() {
  Repaint();
  const Look survey = Survey();
  if (survey.ending) return RunnerInterruption::kStop;
  if (!survey.asked) return RunnerInterruption::kNone;
  const Look look = Scan(Pass::kTake);
  if (look.ending) return RunnerInterruption::kStop;  // came between the two looks
  return look.asked ? RunnerInterruption::kAsk : RunnerInterruption::kNone;
}

void InstallProgramHooks() {
  RunnerInstall();
  RunnerHooks hooks;
  hooks.prompt = InputDialogPrompt;
  hooks.interruption = Interruption;
  hooks.pause = Pause;
  hooks.show = Show;
  RunnerSetHooks(hooks);
}
