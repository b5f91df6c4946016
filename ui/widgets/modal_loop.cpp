#include "ui/widgets/modal_loop.h"

#include <algorithm>

#include "ui/widgets/widget_events.h"

namespace {

struct Module {
  std::vector<ModalLoop*> running;  // innermost last
  bool (*answeredAtOnce)(uint32_t command) = nullptr;
};

Module& M() {
  static Module m;
  return m;
}

}  // namespace

ModalLoop::ModalLoop(HostWindow window, Kind kind) : window_(window), kind_(kind) { M().running.push_back(this); }

ModalLoop::~ModalLoop() {
  auto& running = M().running;
  running.erase(std::remove(running.begin(), running.end(), this), running.end());
  // Back in front of what came since, in the order they came.
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) HostRequeueMessage(*it);
}

ModalLoop::Verdict ModalLoop::screen(const HostMessage& m) {
  // A shortcut is the application's, wherever the key was typed: a list
  // makes way for it as for a command chosen from the bar.
  if (kind_ == Kind::kPopup && m.type == kMsgKeyDown && HostIsAccelerator(m)) {
    HostRequeueMessage(m);
    return Verdict::kEnd;
  }
  if (ModalLoopInside(m.window, window_)) return Verdict::kDeliver;
  switch (m.type) {
    case kMsgClose:
      HostRequeueMessage(m);
      return Verdict::kEnd;
    case kMsgCommand:
      if (kind_ == Kind::kPopup) {
        HostRequeueMessage(m);
        return Verdict::kEnd;
      }
      if (M().answeredAtOnce && M().answeredAtOnce(m.word & 0xFFFF)) return Verdict::kDeliver;
      held_.push_back(m);
      return Verdict::kHeld;
    case kEvOpenForm:
      if (kind_ == Kind::kPopup) {
        HostRequeueMessage(m);
        return Verdict::kEnd;
      }
      held_.push_back(m);
      return Verdict::kHeld;
    default:
      return Verdict::kDeliver;
  }
}

HostWindow ModalLoopWindow() {
  const auto& running = M().running;
  for (auto it = running.rbegin(); it != running.rend(); ++it)
    if (HostIsWindow((*it)->window())) return (*it)->window();
  return nullptr;
}

bool ModalLoopRaise() {
  const HostWindow window = ModalLoopWindow();
  if (!window) return false;
  HostBringToFront(window);
  // A top-level window gets its own focus back as it is activated; a list or
  // form inside the main window takes the keys from the form under it.
  if ((HostStyle(window) & kStyleChild) && !ModalLoopInside(HostFocus(), window)) HostSetFocus(window);
  return true;
}

void ModalLoopSetAnsweredAtOnce(bool (*answeredAtOnce)(uint32_t command)) { M().answeredAtOnce = answeredAtOnce; }

bool ModalLoopInside(HostWindow window, HostWindow ancestor) {
  for (; window; window = HostParent(window))
    if (window == ancestor) return true;
  return false;
}
