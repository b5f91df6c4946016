#include <algorithm>
#include <functional>
#include <random>
#include <vector>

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

// A breakpoint on an ELSEIF also stands for its embedded IF, where a false
// IF goes on; the steps around it are not touched.
TEST_F(ProgramTest, AnElseIfBreakpointCoversItsEmbeddedIf) {
  Create();
  ASSERT_EQ(ProgramInsertStep(program_, 1, step::kIf), ERR_NONE);
  ASSERT_EQ(ProgramInsertStep(program_, 2, step::kElseIf), ERR_NONE);
  const uint32_t elseIf = ProgramStepAt(program_, 2);
  ASSERT_EQ(ProgramRecordBytes(program_)[elseIf], step::kElseIf);
  EXPECT_FALSE(ProgramIsBreakpoint(program_, elseIf + 4));
  ASSERT_EQ(ProgramToggleBreakpoint(program_, 2), ERR_NONE);
  EXPECT_TRUE(ProgramIsBreakpoint(program_, elseIf));
  EXPECT_TRUE(ProgramIsBreakpoint(program_, elseIf + 4));
  EXPECT_FALSE(ProgramIsBreakpoint(program_, ProgramStepAt(program_, 3)));
  EXPECT_FALSE(ProgramIsBreakpoint(program_, ProgramStepAt(program_, 1)));
  // On the IF before it instead: only the IF.
  ASSERT_EQ(ProgramToggleBreakpoint(program_, 2), ERR_NONE);
  ASSERT_EQ(ProgramToggleBreakpoint(program_, 1), ERR_NONE);
  EXPECT_FALSE(ProgramIsBreakpoint(program_, elseIf + 4));
  EXPECT_TRUE(ProgramIsBreakpoint(program_, ProgramStepAt(program_, 1)));
}

