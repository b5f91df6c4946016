// The calculator on the desktop, measured beside a minimal Qt window in the
// same run: start-up to the first painted window, a key press to the
// repainted display, and peak memory; and its start-up beside the minimal
// window drawing one line of text. Each runs in a process of its own (this
// program started again with "app", "minimal" or "text"), so peak memory is
// its own; all use the offscreen platform unless QT_QPA_PLATFORM says
// otherwise. The application runs in a temporary home: nothing of the
// user's is read or changed.
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_shell.h"
#include "app/state_saver.h"
#include "engine/calc_state.h"
#include "engine/history.h"
#include "engine/notifier.h"
#include "host/message_loop.h"
#include "host/sys/folders.h"
#include "host/sys/settings_store.h"
#include "platform/alerts.h"
#include "platform/sound.h"
#include "ui/keypad/keypad.h"
#include "ui/panes/calc_pane.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/program_list/program_files.h"
#include "ui/widgets/geometry.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kKeyPresses = 2000;
constexpr int kSaves = 20;
// A counted loop for the calculator to run: every pass writes a register and
// the stack, so the engine posts its change notices all the way, and it runs
// long enough for the state to be written while it runs.
constexpr int kLoopPasses = 30000000;
std::string CountProgram() {
  return "program Count\nstack 16\nlabel  A  [key g 7]\n=" + std::to_string(kLoopPasses) +
         "\nsto  0\nloop\n  =1\n  +\n  decr 0 exit\nend loop\n";
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
long PeakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// ---- The minimal Qt window ----

// With withText, it draws one line in the desktop's font: the least a window
// showing text pays, font set-up included.
class Counter : public QWidget {
 public:
  explicit Counter(bool withText) : withText_(withText) {}
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    if (withText_) QPainter(this).drawText(8, 20, QStringLiteral("0."));
  }
  void keyPressEvent(QKeyEvent*) override { update(); }

 private:
  bool withText_;
};

int RunMinimal(Clock::time_point t0, bool withText) {
  int argc = 1;
  char name[] = "bench_app";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  Counter w(withText);
  w.resize(480, 542);
  w.show();
  while (w.paints == 0) QCoreApplication::processEvents();
  const double startup = Ms(Clock::now() - t0);
  const auto k0 = Clock::now();
  for (int i = 0; i < kKeyPresses; ++i) {
    const int before = w.paints;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2");
    QCoreApplication::sendEvent(&w, &press);
    while (w.paints == before) QCoreApplication::processEvents();
  }
  const double perKey = Ms(Clock::now() - k0) * 1000.0 / kKeyPresses;
  std::printf("%.3f %.3f %ld\n", startup, perKey, PeakKiB());
  return 0;
}

// ---- The calculator ----

int Silent(void*, const AlertMessage&) { return kAlertOk; }

