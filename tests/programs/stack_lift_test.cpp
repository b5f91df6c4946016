// Stack lift, the rule RPN users keep in mind: every operation that leaves a
// result in X enables it, so the next number goes above the result; ENTER,
// CLx, Σ+ and Σ- disable it, so the next number replaces X; STO and
// operations that change no stack value leave it as it was. Checked for an
// operation of every class, keyed and inside a running program, after
// "op number", "ENTER op number" and "CLx op number", with every kind of
// number or pushed value, on the 16-level and the 4-level stack.
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine/scientific.h"
#include "engine/statistics.h"
#include "tests/programs/program_fixture.h"

namespace {

enum class Lift { kEnables, kDisables, kKeeps };

struct Op {
  const char* name;
  std::vector<uint8_t> keys;  // as keyed
  Lift lift;
  // The same operation as program steps; empty when the keys are the steps,
  // and no function when it has no program form (RCL arithmetic).
  std::function<void(ProgramBuilder&)> steps = {};
  bool keyOnly = false;
  bool failsOnZero = false;  // an error when X is 0 (after CLx)
};

// Codes used below.
constexpr uint8_t kEnter = 21, kClx = 28, kSto = 33, kRcl = 34, kLastX = 30, kPi = 109, kPoint = 17, kEex = 18;

const std::vector<Op>& Operations() {
  static const std::vector<Op> ops = {
      // unary
      {"sqrt", {108}, Lift::kEnables},
      {"sq", {107}, Lift::kEnables},
      {"abs", {97}, Lift::kEnables},
      {"exp", {102}, Lift::kEnables},
      {"inv", {106}, Lift::kEnables, {}, false, true},
      {"frac", {114}, Lift::kEnables},
      {"chop", {115}, Lift::kEnables},
      {"cbrt", {122}, Lift::kEnables},
      {"fact", {161}, Lift::kEnables},
      {"H.MS", {118}, Lift::kEnables},
      {"atanh", {137}, Lift::kEnables},
      {"angle (a mode, returning the old one)", {77}, Lift::kEnables},
      // positive
      {"ln", {100}, Lift::kEnables, {}, false, true},
      {"log", {99}, Lift::kEnables, {}, false, true},
      {"ln1p", {101}, Lift::kEnables},
      // inverse-trig and trig
      {"asin", {128}, Lift::kEnables},
      {"atan", {130}, Lift::kEnables},
      {"sin", {125}, Lift::kEnables},
      {"cos", {126}, Lift::kEnables},
      {"tan", {127}, Lift::kEnables},
      {"acos", {129}, Lift::kEnables},
      // binary
      {"+", {93}, Lift::kEnables},
      {"-", {94}, Lift::kEnables},
      {"*", {95}, Lift::kEnables},
      {"/", {96}, Lift::kEnables, {}, false, true},
      {"ytox", {105}, Lift::kEnables},
      {"mod", {98}, Lift::kEnables},
      {"and", {83}, Lift::kEnables},
      {"atan2", {131}, Lift::kEnables},
      {"R->P", {119}, Lift::kEnables},
      {"P->R", {120}, Lift::kEnables},
      // plain operations that leave a result
      {"chs", {19}, Lift::kEnables},
      {"%", {163}, Lift::kEnables},
      {"% ch", {162}, Lift::kEnables},
      {"mean", {157}, Lift::kEnables},
      {"std", {158}, Lift::kEnables},
      {"lastx", {kLastX}, Lift::kEnables},
      {"pi", {kPi}, Lift::kEnables},
      {"rand", {160}, Lift::kEnables},
      {"x<>y", {25}, Lift::kEnables},
      {"rolldown", {23}, Lift::kEnables},
      {"rollup", {22}, Lift::kEnables},
      {"drop", {24}, Lift::kEnables},
      {"RCL 1", {kRcl, 1}, Lift::kEnables, [](ProgramBuilder& b) { b.Rcl(1); }},
      {"RCL + 1", {kRcl, 93, 1}, Lift::kEnables, nullptr, true},
      {"RCL x . 2", {kRcl, 95, kPoint, 2}, Lift::kEnables, nullptr, true},
      {"annuity (a mode, returning the old one)", {143}, Lift::kEnables},
      // the ones that disable it
      {"enter", {kEnter}, Lift::kDisables},
      {"clx", {kClx}, Lift::kDisables},
      {"stats+", {155}, Lift::kDisables},
      {"stats-", {156}, Lift::kDisables},
      // the ones that change no stack value
      {"STO 1", {kSto, 1}, Lift::kKeeps, [](ProgramBuilder& b) { b.Sto(0, 1); }},
      {"STO + 1", {kSto, 93, 1}, Lift::kKeeps, [](ProgramBuilder& b) { b.Sto(1, 1); }},
      {"clreg", {26}, Lift::kKeeps},
      {"p<>s", {27}, Lift::kKeeps},
      {"clstats", {159}, Lift::kKeeps},
      {"nop", {20}, Lift::kKeeps},
      {"dec", {81}, Lift::kKeeps},
      {"hex then dec", {78, 81}, Lift::kKeeps},
  };
  return ops;
}

struct Follower {
  const char* name;
  std::vector<uint8_t> keys;
  std::function<void(ProgramBuilder&)> steps;  // empty: the keys are the steps
  double value;                                // NaN: last X as it stood; kR1: R1 as it stood
};

constexpr double kR1 = -1234.5;

const std::vector<Follower>& Followers() {
  static const std::vector<Follower> followers = {
      {"7", {7}, [](ProgramBuilder& b) { b.Constant(7, u"7"); }, 7},
      {"digit 7", {7}, {}, 7},
      {".5", {kPoint, 5}, {}, 0.5},
      {"EEX 2", {kEex, 2}, {}, 100},
      {"pi", {kPi}, {}, std::numbers::pi},
      {"RCL 1", {kRcl, 1}, [](ProgramBuilder& b) { b.Rcl(1); }, kR1},
      {"lastx", {kLastX}, {}, NAN},
  };
  return followers;
}

enum class Prefix { kNone, kEnter, kClx };
constexpr Prefix kPrefixes[] = {Prefix::kNone, Prefix::kEnter, Prefix::kClx};
const char* PrefixName(Prefix p) { return p == Prefix::kNone ? "" : p == Prefix::kEnter ? "ENTER " : "CLx "; }

struct Levels {
  double x, y, z, t, lastX, r1;
  bool liftDisabled;
};

Levels Read() {
  CalcFinishEntry();
  return {CalcGetLevel(0),           CalcGetLevel(1),    CalcGetLevel(2),
          CalcGetLevel(3),           CalcGetLevel(kLastXLevel), CalcGetRegister(1),
          CalcTestStatus(kStatusOverwrite) != 0};
}

class StackLiftTest : public ProgramTest {
 protected:
  // T = 4, Z = 3, Y = 2, X = 0.5, last X = 9, R1 = 5, and two points summed,
  // so every operation above has what it needs.
  void Start(bool fourLevels) {
    CalcReset();
    RandomReset();
    CalcSetPrefFlags(kPrefFourLevelStack, fourLevels);
    for (double v : {4.0, 3.0, 2.0, 0.5}) CalcPush(v);
    CalcSetLevel(kLastXLevel, 9);
    CalcSetRegister(1, 5);
    CalcSetRegister(12, 0.25);  // R2 of the upper bank, for RCL x . 2
    CalcSetRegister(kRegCount, 2);
    CalcSetRegister(kRegSumX, 4);
    CalcSetRegister(kRegSumX2, 10);
    CalcSetRegister(kRegSumY, 6);
    CalcSetRegister(kRegSumY2, 20);
  }

