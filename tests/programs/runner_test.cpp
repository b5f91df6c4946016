#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/entry_keys.h"
#include "tests/programs/program_fixture.h"

namespace {

using namespace step;

// Operation codes used as steps.
constexpr int kEnterKey = 21, kAdd = 93, kSub = 94, kMul = 95, kDiv = 96, kSwap = 25, kDrop = 24, kSqrt = 108,
              kMod = 98, kChs = 19, kPoint = 17;
constexpr uint8_t kR0 = 0, kR1 = 1, kR2 = 2, kR3 = 3, kR5 = 5, kVarA = 20, kX = 46;
constexpr int kCondTrue = 0, kCondX0 = 3, kCondXGt0 = 6, kCondXLtY = 10, kCondXEqY = 9, kCondXGeY = 13;

class RunnerTest : public ProgramTest {
 protected:
  // Validates, closes and loads the program built in program_.
  void Load() {
    ASSERT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
    name_ = ProgramInfo(program_).name;
    ASSERT_EQ(CloseProgram(), ERR_NONE);
    ASSERT_EQ(RunnerLoad(name_), ERR_NONE);
  }
  int Run(const std::u16string& label) {
    Program* p = RunnerProgram();
    for (int s = 0; s < ProgramSymbolCount(p); ++s)
      if (ProgramSymbolText(p, s) == label) return RunnerStart(s);
    ADD_FAILURE() << "no such label";
    return -1;
  }
  static void Keys(std::initializer_list<int> codes) {
    for (int c : codes) CalcPressKey(static_cast<uint8_t>(c));
  }
  static double X() { return CalcGetLevel(0); }
  std::u16string name_;
};

TEST_F(RunnerTest, SimpleProgramEndsReady) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"FUN1").Key({1, kEnterKey, 2, kAdd, kReturn});
  Load();
  EXPECT_EQ(Run(u"FUN1"), kRunReady);
  EXPECT_EQ(X(), 3);
  EXPECT_EQ(CalcStackDepth(), 16);
}

TEST_F(RunnerTest, SumOfOneToN) {
  // n in X: R0 <- n, R1 <- 0; loop: R1 += R0; decr R0 exit; end loop; rcl R1.
  Create();
  ProgramBuilder b(program_);
  b.Label(u"SUM").Sto(0, kR0).Constant(0, u"0").Sto(0, kR1).Step(kLoop);
  b.Rcl(kR0).Sto(1, kR1).Key({kDrop}).Counter(kDecr, kR0, 1).Step(kEndLoop);
  b.Rcl(kR1).Key({kReturn});
  Load();
  for (double n : {1.0, 10.0, 100.0}) {
    CalcPush(n);
    EXPECT_EQ(Run(u"SUM"), kRunReady);
    EXPECT_EQ(X(), n * (n + 1) / 2) << n;
    EXPECT_EQ(CalcGetRegister(kR0), 0);
  }
}

// The runner keeps what it worked out from the code (where each jump lands)
// while the program stays loaded; an edit in between must be seen, or the
// END LOOP would land in the middle of a step.
TEST_F(RunnerTest, EditsToTheLoadedProgramAreRunAsEdited) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"SUM").Sto(0, kR0).Constant(0, u"0").Sto(0, kR1).Step(kLoop);
  b.Rcl(kR0).Sto(1, kR1).Key({kDrop}).Counter(kDecr, kR0, 1).Step(kEndLoop);
  b.Rcl(kR1).Key({kReturn});
  Load();
  CalcPush(10);
  ASSERT_EQ(Run(u"SUM"), kRunReady);
  EXPECT_EQ(X(), 55);

  // "sto R0" out and a second "sto+ R1" into the loop: DECR and END LOOP stay
  // where they were, but the loop now starts four bytes earlier and each pass
  // adds R0 twice.
  Program* p = RunnerProgram();
  ASSERT_EQ(ProgramDeleteStep(p, 1), ERR_NONE);
  const int inLoop = 6;  // after "sto+ R1"
  ASSERT_EQ(ProgramInsertStep(p, inLoop, kSto), ERR_NONE);
  ProgramSetStoreOp(p, inLoop, 1);
  ProgramSetRegister(p, inLoop, kR1);
  ASSERT_EQ(ProgramValidate(p, false).status, ERR_NONE);
  ASSERT_EQ(ProgramBuildLabelTable(p), ERR_NONE);
  CalcSetRegister(kR0, 10);
  ASSERT_EQ(Run(u"SUM"), kRunReady);
  EXPECT_EQ(X(), 110);
}

