// Pop-ups: a nested loop that ends on event 1060, on a tap outside (which is
// swallowed), on the quit message, or when the pop-up goes away.
#include "tests/dialogs/dialog_fixture.h"
#include "ui/dialogs/popup.h"
#include "ui/widgets/widget_events.h"

namespace {

struct Logged {
  HostWindow window;
  uint32_t type;
};

std::vector<Logged>& Log() {
  static std::vector<Logged> log;
  return log;
}

uintptr_t LogProc(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type == kMsgPenDown || type == kMsgPenUp) Log().push_back({w, type});
  return HostDefaultProc(w, type, word, lparam);
}

class PopupTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Log().clear();
    HostRegisterClass(u"TestPopupLog", LogProc, 0, true);
    form_ = Keep(HostCreateWindow(u"TestPopupLog", u"Form", kStyleVisible, 0, 0, kScreenWidth, kScreenHeight, nullptr,
                                  0, nullptr));
    // A list over the form, from (20, 40) to (120, 120), hidden until run.
    popup_ = Keep(HostCreateWindow(u"TestPopupLog", u"", kStylePopup, 20, 40, 100, 80, form_, 0, nullptr));
    HostPumpMessages();
    Log().clear();
  }
  size_t Count(HostWindow w, uint32_t type) {
    return std::count_if(Log().begin(), Log().end(), [&](const Logged& l) { return l.window == w && l.type == type; });
  }
  HostWindow form_ = nullptr;
  HostWindow popup_ = nullptr;
};

}  // namespace

TEST_F(PopupTest, ATapOutsideDismissesItAndIsNotDelivered) {
  HostPostMessage(form_, kMsgPenDown, 0, HostPackPoint(5, 5));
  EXPECT_EQ(PopupRun(popup_), kPopupDismissed);
  EXPECT_TRUE(HostIsVisible(popup_));  // shown by the run; hiding it is the caller's
  HostPumpMessages();
  EXPECT_EQ(Count(form_, kMsgPenDown), 0u);
}

TEST_F(PopupTest, TapsInsideAreDeliveredAndPopupEndGivesItsValue) {
  HostPostMessage(popup_, kMsgPenDown, 0, HostPackPoint(10, 10));
  HostPostMessage(popup_, kMsgPenUp, 0, HostPackPoint(10, 10));
  // Sent to the form but landing on the pop-up: inside, so it goes on.
  HostPostMessage(form_, kMsgPenDown, 0, HostPackPoint(30, 50));
  PopupEnd(popup_, 3);
  EXPECT_EQ(PopupRun(popup_), 3);
  EXPECT_EQ(Count(popup_, kMsgPenDown), 1u);
  EXPECT_EQ(Count(popup_, kMsgPenUp), 1u);
  EXPECT_EQ(Count(form_, kMsgPenDown), 1u);
}

TEST_F(PopupTest, EndingAnotherWindowDoesNotEndThisOne) {
  PopupEnd(form_, 7);
  PopupEnd(popup_, -5);
  EXPECT_EQ(PopupRun(popup_), -5);
}

TEST_F(PopupTest, TheQuitMessageEndsItAndIsQueuedAgain) {
  HostPostQuit(9);
  EXPECT_EQ(PopupRun(popup_), kPopupQuit);
  HostMessage m{};
  while (HostPeekMessage(&m, true) && m.type != kMsgQuit && m.type != kMsgPaint) {
  }
  EXPECT_EQ(m.type, kMsgQuit);
  EXPECT_EQ(m.word, 9u);
}

TEST_F(PopupTest, APopupClosedUnderTheLoopEndsIt) {
  HostPostMessage(popup_, kMsgClose, 0, 0);
  EXPECT_EQ(PopupRun(popup_), kPopupDismissed);
  EXPECT_FALSE(HostIsWindow(popup_));
}