  static void Keys(const std::vector<uint8_t>& keys) {
    for (uint8_t k : keys) CalcPressKey(k);
  }

  // What the number must have done to the state the operation left.
  static void ExpectFollows(const Levels& after, const Levels& got, double value, bool liftDisabled,
                            const std::string& what) {
    const double pushed = std::isnan(value) ? after.lastX : value == kR1 ? after.r1 : value;
    EXPECT_EQ(got.x, pushed) << what;
    if (liftDisabled) {  // the number replaced X
      EXPECT_EQ(got.y, after.y) << what;
      EXPECT_EQ(got.z, after.z) << what;
      EXPECT_EQ(got.t, after.t) << what;
    } else {  // the number went above the result
      EXPECT_EQ(got.y, after.x) << what;
      EXPECT_EQ(got.z, after.y) << what;
      EXPECT_EQ(got.t, after.z) << what;
    }
    EXPECT_EQ(got.lastX, after.lastX) << what;
    EXPECT_FALSE(got.liftDisabled) << what;
  }

  static bool ExpectedDisabled(const Op& op, Prefix prefix) {
    switch (op.lift) {
      case Lift::kEnables: return false;
      case Lift::kDisables: return true;
      case Lift::kKeeps: return prefix != Prefix::kNone;
    }
    return false;
  }

