#include "tests/programs/program_fixture.h"

namespace {

class ValidatorTest : public ProgramTest {
 protected:
  // A program of bare steps (conditions and actions left 0 unless given).
  void Build(std::initializer_list<int> codes) {
    Create();
    ProgramBuilder b(program_);
    for (int c : codes) b.Step(static_cast<uint8_t>(c));
  }
  uint32_t At(int index) { return ProgramStepAt(program_, index); }
  int16_t OffsetAt(uint32_t position) { return ReadOffset(ProgramRecordBytes(program_) + position); }
};

using namespace step;

TEST_F(ValidatorTest, ProgramsWithoutBlocksValidateAndClearTheFlag) {
  Build({});
  ProgramSetFlags(program_, ProgramFlags(program_) | kProgUnvalidated);
  EXPECT_EQ(ProgramValidate(program_, true).status, ERR_NONE);
  EXPECT_FALSE(ProgramFlags(program_) & kProgUnvalidated);
  CloseProgram();
  Build({20, 21, 93});
  EXPECT_EQ(ProgramValidate(program_, true).status, ERR_NONE);
  EXPECT_TRUE(alerts_.empty());
}

TEST_F(ValidatorTest, OffsetsOfIfElseifElseEndif) {
  Build({20, kIf, 20, kEndIf});
  ASSERT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
  EXPECT_EQ(At(1) + OffsetAt(At(1) + 4), At(3) + 1);  // just past the ENDIF

  CloseProgram();
  Build({kIf, 20, kElse, 20, kEndIf});
  ASSERT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
  EXPECT_EQ(At(0) + OffsetAt(At(0) + 4), At(2) + 4);  // past the ELSE
  EXPECT_EQ(At(2) + OffsetAt(At(2) + 2), At(4));      // the ELSE goes to the ENDIF

  CloseProgram();
  Build({kIf, 20, kElseIf, 20, kElse, 20, kEndIf});
  ASSERT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
  EXPECT_EQ(At(0) + OffsetAt(At(0) + 4), At(2) + 4);              // into the embedded IF
  EXPECT_EQ(At(2) + 4 + OffsetAt(At(2) + 8), At(4) + 4);          // embedded IF: past the ELSE
  EXPECT_EQ(At(2) + OffsetAt(At(2) + 2), At(6));                  // the ELSEIF: to the ENDIF
  EXPECT_EQ(ProgramRecordBytes(program_)[At(2) + 1], 0);          // byte 1 stays reserved
  EXPECT_EQ(ProgramJumpTarget(program_, At(2) + 4), At(4) + 4);
}

TEST_F(ValidatorTest, LoopsAndCounters) {
  Create();
  ProgramBuilder b(program_);
  b.Step(kLoop);
  b.Counter(kDecr, 0, 2).Counter(kIncr, 1, 3).Counter(kDecr, 2, 1).Cond(kExitIf, 3).Cond(kContinueIf, 3);
  b.Step(kEndLoop);
  b.Key({20});
  ASSERT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
  EXPECT_EQ(At(1) + OffsetAt(At(1) + 4), At(0));      // decr cont: back to the LOOP
  EXPECT_EQ(OffsetAt(At(2) + 4), 0);                   // incr skip: the step itself
  EXPECT_EQ(At(3) + OffsetAt(At(3) + 4), At(6) + 4);  // decr exit: past END LOOP
  EXPECT_EQ(At(4) + OffsetAt(At(4) + 4), At(6) + 4);  // exit if
  EXPECT_EQ(At(5) + OffsetAt(At(5) + 4), At(0));      // continue if
  EXPECT_EQ(At(6) + OffsetAt(At(6) + 2), At(0));      // end loop
}

TEST_F(ValidatorTest, EveryStructureErrorNamesItsStep) {
  struct Case {
    const char* what;
    std::initializer_list<int> codes;
    Status status;
    int step;
    const char16_t* alert;
  };
  const Case cases[] = {
      {"two ELSEs", {kIf, kElse, kElse, kEndIf}, ERR_PROG_ELSE_PLACE, 1,
       u"Problem: Out of place ELSE.  You will not be able to run this program until this is resolved."},
      {"ENDIF without IF", {20, kEndIf}, ERR_PROG_TOO_MANY_ENDS, 1, nullptr},
      {"LOOP without END LOOP", {kLoop, 20}, ERR_PROG_MISSING_END, -1, nullptr},
      {"EXIT IF inside an IF in a loop", {kLoop, kIf, kExitIf, kEndIf, kEndLoop}, ERR_PROG_EXIT_PLACE, 2, nullptr},
      {"CONTINUE IF outside a loop", {kContinueIf}, ERR_PROG_CONTINUE_PLACE, 0, nullptr},
      {"IF with nothing after", {20, kIf}, ERR_PROG_MISSING_ELSE, 1, nullptr},
      {"ELSEIF without ENDIF", {kIf, kElseIf, kEndLoop}, ERR_PROG_MISSING_END, 1, nullptr},
      {"ELSE without ENDIF", {kIf, kElse}, ERR_PROG_MISSING_END, 1, nullptr},
      {"GOTO not set", {20, kGoto}, ERR_PROG_GOTO_NOT_SET, 1,
       u"Problem: GOTO not set.  You will not be able to run this program until this is resolved."},
      {"GOSUB not set", {kGosub}, ERR_PROG_GOTO_NOT_SET, 0, nullptr},
  };
  for (const Case& c : cases) {
    Build(c.codes);
    ValidationResult r = ProgramValidate(program_, false);
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.errorStep, c.step) << c.what;
    EXPECT_TRUE(ProgramFlags(program_) & kProgUnvalidated) << c.what;
    EXPECT_TRUE(alerts_.empty()) << c.what;  // alerts off

    // With alerts on: Cancel keeps the status, OK accepts the invalid program.
    alertAnswer_ = kAlertCancel;
    EXPECT_EQ(ProgramValidate(program_, true).status, c.status) << c.what;
    ASSERT_EQ(alerts_.size(), 1u) << c.what;
    if (c.alert) {
      EXPECT_EQ(alerts_.back(), c.alert) << c.what;
    }
    alertAnswer_ = kAlertOk;
    EXPECT_EQ(ProgramValidate(program_, true).status, ERR_PROG_ACCEPTED_INVALID) << c.what;
    alerts_.clear();
    CloseProgram();
  }
}