TEST_F(RunnerTest, EuclidsGcd) {
  // a ENTER b: loop: exit if x=0; swap, R2 <- x; y mod x ... using mod.
  Create();
  ProgramBuilder b(program_);
  b.Label(u"GCD").Step(kLoop);
  b.Cond(kExitIf, kCondX0).Sto(0, kR2).Key({kMod}).Rcl(kR2).Key({kSwap}).Step(kEndLoop);
  b.Key({kDrop, kReturn});
  Load();
  struct Case {
    double a, b, gcd;
  };
  for (Case c : {Case{48, 18, 6}, {17, 5, 1}, {0, 9, 9}, {1071, 462, 21}}) {
    CalcPush(c.a);
    CalcPush(c.b);
    EXPECT_EQ(Run(u"GCD"), kRunReady);
    EXPECT_EQ(X(), c.gcd) << c.a << " " << c.b;
  }
}

TEST_F(RunnerTest, NewtonSquareRoot) {
  // x in X: R0 <- a, R1 <- a; loop: R2 <- (R1 + a/R1)/2; exit if R2 = R1; R1 <- R2.
  Create();
  ProgramBuilder b(program_);
  b.Label(u"ROOT").Sto(0, kR0).Sto(0, kR1).Step(kLoop);
  b.Rcl(kR0).Rcl(kR1).Key({kDiv}).Rcl(kR1).Key({kAdd}).Constant(2, u"2").Key({kDiv}).Sto(0, kR2);
  b.Rcl(kR1).Cond(kExitIf, kCondXEqY).Key({kDrop, kDrop}).Rcl(kR2).Sto(0, kR1).Key({kDrop}).Step(kEndLoop);
  b.Key({kDrop}).Rcl(kR2).Key({kReturn});
  Load();
  for (double a : {2.0, 9.0, 1e10, 0.25}) {
    CalcPush(a);
    EXPECT_EQ(Run(u"ROOT"), kRunReady);
    EXPECT_NEAR(X(), std::sqrt(a), 1e-15 * std::sqrt(a)) << a;
  }
}

TEST_F(RunnerTest, PrimeSieveWithNestedLoopsAndIndirectRegisters) {
  // Marks composites among program variables 20+k (k = 2..n), counting the
  // primes up to n: the inner loop walks multiples through an indirect operand.
  // R0 n, R1 i, R2 j (index of the variable), R3 count.
  Create();
  ProgramBuilder b(program_);
  b.Label(u"PRIMES").Sto(0, kR0).Key({kDrop}).Constant(0, u"0").Sto(0, kR3).Constant(2, u"2").Sto(0, kR1);
  b.Key({kDrop}).Step(kLoop);
  // exit when i > n
  b.Rcl(kR0).Rcl(kR1).Cond(kExitIf, 12 /* x>y */).Key({kDrop, kDrop});
  // if variable(20 + i) = 0: prime
  b.Rcl(kR1).Constant(20, u"20").Key({kAdd}).Sto(0, kR2).Key({kDrop}).Rcl(0x80 | kR2);
  b.Cond(kIf, kCondX0).Key({kDrop});
  b.Constant(1, u"1").Sto(1, kR3).Key({kDrop});
  //   j <- 20 + 2i; loop while j <= 20 + n: variable(j) <- 1; j += i
  b.Rcl(kR1).Rcl(kR1).Key({kAdd}).Constant(20, u"20").Key({kAdd}).Sto(0, kR2).Key({kDrop});
  b.Step(kLoop);
  b.Rcl(kR0).Constant(20, u"20").Key({kAdd}).Rcl(kR2).Cond(kExitIf, 12).Key({kDrop, kDrop});
  b.Constant(1, u"1").Sto(0, 0x80 | kR2).Key({kDrop}).Rcl(kR1).Sto(1, kR2).Key({kDrop});
  b.Step(kEndLoop);
  b.Key({kDrop, kDrop});
  b.Step(kElse);
  b.Key({kDrop});
  b.Step(kEndIf);
  b.Constant(1, u"1").Sto(1, kR1).Key({kDrop});
  b.Step(kEndLoop);
  b.Key({kDrop, kDrop}).Rcl(kR3).Key({kReturn});
  Load();
  CalcPush(100);
  EXPECT_EQ(Run(u"PRIMES"), kRunReady);
  EXPECT_EQ(X(), 25);
  EXPECT_EQ(ProgramGetVariable(RunnerProgram(), 91), 1);  // 91 = 7 x 13 was marked
  EXPECT_EQ(ProgramGetVariable(RunnerProgram(), 97), 0);
}

