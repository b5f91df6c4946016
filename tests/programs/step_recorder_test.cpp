// Recording steps from key presses: what each sequence of keys (the
// operations the keypad reports, shift applied) leaves in a new program after
// its first step, and which keys are refused without a change.
#include <string>
#include <vector>

#include "programs/step_recorder.h"
#include "tests/programs/program_fixture.h"

namespace {

// Operation codes as the presses below use them. Digits have no names here because a digit's code
// is its own value, and 10 to 15 are the hex digits, so 11 records the step "B".
constexpr uint16_t kSto = 33, kRcl = 34, kPoint = 17, kEex = 18, kChs = 19, kEnter = 21, kBack = 29;
constexpr uint16_t kAdd = 93, kSub = 94, kMul = 95, kDiv = 96, kXor = 87, kI = 149;
constexpr uint16_t kSqrt = 108, kSin = 125, kStop = 43, kDrop = 24, kHexB = 11;

struct RecordCase {
  const char* name;
  std::vector<uint16_t> keys;
  std::vector<std::string> steps;  // the listing between "label  FUN1" and "return"
};

class StepRecorderTest : public ProgramTest {
 protected:
  // Checks that the label and the return around the recording are intact before cutting them off,
  // so a case with no steps must leave exactly those two lines.
  std::vector<std::string> Recorded() {
    std::vector<std::string> lines = Listing();
    EXPECT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "label  FUN1");
    EXPECT_EQ(lines.back(), "return");
    return std::vector<std::string>(lines.begin() + 1, lines.end() - 1);
  }
  StepRecorder recorder_;
};

TEST_F(StepRecorderTest, KeySequencesBecomeSteps) {
  // Order matters inside a prefix. In STO, point, +, 5 the operator drops the bank chosen before
  // it, giving "sto + 5"; in STO, +, (i), point, 2 the point comes last, so the 2 becomes register
  // 12. A refused key drops out of its sequence: 1, 86, 2 still gives the one constant 12.
  const RecordCase cases[] = {
      {"digits and the point are one constant", {1, 2, kPoint, 5}, {"=12.5"}},
      {"a number begun with the point", {kPoint, 2, 5}, {"=0.25"}},
      {"CHS inside a number, in the mantissa and the exponent", {1, kChs, kEex, kChs, 3}, {"=-1e-3"}},
      {"CHS twice in the exponent", {1, kEex, kChs, 3, kChs}, {"=1e3"}},
      {"EEX alone gives one", {kEex, 5}, {"=1e5"}},
      {"a second point is refused", {1, kPoint, 2, kPoint, 3}, {"=1.23"}},
      {"ENTER ends a number", {1, 2, kEnter, 3, kAdd}, {"=12", "enter", "=3", "+"}},
      {"CHS outside a number is a step", {4, kEnter, kChs}, {"=4", "enter", "chs"}},
      {"backspace takes back a digit", {1, 2, 3, kBack}, {"=12"}},
      {"backspace on the last digit takes the step", {7, kBack}, {}},
      {"backspace after a step takes it back", {kSin, kSqrt, kBack}, {"sin"}},
      {"STO with a register", {kSto, 3}, {"sto  3"}},
      {"STO + 3", {kSto, kAdd, 3}, {"sto + 3"}},
      {"STO - * / xor", {kSto, kSub, 1, kSto, kMul, 2, kSto, kDiv, 4, kSto, kXor, 5},
       {"sto - 1", "sto * 2", "sto / 4", "sto xor 5"}},
      {"the point chooses R10-R19", {kSto, kPoint, 5, kRcl, kPoint, 0}, {"sto  15", "rcl 10"}},
      {"an operator resets the bank, as on the keys", {kSto, kPoint, kAdd, 5}, {"sto + 5"}},
      {"RCL (i) is indirect", {kRcl, kI, 5}, {"rcl (5)"}},
      {"STO + (i) with the bank", {kSto, kAdd, kI, kPoint, 2}, {"sto + (12)"}},
      {"A-F after STO or RCL are the variables", {kSto, 10, kRcl, kI, 15}, {"sto  A", "rcl (F)"}},
      {"RCL takes no operator: refused, the prefix waits", {kRcl, kAdd, 4}, {"rcl 4"}},
      {"STO twice cancels", {kSto, kSto, 2}, {"=2"}},
      {"backspace cancels a prefix", {kSto, kBack, 2}, {"=2"}},
      {"a number ends at STO", {4, 2, kSto, 0}, {"=42", "sto  0"}},
      {"f and g functions", {kSin, kSqrt, kDrop}, {"sin", "sqrt", "drop"}},
      {"R/S records a stop", {kStop}, {"stop"}},
      {"a hex digit is a step of its own", {kHexB, 1}, {"B", "=1"}},
      {"keys with no step meaning change nothing", {36, 37, 49, 62, 86, 145, 90, 20}, {}},
      {"a refused key keeps the number going", {1, 86, 2}, {"=12"}},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    Create();
    // Step 0 is the label, so the first recorded step lands at index 1, ahead of the return.
    recorder_.Start(program_, 0);
    // Results are ignored here because some sequences contain refused keys on purpose; the listing
    // alone decides.
    for (uint16_t key : c.keys) recorder_.Press(key);
    EXPECT_EQ(Recorded(), c.steps);
    recorder_.Stop();
    CloseProgram();
  }
}

