// Termination signals reach the queue through a self-pipe: the handler only
// writes a byte (the one thing a signal handler may safely do), and a socket
// notifier in the event loop turns it into the close request.
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <memory>

#include "host/qt/host_internal.h"
#include "host/termination.h"

namespace {

int g_pipe[2] = {-1, -1};
HostWindow g_target = nullptr;
bool g_signalled = false;
std::unique_ptr<QSocketNotifier> g_notifier;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

void Drain() {
  char bytes[16];
  while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
  }
  g_signalled = true;
  // With the window gone (the application is already quitting) the quit
  // message ends whatever loop still runs.
  if (g_target && HostIsWindow(g_target))
    HostPostMessage(g_target, kMsgClose, 0, 0);
  else
    HostPostQuit(0);
  // An open Qt menu or dialog (a file dialog, a message box) runs a loop of
  // its own, and the request would wait until the user answered it, past the
  // session's patience. Dismissed, each returns as cancelled, and the queue
  // gets to the request. The count guards against one that will not close.
  for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i) QApplication::activePopupWidget()->close();
  for (int i = 0; i < 16 && QApplication::activeModalWidget(); ++i) QApplication::activeModalWidget()->close();
}

}  // namespace

bool HostTerminationSignalled() { return g_signalled; }

void HostCloseOnTerminationSignal(HostWindow window) {
  HostStart();
  g_target = window;
  g_signalled = false;
  if (!window) {
    for (int s : kSignals) std::signal(s, SIG_DFL);
    return;
  }
  if (g_pipe[0] < 0) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
    g_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    QObject::connect(g_notifier.get(), &QSocketNotifier::activated, [] { Drain(); });
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) sigaction(s, &action, nullptr);
}
