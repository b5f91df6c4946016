#include "programs/call_stack.h"

#include <vector>

#include "tests/programs/program_fixture.h"

namespace {

using namespace step;

constexpr uint8_t kR0 = 0, kR1 = 1, kR5 = 5;
constexpr int kCondTrue = 0;

struct Loop {
  int loopStep;
  int counterStep;
  double value;  // read only when there is a counter
};
struct Frame {
  int step;
  const char16_t* label;
  std::vector<Loop> loops;
};

class CallStackTest : public ProgramTest {
 protected:
  // MAIN counts R0 down around GOSUB SQ; SQ counts R1 down around GOSUB
  // INNER; INNER loops once with no counter (exit if true).
  //  0 label MAIN   1 =3   2 sto 0   3 loop   4 gosub SQ   5 decr 0 exit
  //  6 end loop   7 return   8 label SQ   9 =2   10 sto 1   11 loop
  // 12 gosub INNER   13 decr 1 exit   14 end loop   15 return
  // 16 label INNER   17 loop   18 exit if   19 end loop   20 return
  void SetUp() override {
    ProgramTest::SetUp();
    Create();
    ProgramBuilder b(program_);
    b.Label(u"MAIN").Constant(3, u"3").Sto(0, kR0).Step(kLoop);
    b.Jump(kGosub, u"SQ").Counter(kDecr, kR0, 1).Step(kEndLoop);
    b.Key({kReturn});
    b.Label(u"SQ").Constant(2, u"2").Sto(0, kR1).Step(kLoop);
    b.Jump(kGosub, u"INNER").Counter(kDecr, kR1, 1).Step(kEndLoop);
    b.Key({kReturn});
    b.Label(u"INNER").Step(kLoop);
    b.Cond(kExitIf, kCondTrue).Step(kEndLoop);
    b.Key({kReturn});
    b.Done();
    ASSERT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
    const std::u16string name = ProgramInfo(program_).name;
    ASSERT_EQ(CloseProgram(), ERR_NONE);
    ASSERT_EQ(RunnerLoad(name), ERR_NONE);
    RunnerSetMode(kModeBreak);
  }

  static void Expect(const std::vector<Frame>& want, const char* when) {
    const std::vector<CallStackFrame> got = RunnerCallStack();
    ASSERT_EQ(got.size(), want.size()) << when;
    for (size_t f = 0; f < want.size(); ++f) {
      SCOPED_TRACE(testing::Message() << when << ", frame " << f);
      EXPECT_EQ(got[f].step, want[f].step);
      EXPECT_EQ(got[f].label, want[f].label);
      ASSERT_EQ(got[f].loops.size(), want[f].loops.size());
      for (size_t l = 0; l < want[f].loops.size(); ++l) {
        EXPECT_EQ(got[f].loops[l].loopStep, want[f].loops[l].loopStep);
        EXPECT_EQ(got[f].loops[l].counterStep, want[f].loops[l].counterStep);
        EXPECT_EQ(got[f].loops[l].valueKnown, want[f].loops[l].counterStep >= 0);
        if (want[f].loops[l].counterStep >= 0) {
          EXPECT_EQ(got[f].loops[l].value, want[f].loops[l].value);
        }
      }
    }
  }
};

TEST_F(CallStackTest, FramesFollowNestedGosubsAndTheirLoopCounters) {
  Program* p = RunnerProgram();
  for (int step : {8, 12, 18}) ASSERT_EQ(ProgramToggleBreakpoint(p, step), ERR_NONE);
  Expect({{0, u"MAIN", {}}}, "loaded");

  // Each stop in order: where the program stands, then each return position
  // (the step after its GOSUB) with the loops around it and their counters.
  const Loop mainLoop3{3, 5, 3}, mainLoop2{3, 5, 2};
  const struct {
    const char* when;
    std::vector<Frame> frames;
  } kStops[] = {
      {"at SQ's label", {{8, u"SQ", {}}, {5, u"MAIN", {mainLoop3}}}},
      {"SQ's first GOSUB", {{12, u"SQ", {{11, 13, 2}}}, {5, u"MAIN", {mainLoop3}}}},
      {"inside INNER", {{18, u"INNER", {{17, -1, 0}}}, {13, u"SQ", {{11, 13, 2}}}, {5, u"MAIN", {mainLoop3}}}},
      {"SQ's second GOSUB", {{12, u"SQ", {{11, 13, 1}}}, {5, u"MAIN", {mainLoop3}}}},
      {"INNER again", {{18, u"INNER", {{17, -1, 0}}}, {13, u"SQ", {{11, 13, 1}}}, {5, u"MAIN", {mainLoop3}}}},
      {"SQ's label, second pass of MAIN", {{8, u"SQ", {}}, {5, u"MAIN", {mainLoop2}}}},
  };
  int label = -1;
  for (int s = 0; s < ProgramSymbolCount(p); ++s)
    if (ProgramSymbolText(p, s) == u"MAIN") label = s;
  bool first = true;
  for (const auto& stop : kStops) {
    ASSERT_EQ(first ? RunnerStart(label) : RunnerContinue(), kRunSuspended) << stop.when;
    first = false;
    Expect(stop.frames, stop.when);
  }

  // Past every loop, back at the top level.
  ProgramClearBreakpoints(p);
  ASSERT_EQ(ProgramToggleBreakpoint(p, 7), ERR_NONE);
  ASSERT_EQ(RunnerContinue(), kRunSuspended);
  Expect({{7, u"MAIN", {}}}, "at MAIN's return");
  EXPECT_EQ(RunnerReturnPosition(0), kNoPosition);
  EXPECT_EQ(RunnerReturnPosition(-1), kNoPosition);
}

TEST_F(CallStackTest, LookingNeverRaisesTheErrorOfAnIndirectCounterPointingNowhere) {
  RunnerUnload();
  ASSERT_EQ(ProgramCreate(&program_), ERR_NONE);
  ProgramBuilder b(program_);
  //  0 label L   1 loop   2 decr (5) exit   3 end loop   4 return
  b.Label(u"L").Step(kLoop);
  b.Counter(kDecr, static_cast<uint8_t>(0x80 | kR5), 1).Step(kEndLoop);
  b.Key({kReturn});
  ASSERT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
  const std::u16string name = ProgramInfo(program_).name;
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  ASSERT_EQ(RunnerLoad(name), ERR_NONE);
  Program* p = RunnerProgram();
  RunnerSetPosition(ProgramStepAt(p, 2));

  const struct {
    double pointer;
    bool known;
    double value;
  } kCases[] = {{7, true, 42}, {-7, true, 42}, {25, true, 0}, {2000, false, 0}};
  CalcSetRegister(7, 42);
  for (const auto& c : kCases) {
    CalcSetRegister(kR5, c.pointer);
    const std::vector<CallStackFrame> frames = RunnerCallStack();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].loops.size(), 1u);
    EXPECT_EQ(frames[0].loops[0].valueKnown, c.known) << c.pointer;
    if (c.known) {
      EXPECT_EQ(frames[0].loops[0].value, c.value) << c.pointer;
    }
    EXPECT_FALSE(CalcTestStatus(kStatusError)) << c.pointer;
  }
}

}  // namespace
