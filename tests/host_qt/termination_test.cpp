// A termination signal becomes the main window's close request in the queue,
// so the application saves and quits as it does on Ctrl+Q.
#include <QDialog>
#include <QMenu>
#include <QTimer>

#include <csignal>

#include "host/message_loop.h"
#include "host/termination.h"
#include "tests/support/gui_test.h"

namespace {

int g_closes = 0;
uintptr_t CountCloses(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type == kMsgClose) {
    ++g_closes;
    return 0;  // kept open: the test destroys it
  }
  return HostDefaultProc(window, type, word, lparam);
}

class TerminationTest : public GuiTest {};

TEST_F(TerminationTest, EachSignalPostsTheCloseRequest) {
  HostRegisterClass(u"TerminationTestWindow", CountCloses, 0, true);
  HostWindow w = Keep(HostCreateWindow(u"TerminationTestWindow", u"t", 0, 0, 0, 50, 50, nullptr, 0, nullptr));
  ASSERT_NE(w, nullptr);
  HostCloseOnTerminationSignal(w);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) {
    g_closes = 0;
    ASSERT_EQ(std::raise(s), 0);
    HostPumpMessages();
    EXPECT_EQ(g_closes, 1) << "signal " << s;
  }
  HostCloseOnTerminationSignal(nullptr);
}

// A Qt dialog or menu open at the signal would hold the request in its own
// loop until the user answered it: it is dismissed instead.
TEST_F(TerminationTest, TheSignalDismissesAnOpenQtDialogOrMenu) {
  HostRegisterClass(u"TerminationTestWindow2", CountCloses, 0, true);
  HostWindow w = Keep(HostCreateWindow(u"TerminationTestWindow2", u"t", 0, 0, 0, 50, 50, nullptr, 0, nullptr));
  ASSERT_NE(w, nullptr);
  HostCloseOnTerminationSignal(w);
  g_closes = 0;

  QDialog dialog;
  QTimer::singleShot(0, &dialog, [] { std::raise(SIGTERM); });
  QTimer watchdog;  // fails the test rather than hanging it
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, &dialog, [&dialog] { dialog.done(42); });
  watchdog.start(5000);
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);

  QMenu menu;
  menu.addAction(QStringLiteral("Item"));
  QTimer::singleShot(0, &menu, [] { std::raise(SIGTERM); });
  QObject::connect(&watchdog, &QTimer::timeout, &menu, &QMenu::close);
  watchdog.start(5000);
  EXPECT_EQ(menu.exec(QPoint(10, 10)), nullptr);
  EXPECT_TRUE(watchdog.isActive()) << "the menu stayed open until the watchdog closed it";

  HostPumpMessages();
  EXPECT_EQ(g_closes, 2);
  HostCloseOnTerminationSignal(nullptr);
}

}  // namespace
