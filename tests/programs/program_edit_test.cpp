#include "tests/programs/program_fixture.h"

namespace {

TEST_F(ProgramTest, CreateMakesUniqueNamesAndTheTwoStepRecord) {
  Create();
  EXPECT_EQ(ProgramInfo(program_).name, u"nbrQProg 1");
  const std::vector<uint8_t> expected = {0x00, 0x04, 0x25, 0x00, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0xFF, 0x00,
                                         0x00, 0x26, 0x00, 0x00, 0x00, 0x2A, 0xFF, 0x46, 0x55, 0x4E, 0x31, 0x00};
  EXPECT_EQ(Record(), expected);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"label  FUN1", "return"}));
  CloseProgram();

  // "nbrQProg 2" taken already: the next free number is used.
  ASSERT_EQ(DbCreate(0, u"nbrQProg 2", kFunctionSetCreator, kFunctionSetType, false), ERR_NONE);
  Create();
  EXPECT_EQ(ProgramInfo(program_).name, u"nbrQProg 3");
}

TEST_F(ProgramTest, InsertingIfOrLoopBringsItsCloser) {
  Create();
  ASSERT_EQ(ProgramInsertStep(program_, 1, step::kIf), ERR_NONE);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"label  FUN1", "if true", "endif", "return"}));
  ASSERT_EQ(ProgramInsertStep(program_, 2, step::kLoop), ERR_NONE);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"label  FUN1", "if true", "loop", "end loop", "endif", "return"}));
  ASSERT_EQ(ProgramInsertStep(program_, 1, step::kElseIf), ERR_NONE);
  EXPECT_EQ(ProgramRecordBytes(program_)[ProgramStepAt(program_, 1) + 4], step::kIf);
  EXPECT_EQ(ProgramInsertStep(program_, 1, 164), ERR_DB_INDEX);  // not an operation
}

TEST_F(ProgramTest, ListingTexts) {
  Create();
  ProgramBuilder b(program_);
  b.Sto(0, 5).Sto(1, 5).Sto(7, 0x80 | 20).Rcl(0x2E).Rcl(0x32).Rcl(0x3D).Rcl(0x85).Rcl(0x14);
  b.Cond(step::kIf, 9).Cond(step::kSkipIf, 32).Counter(step::kDecr, 3, 1).Counter(step::kIncr, 0x80 | 25, 3);
  int flag = b.Step(step::kSetFlag);
  ProgramSetFlagOperand(program_, flag, 4);
  b.Text(step::kShow, u"Hi there").Text(step::kPrompt, u"Rate?").Step(step::kPromptOld);
  b.Jump(step::kGoto, u"").Constant(-1.5e-7, u"-1.5e-07").Key({93, 17, 161});
  EXPECT_EQ(Listing(), (std::vector<std::string>{"sto  5", "sto + 5", "sto xor (A)", "rcl x", "rcl stk4", "rcl stk15",
                                                 "rcl (5)", "rcl A", "if x=y", "skip if not input", "decr 3 exit",
                                                 "incr (F) skip", "setf user3", "show Hi there", "prompt Rate?",
                                                 "prompt* ", "goto <not set>", "=-1.5e-07", "+", ".", "fact"}));
  EXPECT_EQ(RegisterOperandText(0x3F), u"stk17");
}

TEST_F(ProgramTest, ConstantsKeepTheUsersSeparatorsInShownFormOnly) {
  CalcSetSeparators(u',', u'.');
  Create();
  ProgramBuilder b(program_);
  b.Constant(1.5, u"1,5").Constant(1234.5, u"1.234,5");
  EXPECT_EQ(ProgramStringText(program_, 0), u"1.5");
  EXPECT_EQ(ProgramStringText(program_, 1), u"1,234.5");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"=1,5", "=1.234,5"}));
  EXPECT_EQ(ReadStepDouble(ProgramRecordBytes(program_) + ProgramStepAt(program_, 1) + 2), 1234.5);
}

TEST_F(ProgramTest, DeletingAndRenamingLabelsKeepsReferencesRight) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"A").Label(u"B").Label(u"C").Jump(step::kGoto, u"A").Jump(step::kGosub, u"C").Jump(step::kOnError, u"B");
  b.Done();
  ASSERT_EQ(ProgramSetLabelName(program_, 2, u"Cee"), ERR_NONE);  // rename: references follow
  EXPECT_EQ(Listing()[4], "gosub Cee");
  ASSERT_EQ(ProgramDeleteStep(program_, 0), ERR_NONE);  // label A goes: its symbol 0 with it
  EXPECT_EQ(ProgramSymbolCount(program_), 2);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"label  B", "label  Cee", "goto <not set>", "gosub Cee",
                                                 "on error goto B"}));
  ASSERT_EQ(ProgramSetLabelName(program_, 0, u""), ERR_NONE);  // an empty name removes it
  EXPECT_EQ(Listing(), (std::vector<std::string>{"label  <not set>", "label  Cee", "goto <not set>", "gosub Cee",
                                                 "on error goto <not set>"}));
}

