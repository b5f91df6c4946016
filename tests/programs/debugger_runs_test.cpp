// The debugger's runs, headless: Step Over, Step Out and Run to Here across
// nested GOSUBs and a counted loop, the end of a program and starting again,
// and conditional breakpoints, hit and not hit, kept with the program.
#include <string>
#include <vector>

#include "programs/program_text.h"
#include "tests/programs/program_fixture.h"

namespace {

// Rows are step indexes (the editor's numbers less one).
constexpr char kNested[] =
    "program Nest\nstack 16\n"
    "label  MAIN\n"       // 0
    "=1\n"                // 1
    "gosub A\n"           // 2
    "=2\n"                // 3
    "return\n"            // 4
    "label  A\n"          // 5
    "=3\n"                // 6
    "sto  0\n"            // 7  R0 counts the loop of B down
    "gosub B\n"           // 8
    "=4\n"                // 9
    "return\n"            // 10
    "label  B\n"          // 11
    "loop\n"              // 12
    "  incr 1 no action\n"  // 13  R1 counts the passes
    "  decr 0 exit\n"     // 14
    "end loop\n"          // 15
    "return\n";           // 16

// Five passes of a loop; at the DECR (row 9) R1, X and A hold the pass.
constexpr char kCounting[] =
    "program Count\nstack 16\n"
    "label  C\n"          // 0
    "=5\n"                // 1
    "sto  0\n"            // 2
    "=0\n"                // 3
    "sto  1\n"            // 4
    "loop\n"              // 5
    "  incr 1 no action\n"  // 6
    "  rcl 1\n"           // 7
    "  sto  A\n"          // 8
    "  decr 0 exit\n"     // 9
    "end loop\n"          // 10
    "return\n";           // 11

class DebuggerRunsTest : public ProgramTest {
 protected:
  // The run mode outlives an unload for a program of the same name: the next
  // suite's programs must not inherit the debugger's.
  void TearDown() override {
    if (RunnerIsLoaded()) RunnerSetMode(kModeNormal);
    RunnerUnload();
    ProgramTest::TearDown();
  }
  void LoadText(const char* text) {
    Create();
    std::u16string name;
    std::vector<ProgramTextError> errors;
    ASSERT_TRUE(ProgramFromText(program_, text, &name, &errors)) << (errors.empty() ? "" : errors[0].message);
    name_ = ProgramInfo(program_).name;
    ASSERT_EQ(CloseProgram(), ERR_NONE);
    ASSERT_EQ(RunnerLoad(name_), ERR_NONE);
  }
  static Program* P() { return RunnerProgram(); }
  static uint32_t At(int row) { return ProgramStepAt(P(), row); }
  static int Row() { return ProgramStepIndex(P(), RunnerPosition()); }
  static int Symbol(const std::u16string& label) {
    for (int s = 0; s < ProgramSymbolCount(P()); ++s)
      if (ProgramSymbolText(P(), s) == label) return s;
    ADD_FAILURE() << "no such label";
    return 0;
  }
  static int Step() {
    RunnerSetMode(kModeStep);
    return RunnerContinue();
  }
  std::u16string name_;
};

enum class Act { kStep, kOver, kOut, kRunTo, kBreak };
struct Action {
  Act act;
  int row = 0;  // kRunTo: the target; kBreak: the step toggled
};

struct SteppingCase {
  const char* what;
  std::vector<Action> actions;  // from MAIN's first step, R0 = R1 = 0
  int row;                      // where the position is after the last
  int depth;
  int state;
  double x, r0, r1;
  bool ended;
};

// X, R0 and R1 say which steps ran: B's loop leaves R0 = 0 and R1 = 3 when
// it ran whole (three passes from R0 = 3), as in a run from a key.
const SteppingCase kSteppingCases[] = {
    {"Step Over a step that is no GOSUB is a Step", {{Act::kStep}, {Act::kOver}}, 2, 0, kRunSuspended, 1, 0, 0, false},
    {"Step Over a GOSUB runs the subroutine and all it calls",
     {{Act::kStep}, {Act::kStep}, {Act::kOver}}, 3, 0, kRunSuspended, 4, 0, 3, false},
    {"Step Over a nested GOSUB stays at its level",
     {{Act::kStep}, {Act::kStep}, {Act::kStep}, {Act::kStep}, {Act::kStep}, {Act::kStep}, {Act::kOver}},
     9, 1, kRunSuspended, 3, 0, 3, false},
    {"Step Over a RETURN goes back to the caller",
     {{Act::kRunTo, 10}, {Act::kOver}}, 3, 0, kRunSuspended, 4, 0, 3, false},
    {"Step Out from inside the loop finishes its passes and returns",
     {{Act::kRunTo, 14}, {Act::kOut}}, 9, 1, kRunSuspended, 3, 0, 3, false},
    {"Step Out twice climbs two levels",
     {{Act::kRunTo, 13}, {Act::kOut}, {Act::kOut}}, 3, 0, kRunSuspended, 4, 0, 3, false},
    {"Step Out at the top level runs to the end", {{Act::kStep}, {Act::kOut}}, 4, 0, kRunStopped, 2, 0, 3, true},
    {"Run to Here stops at the step, levels deep", {{Act::kRunTo, 13}}, 13, 2, kRunSuspended, 3, 3, 0, false},
    {"Run to Here again from inside the loop takes one pass",
     {{Act::kRunTo, 13}, {Act::kRunTo, 13}}, 13, 2, kRunSuspended, 3, 2, 1, false},
    {"Run to Here stops at a breakpoint on the way",
     {{Act::kBreak, 9}, {Act::kRunTo, 3}}, 9, 1, kRunSuspended, 3, 0, 3, false},
    {"Step Over stops at a breakpoint inside the subroutine",
     {{Act::kBreak, 14}, {Act::kStep}, {Act::kStep}, {Act::kOver}}, 14, 2, kRunSuspended, 3, 3, 1, false},
    {"Run to Here a step passed already runs to the end",
     {{Act::kStep}, {Act::kStep}, {Act::kRunTo, 1}}, 4, 0, kRunStopped, 2, 0, 3, true},
};

TEST_F(DebuggerRunsTest, StepOverOutAndRunToHereAcrossNestedGosubsAndALoop) {
  LoadText(kNested);
  for (const SteppingCase& c : kSteppingCases) {
    SCOPED_TRACE(c.what);
    ProgramClearBreakpoints(P());
    RunnerRewind();
    RunnerSetPosition(At(0));
    CalcSetRegister(0, 0);
    CalcSetRegister(1, 0);
    CalcPush(0);
    for (const Action& a : c.actions) {
      switch (a.act) {
        case Act::kStep: Step(); break;
        case Act::kOver: RunnerStepOver(); break;
        case Act::kOut: RunnerStepOut(); break;
        case Act::kRunTo: RunnerRunTo(At(a.row)); break;
        case Act::kBreak: ProgramToggleBreakpoint(P(), a.row); break;
      }
    }
    EXPECT_EQ(Row(), c.row);
    EXPECT_EQ(RunnerReturnDepth(), c.depth);
    EXPECT_EQ(RunnerState(), c.state);
    EXPECT_EQ(CalcGetLevel(0), c.x);
    EXPECT_EQ(CalcGetRegister(0), c.r0);
    EXPECT_EQ(CalcGetRegister(1), c.r1);
    EXPECT_EQ(RunnerEnded(), c.ended);
    EXPECT_EQ(RunnerMode(), kModeBreak) << "these runs are Go's kind";
  }
}

// The return stack: each Step Out lands on the step after its GOSUB, so what
// it popped is the position the GOSUB pushed.
TEST_F(DebuggerRunsTest, StepOutLandsAfterEachGosubOnTheWayUp) {
  LoadText(kNested);
  RunnerRunTo(At(15));
  ASSERT_EQ(RunnerReturnDepth(), 2);
  std::vector<int> rows;
  while (RunnerReturnDepth() > 0) {
    RunnerStepOut();
    rows.push_back(Row());
  }
  EXPECT_EQ(rows, (std::vector<int>{9, 3}));
}

// A free run is untouched by a debugger run before it: no stop is left behind.
TEST_F(DebuggerRunsTest, ARunFromAKeyAfterStepOverIgnoresItsTarget) {
  LoadText(kNested);
  Step();
  Step();
  RunnerStepOver();
  RunnerSetMode(kModeNormal);
  EXPECT_EQ(RunnerStart(Symbol(u"MAIN")), kRunReady);
  EXPECT_EQ(CalcGetLevel(0), 2);
  EXPECT_TRUE(RunnerEnded());
}

// After the last RETURN the program has ended; rewinding starts it again at
// the label it began at, with an empty return stack. A STOP, an error and
// the user's stop are no end.
TEST_F(DebuggerRunsTest, TheEndIsToldApartAndRewindGoesBackToTheStart) {
  LoadText(kNested);
  RunnerSetMode(kModeBreak);
  EXPECT_EQ(RunnerStart(Symbol(u"A")), kRunStopped);
  EXPECT_TRUE(RunnerEnded());
  EXPECT_EQ(Row(), 10) << "the position stays on the RETURN";
  RunnerRewind();
  EXPECT_EQ(Row(), 5) << "back to label A, where that run began";
  EXPECT_EQ(RunnerState(), kRunReady);
  EXPECT_FALSE(RunnerEnded());
  // Moving the position elsewhere is the user's choice: no longer ended.
  RunnerRunTo(At(16));
  RunnerStepOut();
  RunnerStepOut();
  ASSERT_TRUE(RunnerEnded());
  RunnerSetPosition(At(1));
  EXPECT_FALSE(RunnerEnded());
}

TEST_F(DebuggerRunsTest, AnErrorInsideAStepOverStopsOnTheFailingStep) {
  LoadText("program Fail\nstack 16\nlabel  M\ngosub F\n=9\nreturn\nlabel  F\n=1\n=0\n/\nreturn\n");
  RunnerStepOver();  // the label
  EXPECT_EQ(RunnerStepOver(), kRunSuspended);
  EXPECT_EQ(Row(), 7) << "on the division";
  EXPECT_EQ(RunnerReturnDepth(), 1);
  EXPECT_EQ(CalcGetError(), CalcError::kDivideByZero);
  EXPECT_FALSE(RunnerEnded());
}

// PROMPT says it waits while its dialog is up, and says when it stops.
TEST_F(DebuggerRunsTest, APromptIsSeenWaitingForInput) {
  LoadText("program Ask\nstack 16\nlabel  Q\nprompt Value?\nreturn\n");
  static bool waitingInside;
  static std::vector<bool> told;
  waitingInside = false;
  told.clear();
  RunnerHooks hooks;
  hooks.prompt = [](void*, const std::u16string&, bool) {
    waitingInside = RunnerWaitingForInput();
    return true;
  };
  RunnerSetHooks(hooks);
  RunnerSetWaitObserver([](void*, bool waiting) { told.push_back(waiting && RunnerWaitingForInput()); }, nullptr);
  RunnerSetMode(kModeNormal);
  EXPECT_EQ(RunnerStart(Symbol(u"Q")), kRunReady);
  RunnerSetWaitObserver(nullptr, nullptr);
  EXPECT_TRUE(waitingInside);
  EXPECT_FALSE(RunnerWaitingForInput());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

struct ConditionCase {
  const char* what;
  BreakpointCondition condition;
  int state;    // after Go from C
  double pass;  // R1 then: the pass it stopped on (5: ran through)
};

// The breakpoint is on the DECR (row 9), reached once per pass.
const ConditionCase kConditionCases[] = {
    {"plain: the first pass", {}, kRunSuspended, 1},
    {"on a register", {BreakOn::kRegister, 1, 13, 3}, kRunSuspended, 3},
    {"on X", {BreakOn::kX, 0, 9, 4}, kRunSuspended, 4},
    {"on a variable", {BreakOn::kVariable, 0, 8, 1}, kRunSuspended, 2},
    {"on a variable past Z", {BreakOn::kVariable, 30, 9, 0}, kRunSuspended, 1},
    {"never holds: runs through", {BreakOn::kVariable, 0, 12, 10}, kRunStopped, 5},
    {"below", {BreakOn::kX, 0, 10, 2}, kRunSuspended, 1},
    {"at most", {BreakOn::kRegister, 1, 11, 0}, kRunStopped, 5},
};

TEST_F(DebuggerRunsTest, AConditionalBreakpointStopsOnlyWhenItsConditionHolds) {
  LoadText(kCounting);
  for (const ConditionCase& c : kConditionCases) {
    SCOPED_TRACE(c.what);
    ProgramClearBreakpoints(P());
    ASSERT_EQ(ProgramSetBreakpoint(P(), 9, c.condition), ERR_NONE);
    RunnerSetMode(kModeBreak);
    EXPECT_EQ(RunnerStart(Symbol(u"C")), c.state);
    EXPECT_EQ(CalcGetRegister(1), c.pass);
    if (c.state == kRunSuspended) {
      EXPECT_EQ(Row(), 9);
    }
  }
}

// Step Over and Run to Here honour the condition as Go does.
TEST_F(DebuggerRunsTest, ConditionsHoldForEveryKindOfDebuggerRun) {
  LoadText(kCounting);
  ASSERT_EQ(ProgramSetBreakpoint(P(), 8, {BreakOn::kX, 0, 9, 2}), ERR_NONE);
  EXPECT_EQ(RunnerRunTo(At(11)), kRunSuspended);
  EXPECT_EQ(Row(), 8);
  EXPECT_EQ(CalcGetRegister(1), 2);
  EXPECT_EQ(RunnerRunTo(At(11)), kRunSuspended);
  EXPECT_EQ(Row(), 11) << "no other pass has X = 2";
}

TEST_F(DebuggerRunsTest, SettingAConditionIsCheckedAndTogglingMakesItPlainAgain) {
  LoadText(kCounting);
  EXPECT_EQ(ProgramSetBreakpoint(P(), 12, {}), ERR_DB_INDEX) << "past the last step";
  EXPECT_EQ(ProgramSetBreakpoint(P(), 3, {BreakOn::kRegister, 20, 9, 0}), ERR_DB_INDEX);
  EXPECT_EQ(ProgramSetBreakpoint(P(), 3, {BreakOn::kVariable, 1024, 9, 0}), ERR_DB_INDEX);
  EXPECT_EQ(ProgramSetBreakpoint(P(), 3, {BreakOn::kX, 0, 7, 0}), ERR_DB_INDEX) << "no comparison";
  EXPECT_TRUE(ProgramBreakpoints(P()).empty());
  const BreakpointCondition c{BreakOn::kX, 0, 12, 1.5};
  ASSERT_EQ(ProgramSetBreakpoint(P(), 3, c), ERR_NONE);
  EXPECT_EQ(ProgramBreakpoints(P()), std::vector<uint16_t>{3});
  EXPECT_EQ(ProgramBreakpointCondition(P(), 3), c);
  ProgramToggleBreakpoint(P(), 3);
  ProgramToggleBreakpoint(P(), 3);
  EXPECT_EQ(ProgramBreakpointCondition(P(), 3), BreakpointCondition{});
}

struct TextCase {
  BreakpointCondition condition;
  const char16_t* text;
};

TEST_F(DebuggerRunsTest, AConditionReadsAsTheStepListShowsIt) {
  const TextCase cases[] = {
      {{}, u""},
      {{BreakOn::kX, 0, 13, 5}, u"x>=5"},
      {{BreakOn::kRegister, 3, 8, 0}, u"R03<>0"},
      {{BreakOn::kVariable, 0, 9, -2.5}, u"A=-2.5"},
      {{BreakOn::kVariable, 25, 10, 1e21}, u"Z<1e+21"},
      {{BreakOn::kVariable, 30, 11, 0.1}, u"V30<=0.1"},
      {{BreakOn::kX, 0, 12, 100000}, u"x>100000"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(BreakpointConditionText(c.condition), c.text);
}

// Conditions are kept with the breakpoints: the list as it always was, then
// the conditions, so that a reader of the list alone still reads it.
TEST_F(DebuggerRunsTest, ConditionsAreKeptWithTheProgramAndTheListStaysReadable) {
  LoadText(kCounting);
  const std::vector<std::pair<int, BreakpointCondition>> set = {
      {1, {}},
      {4, {BreakOn::kX, 0, 13, -0.125}},
      {6, {BreakOn::kRegister, 19, 8, 7}},
      {9, {BreakOn::kVariable, 1023, 10, 1e300}},
  };
  for (const auto& [row, c] : set) ASSERT_EQ(ProgramSetBreakpoint(P(), row, c), ERR_NONE);
  ASSERT_EQ(RunnerUnload(), ERR_NONE);

  ASSERT_EQ(Open(name_, kDbModeReadOnly), ERR_NONE);
  Handle block = DbGetAppInfo(ProgramDatabase(program_));
  ASSERT_NE(block, nullptr);
  const auto* b = static_cast<const uint8_t*>(HandleLock(block));
  const std::vector<uint8_t> bytes(b, b + HandleSize(block));
  HandleUnlock(block);
  // Count and indexes (descending) first, exactly as before.
  const std::vector<uint8_t> list = {0, 4, 0, 9, 0, 6, 0, 4, 0, 1};
  ASSERT_GE(bytes.size(), list.size());
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10), list);
  EXPECT_EQ(bytes.size(), 10u + 6 + 3 * 14) << "only the conditional ones carry a condition";
  ProgramLoadBreakpoints(program_);
  for (const auto& [row, c] : set) EXPECT_EQ(ProgramBreakpointCondition(program_, row), c) << row;
}

struct StoredCase {
  const char* what;
  std::vector<uint8_t> block;
  std::vector<uint16_t> breakpoints;
  BreakpointCondition onStep2;
};

// Blocks as older versions wrote them, and damaged ones, read as far as they
// make sense.
const StoredCase kStoredCases[] = {
    {"a list alone, as before", {0, 2, 0, 3, 0, 2}, {3, 2}, {}},
    {"a list and one condition",
     {0, 1, 0, 2, 'b', 'c', 'n', 'd', 0, 1, 0, 2, 1, 9, 0, 0, 0x40, 0x14, 0, 0, 0, 0, 0, 0},
     {2}, {BreakOn::kX, 0, 9, 5}},
    {"a condition for a step without a breakpoint is dropped",
     {0, 1, 0, 2, 'b', 'c', 'n', 'd', 0, 1, 0, 7, 1, 9, 0, 0, 0x40, 0x14, 0, 0, 0, 0, 0, 0}, {2}, {}},
    {"a subject no version has leaves the breakpoint plain",
     {0, 1, 0, 2, 'b', 'c', 'n', 'd', 0, 1, 0, 2, 9, 9, 0, 0, 0x40, 0x14, 0, 0, 0, 0, 0, 0}, {2}, {}},
    {"a cut entry is not read", {0, 1, 0, 2, 'b', 'c', 'n', 'd', 0, 1, 0, 2, 1, 9, 0}, {2}, {}},
    {"something else after the list is not a condition",
     {0, 1, 0, 2, 'x', 'x', 'x', 'x', 0, 1, 0, 2, 1, 9, 0, 0, 0x40, 0x14, 0, 0, 0, 0, 0, 0}, {2}, {}},
};

TEST_F(DebuggerRunsTest, StoredBlocksOfEveryKindRead) {
  LoadText(kCounting);
  ASSERT_EQ(RunnerUnload(), ERR_NONE);
  for (const StoredCase& c : kStoredCases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Open(name_), ERR_NONE);
    OpenDatabase* db = ProgramDatabase(program_);
    Handle block = DbNewHandle(db, static_cast<uint32_t>(c.block.size()));
    std::copy(c.block.begin(), c.block.end(), static_cast<uint8_t*>(HandleLock(block)));
    HandleUnlock(block);
    ASSERT_EQ(DbSetAppInfo(db, block), ERR_NONE);
    ASSERT_EQ(CloseProgram(), ERR_NONE);
    ASSERT_EQ(Open(name_), ERR_NONE);
    ProgramLoadBreakpoints(program_);
    EXPECT_EQ(ProgramBreakpoints(program_), c.breakpoints);
    EXPECT_EQ(ProgramBreakpointCondition(program_, 2), c.onStep2);
    ASSERT_EQ(CloseProgram(), ERR_NONE);
  }
}

// An edit above a conditional breakpoint moves it with its step, condition
// and all; moving the step carries it too.
TEST_F(DebuggerRunsTest, AConditionStaysWithItsStepThroughEdits) {
  LoadText(kCounting);
  const BreakpointCondition c{BreakOn::kRegister, 1, 9, 2};
  ASSERT_EQ(ProgramSetBreakpoint(P(), 7, c), ERR_NONE);
  ASSERT_EQ(RunnerUnload(), ERR_NONE);
  ASSERT_EQ(Open(name_), ERR_NONE);
  ProgramLoadBreakpoints(program_);
  const std::vector<uint8_t> one = {step::kBeep};
  ASSERT_EQ(ProgramEdit(program_, EditKind::kInsertStep, one.data(), 1, 2), ERR_NONE);
  EXPECT_EQ(ProgramBreakpoints(program_), std::vector<uint16_t>{8});
  EXPECT_EQ(ProgramBreakpointCondition(program_, 8), c);
  ASSERT_EQ(ProgramMoveStep(program_, 8, 1), ERR_NONE);
  EXPECT_EQ(ProgramBreakpoints(program_), std::vector<uint16_t>{1});
  EXPECT_EQ(ProgramBreakpointCondition(program_, 1), c);
  ASSERT_EQ(ProgramDeleteStep(program_, 1), ERR_NONE);
  EXPECT_TRUE(ProgramBreakpoints(program_).empty());
}

}  // namespace
