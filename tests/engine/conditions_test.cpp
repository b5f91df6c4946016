/*
 * Checks the numbered conditions, the steps that set and clear flags, the counter step and the
 * polar conversions. Most tests put values on the stack or press keys, then ask EvaluateCondition
 * or read the levels back. Evaluating a condition finishes a pending entry, so the order of key
 * presses and checks matters. Flags are reached by program flag number, which differs from both
 * the condition number and the user flag index.
 */
#include "engine/conditions.h"

#include <cmath>
#include <numbers>

#include "tests/engine/engine_fixture.h"

namespace {

using ConditionsTest = EngineTest;

TEST_F(ConditionsTest, StackComparisons) {
  struct Case {
    double x, y;
    const char* truths;  // conditions 0..16, '1' true
  };
  // In these rows columns 2 to 7 follow X against zero and columns 8 to 13 follow X against Y. For
  // 2, 0 column 12 is true because X is greater; for -1, 3 column 10 is true because X is smaller.
  const Case cases[] = {
      //            0123456789abcdefg
      {0, 0, /*  */ "10010101010101000"},
      {2, 0, /*  */ "10100011100011011"},
      {-1, 3, /* */ "10101100101100110"},
      {5, 5, /*  */ "10100011010101110"},
  };
  for (const Case& c : cases) {
    CalcReset();
    // Y goes first, so that the second push lifts it and leaves x in X.
    CalcPush(c.y);
    CalcPush(c.x);
    for (int n = 0; n <= 16; ++n) EXPECT_EQ(EvaluateCondition(n), c.truths[n] == '1') << c.x << "," << c.y << " #" << n;
  }
  // Numbers just outside the tested range of 0 to 32 give false rather than an error.
  EXPECT_FALSE(EvaluateCondition(33));
  EXPECT_FALSE(EvaluateCondition(-1));
}

TEST_F(ConditionsTest, StatusAndFlagConditions) {
  CalcPressKey(5);  // typing: but evaluating finishes the entry first
  EXPECT_FALSE(EvaluateCondition(17));  // entry
  EXPECT_TRUE(EvaluateCondition(25));   // not entry
  EXPECT_TRUE(EvaluateCondition(19));   // input (the digit key set it)
  EXPECT_FALSE(EvaluateCondition(32));  // not input

  SetProgramFlag(1, false);
  EXPECT_FALSE(EvaluateCondition(19));
  EXPECT_TRUE(EvaluateCondition(32));

  EXPECT_FALSE(EvaluateCondition(18));
  EXPECT_TRUE(EvaluateCondition(26));
  SetProgramFlag(0, true);
  EXPECT_TRUE(EvaluateCondition(18));
  EXPECT_FALSE(EvaluateCondition(26));

  // Three numberings run in step: user3 is program flag 4, condition 22 and, negated, condition
  // 29.
  for (int flag = 0; flag < 5; ++flag) {
    EXPECT_FALSE(EvaluateCondition(20 + flag));
    EXPECT_TRUE(EvaluateCondition(27 + flag));  // "not user1" ... "not user5"
    SetProgramFlag(2 + flag, true);
    EXPECT_TRUE(EvaluateCondition(20 + flag)) << flag;
    EXPECT_FALSE(EvaluateCondition(27 + flag)) << flag;
  }
  SetProgramFlag(4, false);  // user3
  EXPECT_FALSE(EvaluateCondition(22));
  EXPECT_TRUE(EvaluateCondition(21));
}

TEST_F(ConditionsTest, FlagStepsFinishTheEntryAndUserFlagsAreSaved) {
  CalcPush(1);
  // A step is its code and a flag number: 71 sets, 72 clears. Flag 0 is the overwrite flag.
  uint8_t setOverwrite[2] = {71, 0};
  CalcPressKey(4);
  CalcExecute(setOverwrite);  // finishes 4, then disables the lift
  EXPECT_EQ(CalcGetLevel(0), 4);
  CalcPressKey(9);  // replaces X
  // Reading X finishes the 9. With the stack at 4, 1 and the lift disabled, it replaces 4 and
  // leaves 1 in level 1.
  EXPECT_EQ(CalcGetX(), 9);
  EXPECT_EQ(CalcGetLevel(1), 1);

  uint8_t setUser3[2] = {71, 4}, clearUser3[2] = {72, 4}, unknown[2] = {71, 9};
  CalcExecute(setUser3);
  EXPECT_TRUE(CalcTestUserFlag(2));
  CalcSaveState();
  // Without this reset the flag would still be set from before, and the load would prove nothing.
  CalcReset();
  CalcLoadState();
  EXPECT_TRUE(EvaluateCondition(22));
  CalcExecute(clearUser3);
  EXPECT_FALSE(EvaluateCondition(22));
  const auto before = Snapshot();
  CalcExecute(unknown);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ConditionsTest, CounterSteps) {
  struct Case {
    bool decrement;
    double old;
    int action;
    CounterOutcome outcome;
    double updated;
  };
  // Jump or skip happens on the step that reaches or crosses zero: 0.5 to -0.5 jumps, but 0 to -1
  // goes on, as the counter started at zero. Action 0 goes on even when zero is reached.
  const Case cases[] = {
      {true, 1, 1, CounterOutcome::kJump, 0},    {true, 3, 1, CounterOutcome::kNext, 2},
      {true, 1, 0, CounterOutcome::kNext, 0},    {true, 0.5, 2, CounterOutcome::kJump, -0.5},
      {true, 0, 1, CounterOutcome::kNext, -1},   {false, -1, 3, CounterOutcome::kSkip, 0},
      {false, -3, 3, CounterOutcome::kNext, -2}, {false, 0, 1, CounterOutcome::kNext, 1},
      {false, -0.5, 2, CounterOutcome::kJump, 0.5},
  };
  for (const Case& c : cases) {
    double updated = -99;
    EXPECT_EQ(CounterStep(c.decrement, c.old, c.action, &updated), c.outcome) << c.old;
    EXPECT_EQ(updated, c.updated) << c.old;
  }
  double updated = -99;
  // Doubles near 1e17 are 16 apart, so taking away 1 gives the same number again. The step reports
  // an error and leaves updated at its marker.
  EXPECT_EQ(CounterStep(true, 1e17, 1, &updated), CounterOutcome::kError);
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  EXPECT_EQ(updated, -99);
}

TEST_F(ConditionsTest, PolarAndRectangularCoordinates) {
  // The y coordinate is pushed first and x second. The radius, 5, comes back in X and the angle in
  // Y.
  CalcPush(4);
  CalcPush(3);
  CalcPressKey(119);  // R->P in degrees
  EXPECT_EQ(CalcGetLevel(0), 5);
  EXPECT_NEAR(CalcGetLevel(1), 53.13010235415598, 1e-12);
  EXPECT_EQ(CalcGetLevel(kLastXLevel), 3);
  EXPECT_EQ(CalcGetLevel(2), 0);  // the rest of the stack unchanged
  EXPECT_EQ(CalcGetAnnunciator(), u"POLAR");
  CalcPressKey(120);  // and back
  EXPECT_NEAR(CalcGetLevel(0), 3, 1e-15);
  EXPECT_NEAR(CalcGetLevel(1), 4, 1e-15);
  EXPECT_EQ(CalcGetLevel(kLastXLevel), 5);
  EXPECT_EQ(CalcGetAnnunciator(), u"RECT");

  CalcReset();
  CalcPush(7);
  CalcPush(90);
  CalcPush(2);
  CalcPressKey(120);  // r = 2 at 90 degrees: exactly (0, 2)
  // Exact comparison is deliberate: the cosine of a rounded pi / 2 is about 6e-17, so plain
  // radians arithmetic would not give 0.
  EXPECT_EQ(CalcGetLevel(0), 0);
  EXPECT_EQ(CalcGetLevel(1), 2);
  EXPECT_EQ(CalcGetLevel(2), 7);

  CalcReset();
  CalcSetAngleMode(kAngleRadians);
  // The point x = -1, y = 1 lies in the second quadrant. An arctangent of y / x alone would give
  // -pi / 4.
  CalcPush(1);
  CalcPush(-1);
  CalcPressKey(131);
  EXPECT_DOUBLE_EQ(CalcGetLevel(0), 3 * std::numbers::pi / 4);

  CalcReset();
  // Three different values make a push, pop, swap or roll by one of these codes show up in the
  // snapshot.
  for (double v : {1.0, 2.0, 3.0}) CalcPush(v);
  CalcSetAnnunciator(u"X");
  const auto before = Snapshot();
  for (uint8_t code : {62, 63, 64, 65, 66, 86, 121}) {
    CalcExecute(&code);
    EXPECT_EQ(Snapshot(), before) << int(code);
    EXPECT_EQ(CalcGetAnnunciator(), u"X");
  }
}

}  // namespace