TEST_F(StepRecorderTest, TellsWhatEachKeyDid) {
  Create();
  recorder_.Start(program_, 0);
  EXPECT_EQ(recorder_.Press(kSto), RecordResult::kPending);
  EXPECT_EQ(recorder_.Pending(), u"STO _");
  EXPECT_EQ(recorder_.Press(kAdd), RecordResult::kPending);
  EXPECT_EQ(recorder_.Press(kI), RecordResult::kPending);
  EXPECT_EQ(recorder_.Pending(), u"STO + (i) _");
  // The refusal must leave the prefix whole: the 3 that follows still completes the indirect STO +
  // and writes the step at index 1.
  EXPECT_EQ(recorder_.Press(kSin), RecordResult::kRefused);
  EXPECT_EQ(recorder_.Press(3), RecordResult::kChanged);
  EXPECT_EQ(recorder_.Pending(), u"");
  EXPECT_EQ(recorder_.After(), 1);
  EXPECT_EQ(recorder_.Press(1), RecordResult::kChanged);
  EXPECT_EQ(recorder_.Press(kEex), RecordResult::kChanged);
  // While a number is open, Pending gives it as typed, here with an exponent that has no digits
  // yet.
  EXPECT_EQ(recorder_.Pending(), u"1e");
  EXPECT_EQ(recorder_.Press(86), RecordResult::kRefused);
  // The 1 opened a constant at index 2 and EEX went into that same step, so the position has not
  // moved on.
  EXPECT_EQ(recorder_.After(), 2);
  // Comparing the raw record also catches changes that the listing would not show.
  const std::vector<uint8_t> before = Record();
  EXPECT_EQ(recorder_.Press(145), RecordResult::kRefused);
  EXPECT_EQ(Record(), before);
}

TEST_F(StepRecorderTest, StepsGoAfterTheChosenStepAndAConstantKeepsItsValue) {
  Create();
  recorder_.Start(program_, 0);
  // The braces give the digits the same type as kPoint; with plain ints the list's type could not
  // be deduced.
  for (uint16_t key : {uint16_t{2}, kPoint, uint16_t{5}}) recorder_.Press(key);
  // Another step chosen: the number ends there, the next steps go after it.
  recorder_.MoveTo(-1);
  // Position -1 lies before the first step, so sqrt becomes index 0 and pushes the constant from
  // index 1 to 2.
  recorder_.Press(kSqrt);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"sqrt", "label  FUN1", "=2.5", "return"}));
  // ProgramStepAt gives a byte offset into the record. The constant's double starts two bytes into
  // its step, and reading it checks the stored value apart from the listed text.
  const uint8_t* s = ProgramRecordBytes(program_) + ProgramStepAt(program_, 2);
  EXPECT_EQ(ReadStepDouble(s + 2), 2.5);
  // The position followed sqrt to index 0, so this digit opens a new constant at index 1 instead
  // of extending 2.5.
  recorder_.Press(3);
  EXPECT_EQ(Listing()[1], "=3");
}

TEST_F(StepRecorderTest, AKeyCarryingALabelCallsIt) {
  Create();
  recorder_.Start(program_, 0);
  // The label's symbol index is added to 0x2700, so 0x2705 below asks for symbol 5 in a program
  // whose one label is symbol 0.
  EXPECT_EQ(recorder_.Press(0x2700), RecordResult::kChanged);  // symbol 0: FUN1
  EXPECT_EQ(Recorded(), std::vector<std::string>{"gosub FUN1"});
  EXPECT_EQ(recorder_.Press(0x2705), RecordResult::kRefused);  // no such label
}

}  // namespace