TEST_F(RunnerTest, LoanTableWithFinancialKeys) {
  // PV, i (percent), N in R0..R2: solves PMT, then sums the interest of the
  // first twelve payments by amortising month by month.
  Create();
  ProgramBuilder b(program_);
  b.Label(u"LOAN").Rcl(kR0).Key({139}).Rcl(kR1).Key({149}).Rcl(kR2).Key({148}).Constant(0, u"0").Key({147});
  b.Key({146}).Sto(0, 10 + 5);  // PMT solved into R15
  b.Constant(0, u"0").Sto(0, 16).Constant(12, u"12").Sto(0, 17).Rcl(kR0).Sto(0, 18);
  b.Step(kLoop);
  b.Rcl(18).Rcl(kR1).Key({kMul}).Constant(100, u"100").Key({kDiv}).Sto(1, 16);  // interest this month
  b.Rcl(15).Key({kAdd}).Sto(1, 18);                                             // balance += interest + pmt
  b.Key({kDrop, kDrop, kDrop}).Counter(kDecr, 17, 1).Step(kEndLoop);
  b.Rcl(16).Key({kReturn});
  Load();
  CalcSetRegister(kR0, 100000);
  CalcSetRegister(kR1, 0.5);
  CalcSetRegister(kR2, 360);
  EXPECT_EQ(Run(u"LOAN"), kRunReady);
  EXPECT_NEAR(CalcGetRegister(15), -599.55052515275, 1e-9);
  // Interest of the first year on a 6 % 30-year loan of 100,000.
  EXPECT_NEAR(X(), 5966.594589556, 1e-6);
}

TEST_F(RunnerTest, GosubNestsTenDeepAndTheEleventhStops) {
  Create();
  ProgramBuilder b(program_);
  // DEEP: R0 counts calls; each level calls the next until the stack overflows.
  b.Label(u"DEEP").Constant(1, u"1").Sto(1, kR0).Key({kDrop}).Jump(kGosub, u"DEEP").Key({kReturn});
  b.Done();
  Load();
  EXPECT_EQ(Run(u"DEEP"), kRunStopped);
  EXPECT_EQ(CalcGetRegister(kR0), 11);
  EXPECT_EQ(RunnerReturnDepth(), kReturnStackDepth);
  EXPECT_EQ(RunnerPosition(), ProgramLabelTarget(RunnerProgram(), 0));  // stopped at the called label
  ASSERT_FALSE(alerts_.empty());
  EXPECT_TRUE(RunnerStoppedOnError()) << "stopped, but by an error";
  // R/S goes on from the label; the overflow is not held against that run.
  RunnerSetPosition(ProgramEndMarker(RunnerProgram()));
  EXPECT_EQ(RunnerContinue(), kRunReady);
  EXPECT_FALSE(RunnerStoppedOnError());
}

TEST_F(RunnerTest, ErrorHandlers) {
  Create();
  ProgramBuilder b(program_);
  // Divides by zero; the handler counts in R0 and tries again while R0 < 2.
  b.Label(u"MAIN").Jump(kOnError, u"H").Label(u"TRY").Key({1, kEnterKey, 0, kDiv, kReturn});
  b.Label(u"H").Constant(1, u"1").Sto(1, kR0).Key({kDrop}).Rcl(kR0).Constant(2, u"2");
  b.Cond(kIf, 12 /* x>y */).Jump(kGoto, u"TRY");
  b.Step(kEndIf);
  b.Key({kReturn});
  b.Label(u"NOH").Jump(kOnError, u"").Key({kDiv, kReturn});
  b.Done();
  Load();
  CalcSetRegister(kR0, 0);
  EXPECT_EQ(Run(u"MAIN"), kRunReady);
  EXPECT_EQ(CalcGetRegister(kR0), 2);  // the handler stayed set for the second error
  EXPECT_FALSE(CalcTestStatus(kStatusError));

  RunnerUnload();
  ASSERT_EQ(RunnerLoad(name_), ERR_NONE);
  CalcReset();
  CalcPush(0);
  EXPECT_EQ(Run(u"NOH"), kRunError);
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  const uint32_t failing = RunnerPosition();
  EXPECT_EQ(ProgramRecordBytes(RunnerProgram())[failing], kDiv);
  // Continuing repeats the failing step.
  CalcSetStatus(kStatusError, false);
  CalcPush(4);
  EXPECT_EQ(RunnerContinue(), kRunReady);
}

