// Single instance over a lock and a QLocalServer. Other processes' windows are
// not visible to HostFindWindow on the desktop, so the running copy holds a
// lock on a file of the user's runtime folder for as long as it runs and
// listens on a socket beside it. The lock decides which copy runs (two
// starts at the same moment cannot both take it, and the kernel lets go of
// it when a copy crashes); the socket only carries the request. The peer
// writes the request and leaves: the running copy may be busy in a modal
// loop, and the second start has nothing to wait for.
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "host/qt/host_internal.h"
#include "host/single_instance.h"
#include "host/sys/clock.h"
#include "host/sys/runtime_folder.h"

namespace hostqt {
namespace {

constexpr char kRequest[] = "numbrel-pro: to the front\n";
constexpr qsizetype kRequestSize = sizeof kRequest - 1;
constexpr int kTimeoutMs = 1000;
// How long a second start waits for a copy that holds the lock to answer:
// the running copy listens as soon as it has the lock, and one that is
// quitting lets go of it within moments.
constexpr uint64_t kWaitForAnswerMs = 5000;
constexpr auto kRetry = std::chrono::milliseconds(20);

struct Listener {
  QLocalServer* server = nullptr;
  int lock = -1;  // the running copy's claim
  std::u16string className, caption;
};

Listener& L() {
  static Listener listener;
  return listener;
}

// Both files live in the user's runtime folder, which no one else may write
// in, so no other user can put a socket or a lock of their own there.
QString FilePath(const char* suffix) {
  const std::string folder = host::UserRuntimeFolder("numbrel-pro");
  if (folder.empty()) return {};
  return QDir(QString::fromStdString(folder)).filePath(QStringLiteral("numbrel-pro-%1.%2").arg(::getuid()).arg(QLatin1String(suffix)));
}

QString SocketPath() { return FilePath("socket"); }

enum class Claim { kTaken, kHeldByAnother, kImpossible };

// The claim stays with this process until HostSingleInstanceStop (or its
// end). The descriptor is not inherited: a browser started for the help page
// must not keep the claim after the calculator has quit.
Claim TakeLock() {
  Listener& l = L();
  if (l.lock >= 0) return Claim::kTaken;
  const QString path = FilePath("lock");
  if (path.isEmpty()) return Claim::kImpossible;
  const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Claim::kImpossible;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? Claim::kHeldByAnother : Claim::kImpossible;
  }
  l.lock = fd;
  return Claim::kTaken;
}

void ReleaseLock() {
  Listener& l = L();
  // The file stays: removing it would let a start that opened it a moment
  // earlier lock a name nobody else finds any more.
  if (l.lock >= 0) ::close(l.lock);
  l.lock = -1;
}

bool SendRequest(const QString& path) {
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(kTimeoutMs)) return false;
  socket.write(kRequest, kRequestSize);
  const bool sent = socket.bytesToWrite() == 0 || socket.waitForBytesWritten(kTimeoutMs);
  socket.disconnectFromServer();
  return sent;
}

void Raise(WindowRecord* r) {
  QWidget* outer = OuterWidget(r);
  if (!outer) return;
  outer->setWindowState(outer->windowState() & ~Qt::WindowMinimized);
  // The offscreen platform (tests) has no stacking order.
  if (QGuiApplication::platformName() != QStringLiteral("offscreen")) outer->raise();
  outer->activateWindow();
}

// The window, then the visible windows it owns (a modal dialog last, so it
// keeps the focus).
void BringForward(HostWindow window) {
  WindowRecord* r = Find(window);
  if (!r || !r->widget) return;
  Raise(r);
  for (WindowRecord* owned : AllWindows())
    if (owned->parent == window && !(owned->style & kStyleChild) && (owned->style & kStyleVisible))
      BringForward(owned->handle);
}

void Forget(QLocalSocket* peer) {
  peer->abort();
  // Not deleted inside its own signal.
  QTimer::singleShot(0, peer, [peer] { delete peer; });
}

// Reads what the peer sent: exactly the request brings the window forward;
// anything else ends the connection. A window still being built (the
// request came during the start) shows at the front by itself.
void Serve(QLocalSocket* peer) {
  QObject::connect(peer, &QLocalSocket::disconnected, peer, [peer] { Forget(peer); });
  QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] {
    const QByteArray got = peer->peek(kRequestSize + 1);
    const QByteArray request = QByteArray::fromRawData(kRequest, kRequestSize);
    if (got.size() < kRequestSize && request.startsWith(got)) return;  // more to come
    if (got == request) {
      const Listener& l = L();
      if (HostWindow w = HostFindWindow(l.className.c_str(), l.caption.c_str()); w && HostIsVisible(w))
        BringForward(w);
    }
    Forget(peer);
  });
}

}  // namespace
}  // namespace hostqt

using namespace hostqt;

bool HostSingleInstanceActivateExisting(const char16_t* className, const char16_t* caption) {
  HostStart();
  if (HostWindow w = HostFindWindow(className, caption)) {
    BringForward(w);
    return true;
  }
  const QString socket = SocketPath();
  const uint64_t until = HostTickCount() + kWaitForAnswerMs;
  for (;;) {
    switch (TakeLock()) {
      case Claim::kTaken:
        return false;  // no copy runs: this one starts
      case Claim::kImpossible:
        std::fputs("numbrel: no private runtime folder to mark the running copy in; a second start will not "
                   "find this one\n", stderr);
        return false;
      case Claim::kHeldByAnother:
        break;
    }
    if (SendRequest(socket)) return true;
    if (HostTickCount() >= until) {
      std::fputs("numbrel: Numbrel Pro is already running but does not answer; not starting a second copy\n",
                 stderr);
      return true;
    }
    std::this_thread::sleep_for(kRetry);
  }
}

bool HostSingleInstanceListen(const char16_t* className, const char16_t* caption) {
  HostStart();
  Listener& l = L();
  l.className = className ? className : u"";
  l.caption = caption ? caption : u"";
  if (l.server) return true;
  // Another copy holds the claim.
  if (TakeLock() != Claim::kTaken) return false;
  const QString path = SocketPath();
  {
    // A copy that answers without a claim of its own (an earlier version)
    // keeps its socket.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kTimeoutMs)) {
      probe.abort();
      ReleaseLock();
      return false;
    }
  }
  // Left by a copy that crashed: with the claim held nobody else listens.
  QLocalServer::removeServer(path);
  auto* server = new QLocalServer;
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(path)) {
    delete server;
    return false;
  }
  QObject::connect(server, &QLocalServer::newConnection, server, [server] {
    while (QLocalSocket* peer = server->nextPendingConnection()) Serve(peer);
  });
  l.server = server;
  return true;
}

void HostSingleInstanceStopListening() {
  Listener& l = L();
  if (!l.server) return;
  l.server->close();  // removes the socket file
  delete l.server;
  l.server = nullptr;
}

void HostSingleInstanceStop() {
  HostSingleInstanceStopListening();
  ReleaseLock();
}

std::string HostSingleInstanceSocketPath() { return SocketPath().toStdString(); }