TEST_F(ProgramTest, DuplicatingAndMovingSteps) {
  Create();
  ProgramBuilder b(program_);
  b.Text(step::kPrompt, u"X?").Constant(2.5, u"2.5").Key({20, 21});
  ASSERT_EQ(ProgramDuplicateStep(program_, 0), ERR_NONE);
  ASSERT_EQ(ProgramDuplicateStep(program_, 2), ERR_NONE);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"prompt X?", "prompt ", "=2.5", "=2.5", "nop", "enter"}));
  EXPECT_EQ(ProgramStringCount(program_), 3);  // the copied constant has a string of its own
  // A string that another step still names stays.
  ProgramSetLabelRef(program_, 3, 1);  // the copy now names the original's string too
  EXPECT_EQ(ProgramDeleteStep(program_, 2), ERR_PROG_IN_USE);
  EXPECT_EQ(ProgramStringCount(program_), 3);

  ASSERT_EQ(ProgramMoveStep(program_, 0, 3), ERR_NONE);  // moving step 0 to index 3 leaves it at 2
  EXPECT_EQ(Listing()[2], "prompt X?");
  ASSERT_EQ(ProgramMoveStep(program_, 4, 0), ERR_NONE);
  EXPECT_EQ(Listing()[0], "enter");
}

TEST_F(ProgramTest, LimitsAreRefusedWithAlertsAndTheRecordUnchanged) {
  Create();
  ProgramBuilder b(program_);
  for (int i = 0; i < kProgramMaxTexts; ++i) b.Label(u"L" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
  const std::vector<uint8_t> before = Record();
  const int at = b.Step(step::kLabel);
  EXPECT_EQ(ProgramSetLabelName(program_, at, u"one too many"), ERR_DB_MEMORY);
  ASSERT_FALSE(alerts_.empty());
  EXPECT_EQ(alerts_.back(), u"Too Many Symbols: Too many program symbols.");
  ProgramDeleteStep(program_, at);
  EXPECT_EQ(Record(), before);

  for (int i = 0; i < kProgramMaxTexts; ++i) b.Text(step::kShow, u"s");
  const int show = b.Step(step::kShow);
  EXPECT_EQ(ProgramSetString(program_, show, u"x"), ERR_DB_MEMORY);
  EXPECT_EQ(alerts_.back(), u"Too Many Strings: Too many program strings.");

  // The code may not reach 32,768 bytes.
  CloseProgram();
  Create();
  Status status = ERR_NONE;
  for (int i = 0; i < 4000 && status == ERR_NONE; ++i) status = ProgramInsertStep(program_, 0, step::kElseIf);
  EXPECT_EQ(status, ERR_DB_MEMORY);
  EXPECT_LE(ProgramCodeLength(program_), kProgramMaxCode);
  EXPECT_EQ(alerts_.back(), u"Program Too Big: Program memory exhausted.");
}

TEST_F(ProgramTest, TextsAreNarrowedAndCut) {
  Create();
  ASSERT_EQ(ProgramSetLabelName(program_, 0, u"A name that is far longer than thirty characters"), ERR_NONE);
  EXPECT_EQ(ProgramSymbolText(program_, 0).size(), 30u);
  ASSERT_EQ(ProgramSetLabelName(program_, 0, std::u16string(u"a\u0000b\u00E9", 4)), ERR_NONE);
  EXPECT_EQ(ProgramSymbolText(program_, 0), u"a?b\u00E9");  // a zero byte would have ended the text
}

TEST_F(ProgramTest, StepLevels) {
  Create();
  ProgramBuilder b(program_);
  b.Step(step::kIf);
  b.Step(step::kLoop);
  b.Key({step::kExitIf, step::kEndLoop, step::kElse, step::kEndIf, step::kEndIf, 20});
  std::vector<int> levels;
  for (int i = 0; i < ProgramStepCount(program_); ++i) levels.push_back(ProgramStepLevel(program_, i));
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 1, 0, 0, 0, 0}));  // a stray ENDIF cannot go below 0
}

}  // namespace
