// Nested modal loops and the windows under them. A pop-up list, a dialog or
// the preferences run a loop of their own from inside a handler of the form
// they are drawn over; a message dispatched there that closed or replaced
// that form would free what the loop and its caller still use. Every such
// loop holds a ModalLoop while it runs and passes each message it takes
// through screen() before anything else:
// - a close request for a window outside it ends every kind of loop (the list
//   is dismissed, the dialog cancelled) and is put back in the queue, so it is
//   carried out once the loop and its caller have returned;
// - a pop-up list also ends for a command, a form switch or a shortcut key
//   meant for another window (as it ends for a tap outside), which is put back
//   the same way;
// - a dialog or modal form keeps commands and form switches meant for other
//   windows until it has closed, then puts them back in their order; the
//   commands the shell answers at once (ModalLoopSetAnsweredAtOnce) go through.
#pragma once

#include <cstdint>
#include <vector>

#include "host/message_loop.h"

class ModalLoop {
 public:
  enum class Kind { kPopup, kDialog };
  enum class Verdict {
    kDeliver,  // process it as usual
    kEnd,      // end the loop; the message waits for the loop outside
    kHeld,     // taken away until the loop ends
  };

  ModalLoop(HostWindow window, Kind kind);
  ~ModalLoop();
  ModalLoop(const ModalLoop&) = delete;
  ModalLoop& operator=(const ModalLoop&) = delete;

  Verdict screen(const HostMessage& message);
  HostWindow window() const { return window_; }

 private:
  HostWindow window_;
  Kind kind_;
  std::vector<HostMessage> held_;
};

// The innermost loop's window (a list, a dialog's frame, the preferences), or
// null when none runs.
HostWindow ModalLoopWindow();
// Brings the innermost loop's window to the front with the keyboard focus, as
// a second request for a list, About or the preferences does instead of
// opening another. False when no loop runs.
bool ModalLoopRaise();
// Commands a dialog lets through to the shell, which answers them without
// touching the form under it (About and the preferences raise the one open,
// Quit asks the main window to close). Null: none.
void ModalLoopSetAnsweredAtOnce(bool (*answeredAtOnce)(uint32_t command));

// Whether window is ancestor or lies inside it.
bool ModalLoopInside(HostWindow window, HostWindow ancestor);