TEST_F(RunnerTest, ConditionalChainsTakeTheFirstTrueBranch) {
  Create();
  ProgramBuilder b(program_);
  // x < 0 -> 1; x = 0 -> 2; x > 0 and x < 10 -> 3; else 4.
  b.Label(u"SIGN").Cond(kIf, 4 /* x<0 */).Constant(1, u"1");
  b.Cond(kElseIf, kCondX0).Constant(2, u"2");
  b.Cond(kElseIf, kCondXGt0).Constant(3, u"3");
  b.Step(kElse);
  b.Constant(4, u"4");
  b.Step(kEndIf);
  b.Key({kReturn});
  Load();
  struct Case {
    double x, result;
  };
  for (Case c : {Case{-5, 1}, {0, 2}, {7, 3}}) {
    CalcReset();
    CalcPush(c.x);
    EXPECT_EQ(Run(u"SIGN"), kRunReady);
    EXPECT_EQ(X(), c.result) << c.x;
    EXPECT_EQ(CalcGetLevel(1), c.x) << c.x;  // only the chosen branch pushed
  }
  CalcReset();
  CalcPush(NAN);  // no condition holds: the ELSE branch
  Run(u"SIGN");
  EXPECT_EQ(X(), 4);
}

TEST_F(RunnerTest, CountersAndSkips) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"LOOP3").Constant(0, u"0").Sto(0, kR1).Key({kDrop}).Step(kLoop);
  b.Counter(kDecr, kR0, 1).Constant(1, u"1").Sto(1, kR1).Key({kDrop}).Step(kEndLoop);
  b.Key({kReturn});
  b.Label(u"SKIP").Counter(kIncr, kR0, 3).Constant(10, u"10").Constant(20, u"20").Key({kReturn});
  Load();
  CalcSetRegister(kR0, 3);
  Run(u"LOOP3");
  EXPECT_EQ(CalcGetRegister(kR0), 0);
  EXPECT_EQ(CalcGetRegister(kR1), 2);  // the body ran twice
  CalcSetRegister(kR0, 0);
  // Starting at 0 the first DECR goes to -1 without crossing from above: the
  // loop only ends once the counter is huge. Stop it through the step mode.
  RunnerSetMode(kModeStep);
  Run(u"LOOP3");
  for (int i = 0; i < 40; ++i) RunnerContinue();
  RunnerSetMode(kModeNormal);
  EXPECT_LT(CalcGetRegister(kR0), -1);

  CalcReset();
  CalcSetRegister(kR0, -1);
  Run(u"SKIP");  // -1 -> 0 with "skip": the 10 is skipped
  EXPECT_EQ(X(), 20);
  EXPECT_EQ(CalcGetLevel(1), 0);
}

TEST_F(RunnerTest, IndirectOperands) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"IND").Constant(42, u"42").Sto(0, 0x80 | kR5).Key({kReturn});
  Load();
  CalcSetRegister(kR5, 25);
  Run(u"IND");
  EXPECT_EQ(ProgramGetVariable(RunnerProgram(), 5), 42);  // variable F
  CalcSetRegister(kR5, -3);
  Run(u"IND");
  EXPECT_EQ(CalcGetRegister(kR3), 42);
  CalcSetRegister(kR5, 1023);
  Run(u"IND");
  EXPECT_EQ(ProgramGetVariable(RunnerProgram(), 1003), 42);
  CalcSetRegister(kR5, 2000);
  EXPECT_EQ(Run(u"IND"), kRunError);
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  EXPECT_EQ(RegisterRead(kX), 42);  // stack level X through an operand
}

TEST_F(RunnerTest, ReadOnlyProgramsRunButRefuseVariableStores) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"V").Constant(1, u"1").Sto(0, kVarA).Key({kReturn});
  ASSERT_EQ(ProgramValidate(program_, false).status, ERR_NONE);
  name_ = ProgramInfo(program_).name;
  CloseProgram();
  std::string path = StoreFolderPath(0) + "/" + std::string(name_.begin(), name_.end()) + ".pdb";
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  ASSERT_EQ(RunnerLoad(name_), ERR_NONE);
  EXPECT_TRUE(ProgramIsReadOnly(RunnerProgram()));
  EXPECT_EQ(Run(u"V"), kRunError);
}

