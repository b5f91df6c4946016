// What a nested modal loop does with the messages it takes: those for its own
// windows go through; a close request, a command or a form switch meant for
// the windows under it ends a pop-up and is queued again for the loop
// outside, and waits in a dialog until the dialog's loop ends.
#include <iterator>
#include <vector>

#include "host/message_loop.h"
#include "host/window.h"
#include "tests/support/gui_test.h"
#include "ui/widgets/modal_loop.h"
#include "ui/widgets/widget_events.h"

namespace {

uintptr_t Quiet(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
  return HostDefaultProc(w, type, word, lparam);
}

class ModalLoopTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    static const bool registered = HostRegisterClass(u"ModalLoopWindow", Quiet, 0, true) == kHostErrorNone;
    ASSERT_TRUE(registered);
    main_ = Keep(HostCreateWindow(u"ModalLoopWindow", u"Main", kStyleVisible, 0, 0, 240, 320, nullptr, 0, nullptr));
    form_ = HostCreateWindow(u"ModalLoopWindow", u"", kStyleChild | kStyleVisible, 0, 0, 240, 320, main_, 1, nullptr);
    list_ = HostCreateWindow(u"ModalLoopWindow", u"", kStyleChild | kStyleVisible, 10, 10, 80, 80, form_, 2, nullptr);
    row_ = HostCreateWindow(u"ModalLoopWindow", u"", kStyleChild | kStyleVisible, 0, 0, 80, 10, list_, 3, nullptr);
    HostSetAccelerators(main_, kAppAccelerators, std::size(kAppAccelerators));
    DrainQueue();
  }
  void TearDown() override {
    HostSetAccelerators(nullptr, nullptr, 0);
    ModalLoopSetAnsweredAtOnce(nullptr);
    GuiTest::TearDown();
  }
  // What waits in the queue, in order (paint requests left out).
  static std::vector<uint32_t> Queued() {
    std::vector<uint32_t> types;
    HostMessage m;
    while (HostPeekMessage(&m, true) && m.type != kMsgPaint) types.push_back(m.type);
    return types;
  }
  HostWindow main_ = nullptr, form_ = nullptr, list_ = nullptr, row_ = nullptr;
};

TEST_F(ModalLoopTest, EachKindKeepsItsOwnMessagesAndMakesWayOrWaitsForTheRest) {
  using V = ModalLoop::Verdict;
  struct Case {
    const char* what;
    HostMessage message;
    V popup, dialog;
    bool queuedAgain;  // by a pop-up that ends for it
  };
  const HostMessage ctrlQ{nullptr, kMsgKeyDown, 'Q', kModControl, kModControl, 0x11, 0};
  HostMessage ctrlQInList = ctrlQ;
  ctrlQInList.window = row_;
  const Case cases[] = {
      {"a command for the list's own row", {row_, kMsgCommand, 7, 0, 0, 0, 0}, V::kDeliver, V::kDeliver, false},
      {"a close request for the list", {list_, kMsgClose, 0, 0, 0, 0, 0}, V::kDeliver, V::kDeliver, false},
      {"a tap in the form under it", {form_, kMsgPenDown, 0, 0, 0, 0, 0}, V::kDeliver, V::kDeliver, false},
      {"a paint request under it", {form_, kMsgPaint, 0, 0, 0, 0, 0}, V::kDeliver, V::kDeliver, false},
      {"a key typed in the list", {row_, kMsgKeyDown, 'A', 0, 0, 'a', 0}, V::kDeliver, V::kDeliver, false},
      {"the main window's close request", {main_, kMsgClose, 0, 0, 0, 0, 0}, V::kEnd, V::kEnd, true},
      {"a command from the bar", {main_, kMsgCommand, 130, 0, 0, 0, 0}, V::kEnd, V::kHeld, true},
      {"a form switch", {main_, kEvOpenForm, 5101, 0, 0, 0, 0}, V::kEnd, V::kHeld, true},
      {"Ctrl+Q typed in the list", ctrlQInList, V::kEnd, V::kDeliver, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      ModalLoop popup(list_, ModalLoop::Kind::kPopup);
      EXPECT_EQ(popup.screen(c.message), c.popup);
    }
    const std::vector<uint32_t> after = Queued();
    EXPECT_EQ(after, c.queuedAgain ? std::vector<uint32_t>{c.message.type} : std::vector<uint32_t>{});
    {
      ModalLoop dialog(list_, ModalLoop::Kind::kDialog);
      EXPECT_EQ(dialog.screen(c.message), c.dialog);
      // Queued again at once when it ends the dialog, not while held.
      EXPECT_EQ(Queued().size(), c.dialog == V::kEnd ? 1u : 0u);
    }
    // What a dialog held is queued again when its loop ends.
    EXPECT_EQ(Queued().size(), c.dialog == V::kHeld ? 1u : 0u);
  }
}

TEST_F(ModalLoopTest, ADialogLetsTheShellsOwnCommandsThroughAndRequeuesTheRestInTheirOrderAheadOfLaterOnes) {
  ModalLoopSetAnsweredAtOnce([](uint32_t command) { return command == 10003; });
  {
    ModalLoop dialog(list_, ModalLoop::Kind::kDialog);
    EXPECT_EQ(dialog.screen({main_, kMsgCommand, 10003, 0, 0, 0, 0}), ModalLoop::Verdict::kDeliver);
    EXPECT_EQ(dialog.screen({main_, kMsgCommand, 130, 0, 0, 0, 0}), ModalLoop::Verdict::kHeld);
    EXPECT_EQ(dialog.screen({main_, kEvOpenForm, 5101, 0, 0, 0, 0}), ModalLoop::Verdict::kHeld);
    HostPostMessage(form_, kMsgUser, 0, 0);  // came while the dialog ran
  }
  HostMessage m;
  std::vector<std::pair<uint32_t, uint32_t>> order;
  while (HostPeekMessage(&m, true) && m.type != kMsgPaint) order.emplace_back(m.type, m.word);
  EXPECT_EQ(order, (std::vector<std::pair<uint32_t, uint32_t>>{{kMsgCommand, 130}, {kEvOpenForm, 5101}, {kMsgUser, 0}}));
}

TEST_F(ModalLoopTest, TheInnermostLoopIsTheOneRaisedAndTakesTheKeys) {
  EXPECT_EQ(ModalLoopWindow(), nullptr);
  EXPECT_FALSE(ModalLoopRaise());
  HostSetFocus(form_);
  {
    ModalLoop outer(form_, ModalLoop::Kind::kDialog);
    {
      ModalLoop inner(list_, ModalLoop::Kind::kPopup);
      EXPECT_EQ(ModalLoopWindow(), list_);
      EXPECT_TRUE(ModalLoopRaise());
      EXPECT_EQ(HostFocus(), list_);
      // Focus already inside the list stays where it is.
      HostSetFocus(row_);
      EXPECT_TRUE(ModalLoopRaise());
      EXPECT_EQ(HostFocus(), row_);
    }
    EXPECT_EQ(ModalLoopWindow(), form_);
    // A loop whose window has gone no longer counts.
    ModalLoop gone(row_, ModalLoop::Kind::kPopup);
    HostDestroyWindow(row_);
    EXPECT_EQ(ModalLoopWindow(), form_);
  }
  EXPECT_EQ(ModalLoopWindow(), nullptr);
}

}  // namespace
