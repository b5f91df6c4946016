// Single instance: a second start (a separate process) brings the running
// window forward; a socket left by a crashed copy is replaced; only the
// request word is served; a live copy's socket is never taken over. Each test
// has its own runtime folder, so tests running side by side do not meet.
#include <QApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QWidget>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/single_instance.h"
#include "host/window.h"
#include "tests/support/gui_test.h"
#include "tests/support/temp_folder.h"

namespace {

uintptr_t Plain(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
  return HostDefaultProc(w, type, word, lparam);
}

QWidget* TopLevel(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) return w;
  return nullptr;
}

class SingleInstanceTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    ASSERT_FALSE(runtime_.path().empty());
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) oldRuntime_ = old;
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
    static bool registered = false;
    if (!registered) {
      ASSERT_EQ(HostRegisterClass(u"TestNativePane", Plain, 0, true), kHostErrorNone);
      registered = true;
    }
    main_ = Keep(HostCreateWindow(u"TestNativePane", u"Numbrel Pro", kStyleVisible, 0, 0, 100, 100, nullptr, 0,
                                  nullptr));
    other_ = Keep(HostCreateWindow(u"TestNativePane", u"Other", kStyleVisible, 0, 0, 100, 100, nullptr, 0,
                                   nullptr));
    ASSERT_TRUE(main_ && other_);
    ASSERT_TRUE(PumpUntilActive(u"Other"));
  }
  void TearDown() override {
    HostSingleInstanceStop();
    GuiTest::TearDown();
    if (oldRuntime_.empty()) ::unsetenv("XDG_RUNTIME_DIR");
    else ::setenv("XDG_RUNTIME_DIR", oldRuntime_.c_str(), 1);
  }

  // A second start in its own process: its exit code (and what it said).
  static int SecondStart(QString* said = nullptr) {
    QProcess peer;
    peer.start(QStringLiteral(NUMBREL_SINGLE_INSTANCE_PEER), {});
    if (!peer.waitForFinished(20000)) return -1;
    if (said) *said = QString::fromLocal8Bit(peer.readAllStandardError());
    return peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
  }
  // Lets the running copy serve requests until the window with that caption
  // is the active one, for at most limitMs.
  static bool PumpUntilActive(const char16_t* caption, int limitMs = 1000) {
    const QString title = QString::fromUtf16(caption);
    QElapsedTimer clock;
    clock.start();
    do {
      HostPumpMessages();
      if (QApplication::activeWindow() && QApplication::activeWindow() == TopLevel(title)) return true;
    } while (clock.elapsed() < limitMs);
    return false;
  }
  static bool Listen() { return HostSingleInstanceListen(u"TestNativePane", u"Numbrel Pro"); }

  TempFolder runtime_;
  std::string oldRuntime_;
  HostWindow main_ = nullptr;
  HostWindow other_ = nullptr;
};

TEST_F(SingleInstanceTest, ASecondStartBringsTheRunningWindowForward) {
  ASSERT_TRUE(Listen());
  // Only the user may reach the socket.
  struct stat st {};
  ASSERT_EQ(::stat(HostSingleInstanceSocketPath().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 077, 0u);
  EXPECT_EQ(HostSingleInstanceSocketPath().rfind(runtime_.path() + "/", 0), 0u);

  EXPECT_EQ(SecondStart(), 0);
  EXPECT_TRUE(PumpUntilActive(u"Numbrel Pro"));

  // With a window it owns open, that one ends in front.
  HostWindow popup = Keep(HostCreateWindow(u"TestNativePane", u"Owned", kStyleVisible, 10, 10, 50, 50, main_, 0,
                                           nullptr));
  ASSERT_NE(popup, nullptr);
  HostShowWindow(other_, true);
  ASSERT_TRUE(PumpUntilActive(u"Other"));
  EXPECT_EQ(SecondStart(), 0);
  EXPECT_TRUE(PumpUntilActive(u"Owned"));
}

TEST_F(SingleInstanceTest, WithNoCopyRunningOrAStaleSocketTheStartGoesOn) {
  EXPECT_EQ(SecondStart(), 1);

  // A copy that crashed left its socket file behind: nobody answers it.
  const std::string path = HostSingleInstanceSocketPath();
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);

  EXPECT_EQ(SecondStart(), 1);
  ASSERT_TRUE(Listen());
  EXPECT_EQ(SecondStart(), 0);
  EXPECT_TRUE(PumpUntilActive(u"Numbrel Pro"));

  // At exit the socket goes.
  HostSingleInstanceStop();
  EXPECT_NE(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(SecondStart(), 1);
}

TEST_F(SingleInstanceTest, OnlyTheRequestWordIsServed) {
  ASSERT_TRUE(Listen());
  for (const char* sent : {"hello\n", "numbrel-pro: to the front\nand more\n", "numbrel-pro: to the fro"}) {
    SCOPED_TRACE(sent);
    QLocalSocket peer;
    peer.connectToServer(QString::fromStdString(HostSingleInstanceSocketPath()));
    ASSERT_TRUE(peer.waitForConnected(1000));
    peer.write(sent);
    ASSERT_TRUE(peer.waitForBytesWritten(1000));
    peer.disconnectFromServer();
    EXPECT_FALSE(PumpUntilActive(u"Numbrel Pro", 300));
  }
  // The copy still serves the real request afterwards.
  EXPECT_EQ(SecondStart(), 0);
  EXPECT_TRUE(PumpUntilActive(u"Numbrel Pro"));
}

TEST_F(SingleInstanceTest, ALiveCopysSocketIsNeverTakenOver) {
  QLocalServer live;
  ASSERT_TRUE(live.listen(QString::fromStdString(HostSingleInstanceSocketPath())));
  EXPECT_FALSE(Listen());
  EXPECT_TRUE(live.isListening());
  QLocalSocket peer;
  peer.connectToServer(live.fullServerName());
  ASSERT_TRUE(peer.waitForConnected(1000));
  EXPECT_TRUE(live.waitForNewConnection(1000));
}

// The claim is the lock, not the socket. A copy that holds it but does not
// answer (it is still starting, or quitting and writing its state) is waited
// for and never joined by a second copy; the lock goes at Stop, and no
// process the copy started (a browser for the help) keeps it.
TEST_F(SingleInstanceTest, TheClaimIsHeldUntilStopAndNoChildKeepsIt) {
  ASSERT_TRUE(Listen());
  QProcess child;
  child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("60")});
  ASSERT_TRUE(child.waitForStarted(5000));
  HostSingleInstanceStopListening();
  QString said;
  EXPECT_EQ(SecondStart(&said), 0) << "a second copy started";
  EXPECT_TRUE(said.contains(QStringLiteral("does not answer"))) << said.toStdString();
  HostSingleInstanceStop();
  EXPECT_EQ(SecondStart(), 1) << "the claim outlived Stop";
  child.kill();
  child.waitForFinished(5000);
}

TEST_F(SingleInstanceTest, AWindowOfThisProcessIsBroughtForwardDirectly) {
  EXPECT_TRUE(HostSingleInstanceActivateExisting(u"TestNativePane", u"Numbrel Pro"));
  EXPECT_TRUE(PumpUntilActive(u"Numbrel Pro"));
  EXPECT_FALSE(HostSingleInstanceActivateExisting(u"TestNativePane", u"Nothing like it"));
}

}  // namespace