// home: a new empty folder the measuring process made, so that making it is
// not timed as the calculator's start. undo: whether undo levels are kept.
int RunApp(Clock::time_point t0, const std::string& home, bool undo = true) {
  HistorySetEnabled(undo);
  host::SettingsSetRootForTesting(home + "/config");
  host::FoldersForTesting folders{home, home + "/no-mounts", {}};
  host::FoldersSetForTesting(&folders);
  HostStart();
  AppInstallHooks();
  AlertSetPresenter(Silent, nullptr);
  SoundSetPlayer(nullptr, nullptr);
  if (AppStart() != ERR_NONE) return 1;
  HostPumpMessages();
  const double startup = Ms(Clock::now() - t0);

  auto* pane = static_cast<Pane*>(CurrentForm());
  auto* keypad = static_cast<Keypad*>(calcPaneKeypad(pane));
  Widget* display = calcPaneDisplay(pane);
  Key* digit = nullptr;
  Key* enter = nullptr;
  for (uint32_t i = 0; i < keypadKeyCount(keypad); ++i) {
    if (keypadKey(keypad, i)->ops[0] == 2) digit = keypadKey(keypad, i);
    if (keypadKey(keypad, i)->ops[0] == 21) enter = keypadKey(keypad, i);
  }
  if (!digit || !enter || !display) return 1;
  const auto k0 = Clock::now();
  for (int i = 0; i < kKeyPresses; ++i) {
    // Keep the entry line short: every eighth key is ENTER, which finishes
    // the number (an undo level, where they are kept).
    Key* key = i % 8 == 7 ? enter : digit;
    const int32_t x = LogicalToDevice((key->bounds.left + key->bounds.right) / 2);
    const int32_t y = LogicalToDevice((key->bounds.top + key->bounds.bottom) / 2);
    HostPostMessage(keypad->window, kMsgPenDown, 0, HostPackPoint(x, y));
    HostPostMessage(keypad->window, kMsgPenUp, 0, HostPackPoint(x, y));
    HostPumpMessages();  // returns once the display is repainted
  }
  const double perKey = Ms(Clock::now() - k0) * 1000.0 / kKeyPresses;

  // The state written as its timer writes it after a change.
  Clock::duration saving{};
  for (int i = 0; i < kSaves; ++i) {
    CalcPush(i);
    const auto s0 = Clock::now();
    HostSendMessage(AppMainWindow(), kMsgTimer, kStateSaveTimer, 0);
    saving += Clock::now() - s0;
  }
  const double perSave = Ms(saving) / kSaves;

  // A program's run from its key (g 7), the state written while it runs.
  const std::string text = home + "/count.nbr";
  if (FILE* f = std::fopen(text.c_str(), "w")) {
    std::fputs(CountProgram().c_str(), f);
    std::fclose(f);
  }
  int32_t row = -1;
  std::string message;
  if (!ImportProgramText(text, nullptr, &row, &message)) return 1;
  CalcSetFunctionSet(0, u"nbrQCount");
  HostPumpMessages();
  Key* g = nullptr;
  Key* seven = nullptr;
  for (uint32_t i = 0; i < keypadKeyCount(keypad); ++i) {
    Key* k = keypadKey(keypad, i);
    if (k->ops[0] == 92) g = k;
    if (k->ops[2] == kUserKeyBase) seven = k;
  }
  if (!g || !seven) return 1;
  const auto tap = [keypad](Key* key) {
    const int32_t kx = LogicalToDevice((key->bounds.left + key->bounds.right) / 2);
    const int32_t ky = LogicalToDevice((key->bounds.top + key->bounds.bottom) / 2);
    HostPostMessage(keypad->window, kMsgPenDown, 0, HostPackPoint(kx, ky));
    HostPostMessage(keypad->window, kMsgPenUp, 0, HostPackPoint(kx, ky));
    HostPumpMessages();
  };
  tap(g);
  const auto r0 = Clock::now();
  tap(seven);  // returns once the run has ended
  const double run = Ms(Clock::now() - r0);
  if (CalcGetRegister(0) != 0) return 1;

  std::printf("%.3f %.3f %ld %.3f %.3f\n", startup, perKey, PeakKiB(), perSave, run);
  std::fflush(stdout);
  NotifyDispatch(8, kCmdQuit);
  HostPumpMessages();
  AppStop();
  std::filesystem::remove_all(home);
  return 0;
}

struct Figures {
  double startupMs = 0, keyUs = 0;
  long peakKiB = 0;
  double saveMs = 0, runMs = 0;  // the calculator only
  bool ok = false;
};