// Breakpoints belong to steps, not to step numbers: whatever is inserted,
// deleted or moved, each stays on its step (a deleted step's goes with it).
// The steps are "rcl R1" to "rcl R12" after a label, so a step is known by
// its register.
TEST_F(ProgramTest, BreakpointsFollowTheirStepsThroughEdits) {
  const auto registersMarked = [this] {
    std::vector<int> out;
    for (uint16_t index : ProgramBreakpoints(program_)) {
      EXPECT_TRUE(ProgramIsBreakpoint(program_, ProgramStepAt(program_, index))) << index;
      out.push_back(ProgramRecordBytes(program_)[ProgramStepAt(program_, index) + 1]);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const struct {
    const char* edit;
    std::function<Status(Program*)> apply;
    std::vector<int> marked;
  } cases[] = {
      {"insert above a breakpoint", [](Program* p) { return ProgramInsertStep(p, 7, 20); }, {5, 7, 10}},
      {"insert at the top", [](Program* p) { return ProgramInsertStep(p, 0, 20); }, {5, 7, 10}},
      {"insert an IF with its ENDIF", [](Program* p) { return ProgramInsertStep(p, 2, step::kIf); }, {5, 7, 10}},
      {"insert below them all", [](Program* p) { return ProgramInsertStep(p, 11, 20); }, {5, 7, 10}},
      {"duplicate a marked step", [](Program* p) { return ProgramDuplicateStep(p, 7); }, {5, 7, 10}},
      {"delete above", [](Program* p) { return ProgramDeleteStep(p, 3); }, {5, 7, 10}},
      {"delete a marked step", [](Program* p) { return ProgramDeleteStep(p, 7); }, {5, 10}},
      {"move a marked step up", [](Program* p) { return ProgramMoveStep(p, 10, 1); }, {5, 7, 10}},
      {"move a marked step to the end", [](Program* p) { return ProgramMoveStep(p, 5, 13); }, {5, 7, 10}},
      {"move a step past two", [](Program* p) { return ProgramMoveStep(p, 3, 9); }, {5, 7, 10}},
      {"move a marked step onto itself", [](Program* p) { return ProgramMoveStep(p, 7, 7); }, {5, 7, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    Create();
    ProgramBuilder b(program_);
    b.Label(u"A");
    for (uint8_t r = 1; r <= 12; ++r) b.Rcl(r);
    for (int index : {5, 7, 10}) ASSERT_EQ(ProgramToggleBreakpoint(program_, index), ERR_NONE);
    ASSERT_EQ(c.apply(program_), ERR_NONE);
    EXPECT_EQ(registersMarked(), c.marked);
    EXPECT_EQ(ProgramBreakpoints(program_).size(), c.marked.size()) << "no breakpoint came with a new step";
    CloseProgram();
  }

  // Stored with the program and not looked at since: the editor's case.
  Create();
  ProgramBuilder b(program_);
  b.Label(u"A");
  for (uint8_t r = 1; r <= 12; ++r) b.Rcl(r);
  ASSERT_EQ(ProgramToggleBreakpoint(program_, 7), ERR_NONE);
  const std::u16string name = ProgramInfo(program_).name;
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  ASSERT_EQ(Open(name), ERR_NONE);
  ASSERT_EQ(ProgramInsertStep(program_, 1, 20), ERR_NONE);
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  ASSERT_EQ(Open(name), ERR_NONE);
  ASSERT_EQ(ProgramLoadBreakpoints(program_), ERR_NONE);
  EXPECT_EQ(registersMarked(), std::vector<int>{7});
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

// Every listing numbers steps this way: the editor, the debugger, list and validate.
TEST(StepNumberTest, CountsFromOneInThreeDigitsThenInPlainDecimal) {
  const struct {
    int index;
    const char16_t* number;
  } cases[] = {{0, u"001"}, {8, u"009"}, {9, u"010"}, {98, u"099"}, {99, u"100"},
               {998, u"999"}, {999, u"1000"}, {32766, u"32767"}};
  for (const auto& c : cases) EXPECT_EQ(ProgramStepNumber(c.index), c.number) << c.index;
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

  // A new constant, and copies, keep the stored form too.
  ASSERT_EQ(ProgramInsertStep(program_, 2, step::kConstant), ERR_NONE);
  ASSERT_EQ(ProgramDuplicateStep(program_, 1), ERR_NONE);
  EXPECT_EQ(ProgramStringText(program_, 2), u"0.0");
  EXPECT_EQ(ProgramStringText(program_, 3), u"1,234.5");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"=1,5", "=1.234,5", "=1.234,5", "=0,0"}));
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
  EXPECT_EQ(ProgramStepLevels(program_), levels);
}

// What a program knows of its steps and texts, asked through every lookup.
struct StepTables {
  std::vector<uint32_t> at;   // ProgramStepAt of every index, and of the two past the last
  std::vector<int> index;     // ProgramStepIndex of every position from the header to past the end marker
  std::vector<bool> starts;   // ProgramIsStepStart of the same positions
  std::vector<std::u16string> texts;  // the symbols, then the strings
  bool operator==(const StepTables&) const = default;
};

StepTables TablesOf(Program* p) {
  StepTables t;
  for (int i = 0; i <= ProgramStepCount(p) + 1; ++i) t.at.push_back(ProgramStepAt(p, i));
  for (uint32_t at = 0; at <= ProgramEndMarker(p) + 1; ++at) {
    t.index.push_back(ProgramStepIndex(p, at));
    t.starts.push_back(ProgramIsStepStart(p, at));
  }
  for (int i = 0; i < ProgramSymbolCount(p); ++i) t.texts.push_back(ProgramSymbolText(p, i));
  for (int i = 0; i < ProgramStringCount(p); ++i) t.texts.push_back(u"string " + ProgramStringText(p, i));
  return t;
}

// Edits update the step and text tables where they changed the record; after
// each, the tables must be what reading the whole record again gives.
TEST_F(ProgramTest, EditsLeaveTheTablesAReadingOfTheWholeRecordGives) {
  Create();
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const uint8_t codes[] = {93, 94, 21, step::kSto, step::kRcl, step::kIf, step::kElseIf, step::kElse, step::kLoop,
                           step::kConstant, step::kLabel, step::kShow, step::kGoto, step::kDecr, step::kEndIf};
  auto check = [&](const std::string& what) {
    const StepTables edited = TablesOf(program_);
    ASSERT_EQ(ProgramReparse(program_), ERR_NONE) << what;
    ASSERT_TRUE(TablesOf(program_) == edited) << what;
  };
  for (int round = 0; round < 400 && !HasFatalFailure(); ++round) {
    const int count = ProgramStepCount(program_);
    const int i = pick(0, std::max(0, count - 1));
    const uint8_t code = ProgramRecordBytes(program_)[ProgramStepAt(program_, i)];
    std::string what = "round " + std::to_string(round) + ": ";
    switch (count < 12 ? 0 : pick(0, 6)) {
      case 0:
      case 1: {
        const uint8_t added = codes[pick(0, static_cast<int>(std::size(codes)) - 1)];
        what += "insert " + std::to_string(added);
        ASSERT_EQ(ProgramInsertStep(program_, pick(0, count), added), ERR_NONE) << what;
        break;
      }
      case 2: what += "delete"; ProgramDeleteStep(program_, i); break;
      case 3: what += "move"; ASSERT_EQ(ProgramMoveStep(program_, i, pick(0, count)), ERR_NONE) << what; break;
      case 4: what += "duplicate"; ASSERT_EQ(ProgramDuplicateStep(program_, i), ERR_NONE) << what; break;
      case 5: {
        // A step with a text gets a new one (an empty name drops a label's).
        const uint8_t kinds[] = {step::kLabel, step::kShow, step::kConstant};
        const uint8_t kind = kinds[pick(0, 2)];
        int j = i;
        while (j < count && ProgramRecordBytes(program_)[ProgramStepAt(program_, j)] != kind) ++j;
        if (j == count) ProgramInsertStep(program_, j, kind);
        const std::u16string text(static_cast<size_t>(pick(0, 12)), static_cast<char16_t>(u'a' + pick(0, 25)));
        what += "text";
        if (kind == step::kLabel) ProgramSetLabelName(program_, j, text);
        if (kind == step::kShow) ProgramSetString(program_, j, text);
        if (kind == step::kConstant) ProgramSetConstant(program_, j, pick(0, 99), u"7" + text);
        break;
      }
      case 6: {
        // Several whole steps at once, and a step byte written over another
        // of the same length.
        const uint8_t steps[] = {93, step::kRcl, 3, 94};
        what += "raw";
        ASSERT_EQ(ProgramEdit(program_, EditKind::kInsertStep, steps, sizeof steps, static_cast<uint32_t>(i)), ERR_NONE);
        check(what + " insert");
        ASSERT_EQ(ProgramEdit(program_, EditKind::kDeleteStep, nullptr, sizeof steps, static_cast<uint32_t>(i)), ERR_NONE);
        check(what + " delete");
        const uint8_t other = code == 93 ? 94 : 93;
        if (ProgramStepLength(code) == 1) ProgramEdit(program_, EditKind::kOverwrite, &other, 1, ProgramStepAt(program_, i));
        break;
      }
    }
    check(what);
  }
  EXPECT_GT(ProgramStepCount(program_), 50);
  EXPECT_GT(ProgramSymbolCount(program_), 0);
  EXPECT_GT(ProgramStringCount(program_), 0);

  // Bytes that are not whole steps change how the code after them reads.
  ProgramBuilder(program_).Key({93, 94, 21});
  const uint8_t lead = step::kRcl;
  ASSERT_EQ(ProgramEdit(program_, EditKind::kInsertStep, &lead, 1, 1), ERR_NONE);
  check("part of a step");
  ASSERT_EQ(ProgramStepCount(program_), 3);  // 93, rcl taking 94 as its register, 21
  EXPECT_EQ(ProgramRecordBytes(program_)[ProgramStepAt(program_, 1) + 1], 94);
  EXPECT_EQ(ProgramStepAt(program_, 3), ProgramEndMarker(program_));
}

}  // namespace