TEST_F(RunnerTest, StopThenRunStopContinuesAfterIt) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"S").Constant(1, u"1").Key({kStop}).Constant(2, u"2").Key({kAdd, kReturn});
  Load();
  EXPECT_EQ(Run(u"S"), kRunStopped);
  EXPECT_FALSE(RunnerStoppedOnError());
  EXPECT_EQ(X(), 1);
  EXPECT_EQ(OperationLabel(155), u"R/S");
  EXPECT_EQ(RunnerContinue(), kRunReady);
  EXPECT_EQ(X(), 3);
  EXPECT_EQ(OperationLabel(155), u"\\S +");
}

TEST_F(RunnerTest, PromptAndShow) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"P").Text(kShow, u"Rate please").Text(kPrompt, u"Rate?").Key({kReturn});
  b.Label(u"Q").Text(kPromptOld, u"Value?").Key({kReturn});
  Load();
  struct Reply {
    const char* keys;
    bool enter;
  };
  static Reply reply;
  static std::u16string asked;
  RunnerHooks hooks;
  hooks.prompt = [](void*, const std::u16string& text, bool) {
    asked = text;
    for (const char* k = reply.keys; *k; ++k) CalcPressKey(KeyCharToOperation(static_cast<char16_t>(*k)));
    return reply.enter;
  };
  RunnerSetHooks(hooks);

  reply = {"", true};  // Enter without keying: X stays
  CalcPush(7);
  EXPECT_EQ(Run(u"P"), kRunReady);
  EXPECT_EQ(asked, u"Rate?");
  EXPECT_EQ(X(), 7);
  EXPECT_EQ(CalcGetAnnunciator(), u"Rate please");

  reply = {"5", true};  // keyed 5 replaces X, Y unchanged, input set
  CalcPush(9);
  CalcPush(7);
  EXPECT_EQ(Run(u"P"), kRunReady);
  EXPECT_EQ(X(), 5);
  EXPECT_EQ(CalcGetLevel(1), 9);
  EXPECT_TRUE(CalcTestStatus(kStatusInput));

  reply = {"5", true};  // PROMPT* lifts
  CalcReset();
  CalcPush(7);
  EXPECT_EQ(Run(u"Q"), kRunReady);
  EXPECT_EQ(X(), 5);
  EXPECT_EQ(CalcGetLevel(1), 7);

  reply = {"5", false};  // Cancel: the program takes its error path
  CalcReset();
  EXPECT_EQ(Run(u"Q"), kRunError);
  EXPECT_FALSE(CalcTestStatus(kStatusEntry));
}

// The hook's findings, poll by poll, against what the run does: a key or tap
// asks (naming the program), OK stops and Cancel goes on until the next one
// asks again; a closing application ends the run without a question.
TEST_F(RunnerTest, InterruptionAsksAndStops) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"FOREVER").Step(kLoop);
  b.Key({20}).Step(kEndLoop);
  Load();
  using I = RunnerInterruption;
  struct Case {
    std::vector<I> polls;  // what each poll finds; the last repeats
    std::vector<int> answers;
    size_t questions;
  };
  const Case cases[] = {
      {{I::kNone, I::kAsk}, {kAlertOk}, 1},
      {{I::kAsk, I::kNone, I::kAsk}, {kAlertCancel, kAlertOk}, 2},
      {{I::kNone, I::kNone, I::kStop}, {}, 0},
  };
  static const Case* current;
  static size_t polls, answered;
  for (const Case& c : cases) {
    current = &c;
    polls = answered = 0;
    RunnerHooks hooks;
    hooks.interruption = [](void*) { return current->polls[std::min(polls++, current->polls.size() - 1)]; };
    RunnerSetHooks(hooks);
    alerts_.clear();
    AlertSetPresenter(
        [](void* context, const AlertMessage& m) {
          static_cast<std::vector<std::u16string>*>(context)->push_back(std::u16string(m.title) + u": " +
                                                                        std::u16string(m.text));
          return answered < current->answers.size() ? current->answers[answered++] : kAlertOk;
        },
        &alerts_);
    EXPECT_EQ(Run(u"FOREVER"), kRunReady);
    EXPECT_EQ(polls, c.polls.size());
    ASSERT_EQ(alerts_.size(), c.questions);
    for (const std::u16string& a : alerts_) {
      const std::u16string name = ProgramDisplayName(name_);
      EXPECT_EQ(a, u"Program Running: The program '" + name + u"' is still running. Stop it now? Continue lets it go on.");
      EXPECT_EQ(a.find(u"nbrQ"), std::u16string::npos);
    }
  }
}