Figures Measure(const char* self, const char* mode) {
  Figures f;
  std::string command = std::string("'") + self + "' " + mode;
  const bool app = std::string(mode).rfind("app", 0) == 0;
  std::string home;
  if (app) {
    home = (std::filesystem::temp_directory_path() / "numbrel-bench-XXXXXX").string();
    if (!::mkdtemp(home.data())) return f;
    command.append(" '").append(home).append("'");
  }
  FILE* out = popen(command.c_str(), "r");
  if (!out) return f;
  const int want = app ? 5 : 3;
  f.ok = std::fscanf(out, "%lf %lf %ld %lf %lf", &f.startupMs, &f.keyUs, &f.peakKiB, &f.saveMs, &f.runMs) == want;
  f.ok = pclose(out) == 0 && f.ok;
  if (app) std::filesystem::remove_all(home);  // also when the run failed
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const auto t0 = Clock::now();
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (argc > 1 && std::string(argv[1]) == "minimal") return RunMinimal(t0, false);
  if (argc > 1 && std::string(argv[1]) == "text") return RunMinimal(t0, true);
  if (argc > 2 && std::string(argv[1]) == "app") return RunApp(t0, argv[2]);
  if (argc > 2 && std::string(argv[1]) == "app-no-undo") return RunApp(t0, argv[2], false);

  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  // Five turns each, taken in alternation so both sides see the same
  // machine; the best of each, since a slower turn measures the neighbours.
  constexpr int kTurns = 5;
  Figures app, minimal, text;
  double keyNoUndoUs = 0;  // the same key presses with no undo levels kept
  for (int turn = 0; turn < kTurns; ++turn) {
    const Figures a = Measure(self, "app");
    const Figures u = Measure(self, "app-no-undo");
    if (!u.ok) {
      std::fprintf(stderr, "bench_app: a measuring run failed\n");
      return 1;
    }
    keyNoUndoUs = turn == 0 ? u.keyUs : std::min(keyNoUndoUs, u.keyUs);
    const Figures m = Measure(self, "minimal");
    const Figures t = Measure(self, "text");
    if (!a.ok || !m.ok || !t.ok) {
      std::fprintf(stderr, "bench_app: a measuring run failed\n");
      return 1;
    }
    if (turn == 0) {
      app = a;
      minimal = m;
      text = t;
      continue;
    }
    app.startupMs = std::min(app.startupMs, a.startupMs);
    app.keyUs = std::min(app.keyUs, a.keyUs);
    app.peakKiB = std::max(app.peakKiB, a.peakKiB);
    app.saveMs = std::min(app.saveMs, a.saveMs);
    app.runMs = std::min(app.runMs, a.runMs);
    minimal.startupMs = std::min(minimal.startupMs, m.startupMs);
    minimal.keyUs = std::min(minimal.keyUs, m.keyUs);
    minimal.peakKiB = std::max(minimal.peakKiB, m.peakKiB);
    text.startupMs = std::min(text.startupMs, t.startupMs);
  }
  std::printf("app startup to first painted calculator: %.1f ms (best of %d)\n", app.startupMs, kTurns);
  std::printf("minimal Qt window startup to first paint: %.1f ms (best of %d)\n", minimal.startupMs, kTurns);
  std::printf("app_startup_vs_minimal_window: %.2f x\n", app.startupMs / minimal.startupMs);
  std::printf("minimal Qt window with a line of text, startup to first paint: %.1f ms (best of %d)\n",
              text.startupMs, kTurns);
  std::printf("app_startup_vs_text_window: %.2f x\n", app.startupMs / text.startupMs);
  std::printf("app key press to repainted display: %.1f us (best of %d)\n", app.keyUs, kTurns);
  std::printf("minimal Qt window key press to repaint: %.1f us (best of %d)\n", minimal.keyUs, kTurns);
  std::printf("app key press to repainted display without undo: %.1f us (best of %d)\n", keyNoUndoUs, kTurns);
  std::printf("app_key_press_undo_cost: %.3f x\n", app.keyUs / keyNoUndoUs);
  std::printf("app state written after a change: %.2f ms (mean of %d, best of %d)\n", app.saveMs, kSaves, kTurns);
  std::printf("app program run, %d passes of a counted loop: %.1f ms (best of %d)\n", kLoopPasses, app.runMs,
              kTurns);
  std::printf("app peak memory: %.1f MiB\n", app.peakKiB / 1024.0);
  std::printf("minimal Qt window peak memory: %.1f MiB\n", minimal.peakKiB / 1024.0);
  return 0;
}