  static void PrefixKeys(Prefix p) {
    if (p == Prefix::kEnter) CalcPressKey(kEnter);
    if (p == Prefix::kClx) CalcPressKey(kClx);
  }
};

TEST_F(StackLiftTest, KeyedNumbersNeverOverwriteAResult) {
  for (bool four : {false, true}) {
    for (const Op& op : Operations()) {
      for (Prefix prefix : kPrefixes) {
        if (prefix == Prefix::kClx && op.failsOnZero) continue;
        for (const Follower& f : Followers()) {
          const std::string what = std::string(four ? "4 levels: " : "16 levels: ") + PrefixName(prefix) + op.name +
                                   " " + f.name;
          Start(four);
          PrefixKeys(prefix);
          Keys(op.keys);
          ASSERT_FALSE(CalcTestStatus(kStatusError)) << what;
          const Levels after = Read();
          EXPECT_EQ(after.liftDisabled, ExpectedDisabled(op, prefix)) << what;
          Keys(f.keys);
          ExpectFollows(after, Read(), f.value, after.liftDisabled, what);
        }
      }
    }
  }
}

// The same inside programs: the prefix as steps of the program, or keyed by
// the user before the label runs ("2 ENTER" then a label that takes a root).
TEST_F(StackLiftTest, ProgramStepsFollowTheSameRule) {
  for (const Op& op : Operations()) {
    if (op.keyOnly) continue;
    Create();
    ProgramBuilder b(program_);
    auto addOp = [&] {
      if (op.steps)
        op.steps(b);
      else
        for (uint8_t k : op.keys) b.Step(k);
    };
    // Label "pN": prefix p (0 none, 1 enter, 2 clx) then the operation, then
    // follower N (or none when N is "-").
    auto name = [](int p, int f) {
      return std::u16string(1, static_cast<char16_t>(u'a' + p)) +
             (f < 0 ? std::u16string(u"-") : std::u16string(1, static_cast<char16_t>(u'0' + f)));
    };
    for (int p = 0; p < 3; ++p) {
      for (int f = -1; f < static_cast<int>(Followers().size()); ++f) {
        b.Label(name(p, f));
        if (p == 1) b.Step(kEnter);
        if (p == 2) b.Step(kClx);
        addOp();
        if (f >= 0) {
          const Follower& follower = Followers()[static_cast<size_t>(f)];
          if (follower.steps)
            follower.steps(b);
          else
            for (uint8_t k : follower.keys) b.Step(k);
        }
        b.Step(step::kReturn);
      }
    }
    b.Done();
    ASSERT_EQ(ProgramValidate(program_, false).status, ERR_NONE) << op.name;
    const std::u16string set = ProgramInfo(program_).name;
    ASSERT_EQ(CloseProgram(), ERR_NONE);
    ASSERT_EQ(RunnerLoad(set), ERR_NONE);
    Program* loaded = RunnerProgram();
    auto run = [&](const std::u16string& label) {
      for (int s = 0; s < ProgramSymbolCount(loaded); ++s)
        if (ProgramSymbolText(loaded, s) == label) return RunnerStart(s);
      ADD_FAILURE() << "no label";
      return -1;
    };

    for (bool four : {false, true}) {
      const uint16_t flags = ProgramFlags(loaded);
      ProgramSetFlags(loaded, four ? flags & ~kProgFullStack : flags | kProgFullStack);
      for (int p = 0; p < 3; ++p) {
        for (bool keyedPrefix : {false, true}) {
          if (keyedPrefix && p == 0) continue;
          const Prefix prefix = kPrefixes[p];
          if (prefix == Prefix::kClx && op.failsOnZero) continue;
          // A keyed prefix runs the label without one.
          const int label = keyedPrefix ? 0 : p;
          for (int f = 0; f < static_cast<int>(Followers().size()); ++f) {
            const Follower& follower = Followers()[static_cast<size_t>(f)];
            const std::string what = std::string(four ? "4 levels: " : "16 levels: ") +
                                     (keyedPrefix ? "keyed " : "") + PrefixName(prefix) + op.name + " " +
                                     follower.name;
            Start(four);
            if (keyedPrefix) PrefixKeys(prefix);
            ASSERT_EQ(run(name(label, -1)), kRunReady) << what;
            const Levels after = Read();
            EXPECT_EQ(after.liftDisabled, ExpectedDisabled(op, prefix)) << what;

            Start(four);
            if (keyedPrefix) PrefixKeys(prefix);
            ASSERT_EQ(run(name(label, f)), kRunReady) << what;
            ExpectFollows(after, Read(), follower.value, after.liftDisabled, what);
          }
        }
      }
    }
    ASSERT_EQ(RunnerUnload(), ERR_NONE);
  }
}

// The sequences users meet first, with their results.
TEST_F(StackLiftTest, EverydaySequencesGiveTheirResults) {
  struct Case {
    const char* what;
    std::vector<uint8_t> keys;
    double x;
  };
  const double root2 = std::sqrt(2.0);
  const Case cases[] = {
      {"2 ENTER sqrt 3 +", {2, kEnter, 108, 3, 93}, root2 + 3},
      {"3 ENTER sq LASTx +", {3, kEnter, 107, kLastX, 93}, 12},
      {"2 ENTER sqrt STO 1 3 +", {2, kEnter, 108, kSto, 1, 3, 93}, root2 + 3},
      {"5 ENTER CHS 1 +", {5, kEnter, 19, 1, 93}, -4},
      {"50 ENTER % 1 +", {5, 0, kEnter, 163, 1, 93}, 26},
      {"9 CLx COS 5 +", {9, kClx, 126, 5, 93}, 6},
      {"2 ENTER sqrt pi *", {2, kEnter, 108, kPi, 95}, root2 * std::numbers::pi},
      {"5 ENTER 3 + (ENTER's copy replaced)", {5, kEnter, 3, 93}, 8},
      {"5 ENTER HEX 3 + (a base change keeps it)", {5, kEnter, 78, 3, 93}, 8},
      {"9 ENTER CLx 4 + (CLx's zero replaced)", {9, kEnter, kClx, 4, 93}, 13},
  };
  for (const Case& c : cases) {
    CalcReset();
    Keys(c.keys);
    EXPECT_EQ(CalcGetX(), c.x) << c.what;
  }
}

// One-variable data: each count n in X is replaced by the next x, so it never
// becomes a y, and the y sums stay 0.
TEST_F(StackLiftTest, SummingOneVariableLeavesTheYSumsAlone) {
  for (bool four : {false, true}) {
    CalcReset();
    CalcSetPrefFlags(kPrefFourLevelStack, four);
    Keys({1, 0, 155, 2, 0, 155, 2, 0, 156});  // 10 Σ+ 20 Σ+ 20 Σ-
    EXPECT_EQ(CalcGetRegister(kRegCount), 1);
    EXPECT_EQ(CalcGetRegister(kRegSumX), 10);
    EXPECT_EQ(CalcGetRegister(kRegSumX2), 100);
    EXPECT_EQ(CalcGetRegister(kRegSumY), 0);
    EXPECT_EQ(CalcGetRegister(kRegSumY2), 0);
    EXPECT_EQ(CalcGetRegister(kRegSumXY), 0);
    Keys({3, 0, 155, 157});  // 30 Σ+ mean
    EXPECT_EQ(CalcGetX(), 20);
    EXPECT_EQ(CalcGetY(), 0);  // the mean of y
    // Two-variable points are still y ENTER x Σ+.
    CalcReset();
    Keys({2, kEnter, 1, 155, 4, kEnter, 3, 155});
    EXPECT_EQ(CalcGetRegister(kRegSumY), 6);
    EXPECT_EQ(CalcGetRegister(kRegSumXY), 14);
  }
}

}  // namespace
