/*
 * Checks how the notifier delivers masks to listeners registered per channel, and how it keeps
 * what a listener did not handle. Recorder objects act as listeners: each logs its calls and
 * returns a preset answer, where 0 leaves the bits pending and nonzero settles them. A shared list
 * records the order of calls across listeners. Each test starts from a reset notifier, since
 * registrations and pending bits are global state.
 */
#include "engine/notifier.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A listener that records its calls and answers as told.
struct Recorder {
  explicit Recorder(std::string n) : name(std::move(n)) {}
  std::string name;
  int answer = 1;
  std::vector<std::pair<int, uint32_t>> calls;
  // Points at the running test's list, or is null when no test wants the order recorded.
  static std::vector<std::string>* order;

  // The listener's address doubles as its identity: it is passed at registration, handed back here
  // as self, and used again to unregister, flush or query.
  static int Callback(void* self, int channel, uint32_t mask) {
    auto* r = static_cast<Recorder*>(self);
    r->calls.emplace_back(channel, mask);
    if (order) order->push_back(r->name);
    return r->answer;
  }
};
std::vector<std::string>* Recorder::order = nullptr;

class NotifierTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A small starting capacity makes the tests with more listeners exercise growth of the array.
    NotifyReset(2);
    Recorder::order = &order_;
  }
  // The list is a member of the fixture and dies with it, so the static pointer must not outlive
  // the test.
  void TearDown() override { Recorder::order = nullptr; }
  std::vector<std::string> order_;
};

TEST_F(NotifierTest, LatestListenerIsCalledFirstAndChannelsAreSeparate) {
  Recorder a{"a"}, b{"b"}, c{"c"}, other{"other"};
  ASSERT_EQ(NotifyRegister(1, &a, Recorder::Callback), ERR_NONE);
  ASSERT_EQ(NotifyRegister(3, &other, Recorder::Callback), ERR_NONE);
  ASSERT_EQ(NotifyRegister(1, &b, Recorder::Callback), ERR_NONE);
  ASSERT_EQ(NotifyRegister(1, &c, Recorder::Callback), ERR_NONE);  // grows past 2
  NotifyPost(1, 4);
  EXPECT_EQ(order_, (std::vector<std::string>{"c", "b", "a"}));
  EXPECT_TRUE(other.calls.empty());

  NotifyUnregister(1, &b);
  order_.clear();
  NotifyPost(1, 4);
  EXPECT_EQ(order_, (std::vector<std::string>{"c", "a"}));
}

TEST_F(NotifierTest, UnhandledBitsStayPendingAndNewBitsAreNeverDropped) {
  Recorder display{"display"};
  display.answer = 0;  // e.g. its updates are suspended
  NotifyRegister(1, &display, Recorder::Callback);

  NotifyPost(1, 4);
  EXPECT_EQ(NotifyPending(1, &display), 4u);
  NotifyPost(1, 4);  // everything already pending: skipped
  EXPECT_EQ(display.calls.size(), 1u);
  NotifyPost(1, 5);  // bit 1 is new: delivered and added
  EXPECT_EQ(display.calls.size(), 2u);
  EXPECT_EQ(NotifyPending(1, &display), 5u);

  display.answer = 1;
  NotifyFlush(&display);
  // Everything pending arrives in one call, 4 | 5 = 5, and the answer of 1 then clears it.
  EXPECT_EQ(display.calls.back(), std::make_pair(1, 5u));
  EXPECT_EQ(NotifyPending(1, &display), 0u);
}

// A zero mask has no bits that could be pending, so the rule that skips already pending masks must
// not swallow it, even though this listener answers 0.
TEST_F(NotifierTest, ZeroMaskAnnouncementsAlwaysArrive) {
  Recorder set{"set"};
  set.answer = 0;
  NotifyRegister(2, &set, Recorder::Callback);
  NotifyPost(2, 0);
  NotifyPost(2, 0);
  EXPECT_EQ(set.calls.size(), 2u);
}

