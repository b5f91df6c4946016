// A termination signal becomes the main window's close request in the queue,
// so the application saves and quits as it does on Ctrl+Q.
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

}  // namespace