// A loop around a PAUSE makes few steps a second: the user is looked for
// after each pause, not 256 steps (minutes of pauses) later.
TEST_F(RunnerTest, TheUserIsLookedForAfterEachPause) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"WAIT").Step(kLoop);
  b.Step(kPause);
  b.Step(kEndLoop);
  Load();
  static int pauses;
  pauses = 0;
  RunnerHooks hooks;
  // Longer than the 100 ms between looks, as the two seconds are.
  hooks.pause = [](void*) {
    ++pauses;
    std::this_thread::sleep_for(std::chrono::milliseconds(110));
  };
  hooks.interruption = [](void*) { return RunnerInterruption::kStop; };
  RunnerSetHooks(hooks);
  EXPECT_EQ(Run(u"WAIT"), kRunReady);
  EXPECT_EQ(pauses, 1);
}

// The debugger's run mode stays with the program through an unload and a
// load (the editor's round trip), and only then.
TEST_F(RunnerTest, TheRunModeStaysWithTheProgramUnloadedLast) {
  Create();
  ProgramBuilder(program_).Label(u"A").Key({kReturn});
  Load();
  const std::u16string first = name_;
  ASSERT_EQ(RunnerUnload(), ERR_NONE);
  Create();
  ProgramBuilder(program_).Label(u"B").Key({kReturn});
  Load();
  const std::u16string second = name_;
  ASSERT_EQ(RunnerUnload(), ERR_NONE);

  ASSERT_EQ(RunnerLoad(first), ERR_NONE);
  EXPECT_EQ(RunnerMode(), kModeNormal);
  RunnerSetMode(kModeBreak);
  ASSERT_EQ(RunnerUnload(), ERR_NONE);
  ASSERT_EQ(RunnerLoad(first), ERR_NONE);
  EXPECT_EQ(RunnerMode(), kModeBreak) << "given back";
  ASSERT_EQ(RunnerUnload(), ERR_NONE);
  ASSERT_EQ(RunnerLoad(second), ERR_NONE);
  EXPECT_EQ(RunnerMode(), kModeNormal) << "another program";
  ASSERT_EQ(RunnerUnload(), ERR_NONE);
  ASSERT_EQ(RunnerLoad(first), ERR_NONE);
  EXPECT_EQ(RunnerMode(), kModeNormal) << "another program came between";
}

TEST_F(RunnerTest, UnvalidatedProgramsDoNotLoad) {
  Create();
  ProgramSetFlags(program_, ProgramFlags(program_) | kProgUnvalidated);
  name_ = ProgramInfo(program_).name;
  CloseProgram();
  EXPECT_EQ(RunnerLoad(name_), ERR_PROG_UNVALIDATED);
  EXPECT_FALSE(RunnerIsLoaded());
  EXPECT_EQ(RunnerLoad(u"nbrQNo such"), ERR_DB_NOT_FOUND);
}

TEST_F(RunnerTest, FourLevelStackWhileTheProgramRuns) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"D").Key({1, kEnterKey, 2, kEnterKey, 3, kEnterKey, 4, kEnterKey, 5, kReturn});
  ProgramSetFlags(program_, ProgramFlags(program_) & ~kProgFullStack);
  Load();
  CalcSetLevel(4, 9);
  Run(u"D");
  EXPECT_EQ(CalcGetLevel(3), 2);  // 1 fell off the 4-level stack
  EXPECT_EQ(CalcGetLevel(4), 9);  // and level 4 took no part
  EXPECT_EQ(CalcStackDepth(), 16);  // the user's setting is back
}

TEST_F(RunnerTest, JumpsIntoTheMiddleOfAStepRaiseAnError) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"J").Step(kLoop);
  b.Key({20}).Step(kEndLoop);
  b.Key({kReturn});
  Load();
  // Corrupt the END LOOP's offset so that it points one byte into the LOOP's label.
  Program* p = RunnerProgram();
  const uint32_t endLoop = ProgramStepAt(p, 3);
  uint8_t bad[2];
  WriteOffset(bad, static_cast<int16_t>(static_cast<int64_t>(ProgramStepAt(p, 0) + 1) - endLoop));
  ASSERT_EQ(ProgramEdit(p, EditKind::kOverwrite, bad, 2, endLoop + 2), ERR_NONE);
  EXPECT_EQ(Run(u"J"), kRunError);
  EXPECT_EQ(RunnerPosition(), endLoop);
}

}  // namespace