// Each suspend needs its own resume. Masks posted meanwhile are combined, so 4 and 1 arrive as a
// single call with 5.
TEST_F(NotifierTest, SuspensionAccumulatesNestsAndResumeDelivers) {
  Recorder a{"a"}, b{"b"};
  NotifyRegister(1, &a, Recorder::Callback);
  NotifyRegister(1, &b, Recorder::Callback);
  NotifySuspend(1);
  NotifySuspend(1);
  NotifyPost(1, 4);
  NotifyPost(1, 1);
  NotifyResume(1, 0);  // still suspended once
  EXPECT_TRUE(a.calls.empty());
  EXPECT_EQ(NotifyPending(1, &a), 5u);

  NotifyResume(1, 0);  // delivers what accumulated, newest listener first
  EXPECT_EQ(order_, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(a.calls, (std::vector<std::pair<int, uint32_t>>{{1, 5u}}));
  EXPECT_EQ(NotifyPending(1, &a), 0u);

  // Resume with an explicit mask delivers that mask; nothing pending, nothing sent.
  NotifySuspend(1);
  NotifyResume(1, 64);
  EXPECT_EQ(a.calls.back(), std::make_pair(1, 64u));
  size_t before = a.calls.size();
  NotifySuspend(1);
  NotifyResume(1, 0);
  EXPECT_EQ(a.calls.size(), before);
}

TEST_F(NotifierTest, FlushCoversEveryChannelOfOneListener) {
  Recorder a{"a"}, b{"b"};
  a.answer = 0;
  b.answer = 0;
  NotifyRegister(1, &a, Recorder::Callback);
  NotifyRegister(3, &a, Recorder::Callback);
  NotifyRegister(1, &b, Recorder::Callback);
  NotifyPost(1, 2);
  NotifyPost(3, 1024);
  // From here the listener accepts, and its log is emptied, so the calls compared below come from
  // the flush alone.
  a.answer = 1;
  a.calls.clear();
  NotifyFlush(&a);
  EXPECT_EQ(a.calls, (std::vector<std::pair<int, uint32_t>>{{1, 2u}, {3, 1024u}}));
  EXPECT_EQ(NotifyPending(1, &b), 2u);  // other listeners keep theirs
}

// The second listener is newer and runs first, removing itself and the first in the middle of
// delivery. The loop must cope with the list shrinking under it and must not call the removed
// listener. Both recorders are static so the lambda needs no capture.
TEST_F(NotifierTest, ListenerMayUnregisterItselfOrOthersDuringDelivery) {
  static Recorder first{"first"}, second{"second"};
  first.calls.clear();
  second.calls.clear();
  NotifyRegister(1, &first, Recorder::Callback);
  NotifyRegister(1, &second, [](void* self, int channel, uint32_t mask) {
    NotifyUnregister(1, self);
    NotifyUnregister(1, &first);
    return Recorder::Callback(self, channel, mask);
  });
  NotifyPost(1, 4);
  EXPECT_EQ(second.calls.size(), 1u);
  EXPECT_TRUE(first.calls.empty());
  NotifyPost(1, 4);
  EXPECT_EQ(second.calls.size(), 1u);
}

// A failed registration must leave the earlier listeners in place and still reachable.
TEST_F(NotifierTest, RegistrationFailsCleanlyWhenTheArrayCannotGrow) {
  NotifyReset(2);
  NotifySetCapacityLimit(2);
  Recorder a{"a"}, b{"b"}, c{"c"};
  EXPECT_EQ(NotifyRegister(1, &a, Recorder::Callback), ERR_NONE);
  EXPECT_EQ(NotifyRegister(1, &b, Recorder::Callback), ERR_NONE);
  EXPECT_EQ(NotifyRegister(1, &c, Recorder::Callback), ERR_NO_MEMORY);
  NotifyPost(1, 4);
  EXPECT_EQ(order_, (std::vector<std::string>{"b", "a"}));
}

// Unlike a post, a dispatch returns an answer: listeners are asked newest first, 0 passes the
// value on, and the first nonzero answer ends the search and is returned. If nobody takes it, the
// result is 0.
TEST_F(NotifierTest, DispatchStopsAtTheFirstListenerThatTakesTheValue) {
  Recorder shell{"shell"}, form{"form"};
  shell.answer = 7;
  form.answer = 0;
  NotifyRegister(8, &shell, Recorder::Callback);
  NotifyRegister(8, &form, Recorder::Callback);
  EXPECT_EQ(NotifyDispatch(8, 140), 7);
  EXPECT_EQ(order_, (std::vector<std::string>{"form", "shell"}));

  form.answer = 1;
  order_.clear();
  EXPECT_EQ(NotifyDispatch(8, 141), 1);
  EXPECT_EQ(order_, (std::vector<std::string>{"form"}));
  EXPECT_EQ(NotifyDispatch(5, 1), 0);  // nobody listening
}

}  // namespace
