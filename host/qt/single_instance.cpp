// Single instance over QLocalServer. Other processes' windows are not visible
// to HostFindWindow on the desktop, so the running copy listens on a per-user
// socket. The peer only writes the request and leaves: the running copy may be
// busy in a modal loop, and the second start has nothing to wait for.
#include <QDir>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <unistd.h>

#include "host/qt/host_internal.h"
#include "host/single_instance.h"

namespace hostqt {
namespace {

constexpr char kRequest[] = "numbrel-pro: to the front\n";
constexpr qsizetype kRequestSize = sizeof kRequest - 1;
constexpr int kTimeoutMs = 1000;

struct Listener {
  QLocalServer* server = nullptr;
  std::u16string className, caption;
};

Listener& L() {
  static Listener listener;
  return listener;
}

QString SocketPath() {
  const QString name = QStringLiteral("numbrel-pro-%1.socket").arg(::getuid());
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  // Without a runtime folder Qt puts a bare name in the temporary folder.
  return folder.isEmpty() ? name : QDir(folder).filePath(name);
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
// anything else ends the connection.
void Serve(QLocalSocket* peer) {
  QObject::connect(peer, &QLocalSocket::disconnected, peer, [peer] { Forget(peer); });
  QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] {
    const QByteArray got = peer->peek(kRequestSize + 1);
    const QByteArray request = QByteArray::fromRawData(kRequest, kRequestSize);
    if (got.size() < kRequestSize && request.startsWith(got)) return;  // more to come
    if (got == request) {
      const Listener& l = L();
      if (HostWindow w = HostFindWindow(l.className.c_str(), l.caption.c_str())) BringForward(w);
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
  QLocalSocket socket;
  socket.connectToServer(SocketPath());
  // A socket file nobody answers was left by a copy that crashed.
  if (!socket.waitForConnected(kTimeoutMs)) return false;
  socket.write(kRequest, kRequestSize);
  const bool sent = socket.bytesToWrite() == 0 || socket.waitForBytesWritten(kTimeoutMs);
  socket.disconnectFromServer();
  return sent;
}

bool HostSingleInstanceListen(const char16_t* className, const char16_t* caption) {
  HostStart();
  Listener& l = L();
  l.className = className ? className : u"";
  l.caption = caption ? caption : u"";
  if (l.server) return true;
  const QString path = SocketPath();
  {
    // Another live copy answers; it keeps its socket.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kTimeoutMs)) {
      probe.abort();
      return false;
    }
  }
  QLocalServer::removeServer(path);  // left by a copy that crashed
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

void HostSingleInstanceStop() {
  Listener& l = L();
  if (!l.server) return;
  l.server->close();  // removes the socket file
  delete l.server;
  l.server = nullptr;
}

std::string HostSingleInstanceSocketPath() { return SocketPath().toStdString(); }
