// Every failure keeps its cause, the words the calculator shows beside "-e-":
// keyed as a user keys it, the first cause of an error stands until the next
// key clears it with the error.
#include <limits>
#include <string>

#include "tests/engine/engine_fixture.h"

namespace {

using ErrorReasonTest = EngineTest;

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST_F(ErrorReasonTest, EachFailureNamesItsCause) {
  struct Case {
    const char* what;
    double y, x;
    std::vector<uint8_t> keys;
    CalcError reason;
    const char16_t* text;
  } const cases[] = {
      {"1 / 0", 1, 0, {96}, CalcError::kDivideByZero, u"Division by zero"},
      {"1/x of 0", 1, 0, {106}, CalcError::kDivideByZero, u"Division by zero"},
      {"% CH from 0", 0, 5, {162}, CalcError::kDivideByZero, u"Division by zero"},
      {"0 to the power -1", 0, -1, {105}, CalcError::kDivideByZero, u"Division by zero"},
      {"STO / 3 with X = 0", 1, 0, {33, 96, 3}, CalcError::kDivideByZero, u"Division by zero"},
      {"RCL / 4 with R4 = 0", 1, 2, {34, 96, 4}, CalcError::kDivideByZero, u"Division by zero"},
      {"square root of -4", 1, -4, {108}, CalcError::kNegative, u"Invalid for a negative number"},
      {"LN of -1", 1, -1, {100}, CalcError::kNegative, u"Invalid for a negative number"},
      {"-8 to the power 0.5", -8, 0.5, {105}, CalcError::kNegative, u"Invalid for a negative number"},
      {"LOG of 0", 1, 0, {99}, CalcError::kZero, u"Invalid for zero"},
      {"SIN-1 of 2", 1, 2, {128}, CalcError::kOutOfRange, u"Out of range"},
      {"171!", 1, 171, {161}, CalcError::kOutOfRange, u"Out of range"},
      {"TAN of 90 degrees", 1, 90, {127}, CalcError::kUndefined, u"Undefined result"},
      {"infinity less infinity", kInf, kInf, {94}, CalcError::kUndefined, u"Undefined result"},
      {"the mean of no data", 1, 2, {157}, CalcError::kNoData, u"Not enough data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CalcReset();
    CalcSetAngleMode(kAngleDegrees);
    PushAll({c.y, c.x});
    for (uint8_t key : c.keys) CalcPressKey(key);
    ASSERT_TRUE(CalcTestStatus(kStatusError));
    EXPECT_EQ(CalcGetError(), c.reason);
    EXPECT_EQ(std::u16string(CalcErrorText(CalcGetError())), c.text);
    // The next key clears the error and its cause with it.
    CalcPressKey(1);
    EXPECT_FALSE(CalcTestStatus(kStatusError));
    EXPECT_EQ(CalcGetError(), CalcError::kOther);
  }
}

TEST_F(ErrorReasonTest, TheFirstCauseStandsAndAnErrorSetWithoutOneIsJustAnError) {
  CalcSetError(CalcError::kNegative);
  CalcSetError(CalcError::kDivideByZero);  // a later failure in the same step
  EXPECT_EQ(CalcGetError(), CalcError::kNegative);
  CalcSetStatus(kStatusError, false);
  CalcSetStatus(kStatusError, true);  // a state that held the error, restored
  EXPECT_EQ(CalcGetError(), CalcError::kOther);
  EXPECT_EQ(std::u16string(CalcErrorText(CalcGetError())), u"Error");
}

}  // namespace
