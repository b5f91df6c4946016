#include "engine/key_press.h"

#include "tests/engine/engine_fixture.h"

namespace {

using KeyPressTest = EngineTest;

// A stand-in for the f key: toggles the shift, so it changes the key state.
void ToggleShiftF() { CalcSetShift(CalcGetShift() == kShiftF ? kShiftNone : kShiftF); }

TEST_F(KeyPressTest, KeyWhileErrorShownOnlyClearsIt) {
  CalcPush(5);
  CalcSetError(CalcError::kDivideByZero);
  const auto before = Snapshot();
  CalcPressKey(op::kPi);
  EXPECT_FALSE(CalcTestStatus(kStatusError));
  EXPECT_EQ(CalcGetLevel(0), 5);  // pi was not pushed
  auto after = Snapshot();
  after[kCalcStateSize] |= kStatusError;
  EXPECT_EQ(after, before);
  CalcPressKey(op::kPi);
  EXPECT_NE(CalcGetLevel(0), 5);
}

TEST_F(KeyPressTest, ShiftLastsForExactlyOneFurtherKey) {
  ASSERT_TRUE(OperationSetPlain(op::kShiftF, ToggleShiftF));
  CalcPressKey(op::kShiftF);
  EXPECT_EQ(CalcGetShift(), kShiftF);  // the key changed the key state: kept
  CalcPressKey(op::kNop);
  EXPECT_EQ(CalcGetShift(), kShiftNone);  // any other key consumes it
  EXPECT_EQ(CalcGetSavedKeyState(), 0);

  CalcPressKey(op::kShiftF);
  CalcPressKey(op::kShiftF);  // pressed twice: cancelled
  EXPECT_EQ(CalcGetShift(), kShiftNone);
}

TEST_F(KeyPressTest, PressEmptiesTheAnnunciatorAndMarksDigitKeysAsInput) {
  CalcSetAnnunciator(u"BEGIN");
  CalcPressKey(op::kNop);
  EXPECT_EQ(CalcGetAnnunciator(), u"");
  EXPECT_FALSE(CalcTestStatus(kStatusInput));
  CalcPressKey(op::kPoint);
  EXPECT_TRUE(CalcTestStatus(kStatusInput));
}

TEST_F(KeyPressTest, ConsumingAKeyStatePostsTheKeyStateMask) {
  static std::vector<uint32_t> seen;
  seen.clear();
  int listener;
  NotifyRegister(kChannelEngine, &listener, [](void*, int, uint32_t mask) {
    seen.push_back(mask);
    return 1;
  });
  CalcSetShift(kShiftG);
  seen.clear();
  CalcPressKey(op::kNop);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), kChangeKeyState);
}

}  // namespace