TEST_F(ValidatorTest, OnErrorWithoutLabelAndReadOnlyPrograms) {
  Build({kOnError, 20});
  EXPECT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
  const std::u16string name = ProgramInfo(program_).name;
  ProgramSetFlags(program_, ProgramFlags(program_) | kProgUnvalidated);
  CloseProgram();
  ASSERT_EQ(Open(name, kDbModeReadOnly), ERR_NONE);
  EXPECT_EQ(ProgramValidate(program_, true).status, ERR_NONE);
  EXPECT_TRUE(ProgramFlags(program_) & kProgUnvalidated);  // not examined, not touched
}

// A jump whose symbol index points past the record's symbols (a file made
// elsewhere) names no label; ON ERROR with no label at all only clears it.
TEST_F(ValidatorTest, JumpsToSymbolsTheRecordDoesNotHoldAreRefused) {
  for (uint8_t code : {kGoto, kGosub, kOnError}) {
    Create();
    ProgramBuilder b(program_);
    b.Label(u"A");
    const int at = b.Step(code);
    b.Done();
    ProgramMutableBytes(program_)[ProgramStepAt(program_, at) + 1] = 7;  // one symbol: "A"
    const ValidationResult result = ProgramValidate(program_, false);
    EXPECT_EQ(result.status, ERR_PROG_GOTO_NOT_SET) << int(code);
    EXPECT_EQ(result.errorStep, at) << int(code);
    ProgramMutableBytes(program_)[ProgramStepAt(program_, at) + 1] = 0;
    EXPECT_EQ(ProgramValidate(program_, false).status, ERR_NONE) << int(code);
    CloseProgram();
  }
}

TEST_F(ValidatorTest, OpenersAndClosersAreMatchedByLevelOnly) {
  // An END LOOP may close an IF's level, and finds the nearest earlier LOOP.
  Build({kLoop, kEndLoop, kIf, kEndLoop});
  EXPECT_EQ(ProgramValidate(program_, false).status, ERR_PROG_MISSING_ELSE);
  CloseProgram();
  Build({kLoop, kEndIf});
  EXPECT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
}

// Leaving the editor checks the program every time: a program that was right
// already must come out of the check unmodified, so nothing is written.
TEST_F(ValidatorTest, AProgramThatPassesAsItIsIsLeftUnmodified) {
  Create();
  ProgramBuilder b(program_);
  b.Step(kIf);
  b.Step(kElseIf);
  b.Step(kElse);
  b.Step(kEndIf);
  b.Step(kLoop);
  b.Counter(kDecr, 0, 1).Cond(kExitIf, 3);
  b.Step(kEndLoop);
  ASSERT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
  ASSERT_EQ(ProgramSave(program_), ERR_NONE);
  ASSERT_FALSE(ProgramIsModified(program_));
  EXPECT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
  EXPECT_FALSE(ProgramIsModified(program_)) << "flags and offsets were right: nothing to write";
  EXPECT_FALSE(ProgramHasChanges(program_));

  // A failing check sets the flag once; checking again changes nothing more.
  ASSERT_EQ(ProgramInsertStep(program_, 0, kEndLoop), ERR_NONE);
  ASSERT_NE(ProgramValidate(program_, false).status, ERR_NONE);
  ASSERT_TRUE(ProgramFlags(program_) & kProgUnvalidated);
  ASSERT_EQ(ProgramSave(program_), ERR_NONE);
  EXPECT_NE(ProgramValidate(program_, false).status, ERR_NONE);
  EXPECT_FALSE(ProgramIsModified(program_));
}

}  // namespace
