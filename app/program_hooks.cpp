#include "app/program_hooks.h"

#include <chrono>
#include <string>
#include <thread>

#include "host/message_loop.h"
#include "host/sys/clock.h"
#include "programs/runner.h"
#include "ui/dialogs/input_dialog.h"

namespace {

constexpr uint64_t kPauseMs = 2000;

bool IsInput(uint32_t type) {
  return type == kMsgPenDown || type == kMsgKeyDown || type == kMsgChar;
}

// Serves the paint requests that wait, so the display shows what the program
// has done so far; stops at the first other message.
void Repaint() {
  HostMessage m;
  while (HostPeekMessage(&m, false) && m.type == kMsgPaint) {
    HostPeekMessage(&m, true);
    HostDispatchMessage(m);
  }
}

bool Interruption(void*, std::u16string* description) { return ProgramInterruption(description); }

void Pause(void*) {
  const uint64_t until = HostTickCount() + kPauseMs;
  while (HostTickCount() < until) {
    Repaint();
    HostMessage m;
    // A tap or key during the pause is left for the interruption test.
    if (HostPeekMessage(&m, false) && IsInput(m.type)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void Show(void*, const std::u16string&) { Repaint(); }

}  // namespace

bool ProgramInterruption(std::u16string* description) {
  HostMessage m;
  for (;;) {
    if (!HostPeekMessage(&m, false)) return false;
    if (m.type == kMsgPaint) {
      HostPeekMessage(&m, true);
      HostDispatchMessage(m);
      continue;
    }
    if (!IsInput(m.type)) {
      // Pen moves and releases, key releases: not a request to stop.
      if (m.type == kMsgPenMove || m.type == kMsgPenUp || m.type == kMsgKeyUp) {
        HostPeekMessage(&m, true);
        continue;
      }
      return false;
    }
    HostPeekMessage(&m, true);
    std::string text = "(" + std::to_string(m.type);
    if (m.type != kMsgPenDown) text += ":" + std::to_string(m.word);
    text += ")";
    description->assign(text.begin(), text.end());
    return true;
  }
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
