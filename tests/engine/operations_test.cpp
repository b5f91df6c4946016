/*
 * Checks the table that gives each operation code its texts and class, then what the operations do
 * to the calculator. The class decides which kind of handler a code accepts, how operands leave
 * the stack and which guards apply. A test that needs a function therefore installs its handler
 * first, sets up stack and modes, executes the code and reads the state back. Engine calls share
 * that state, so loops over modes or arguments start with a reset.
 */
#include "engine/operations.h"

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "engine/key_press.h"
#include "tests/engine/engine_fixture.h"

namespace {

using OperationsTest = EngineTest;

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST_F(OperationsTest, NameTableRowsAreExact) {
  struct Row {
    int code;
    const char* keyword;
    const char* label;
    const char* text;
    OperationClass cls;
  };
  // A %s marks the place of an argument in a program step: sto takes two, on error one. An empty
  // text means the code lacks that form; 33 has the key label STO but no keyword or step text.
  const Row rows[] = {
      {0, "0", "0", "0", kClassPlain},
      {16, "=const", "", "=%s", kClassStep},
      {17, ".", "\\.", ".", kClassPlain},
      {25, "x<>y", "\\x\\>\\y", "x<>y", kClassPlain},
      {28, "clx", "CL\\X", "clx", kClassPlain},
      {31, "sto", "STO", "sto %s %s", kClassStep},
      {33, "", "STO", "", kClassPlain},
      {41, "on error", "", "on error goto %s", kClassFlow},
      {43, "stop", "R/S", "stop", kClassFlow},
      {57, "continue", "", "continue if %s", kClassFlow},
      {67, "", "", "", kClassNone},
      {75, "dsp", "", "dsp", kClassUnary},
      {94, "-", "\\|", "-", kClassBinary},
      {99, "log", "LOG", "log", kClassPositive},
      {103, "expm1", "\\e\\p-1", "expm1", kClassUnary},
      {128, "asin", "SIN\\1", "asin", kClassInverseTrig},
      {129, "acos", "COS\\1", "acos", kClassTrig},
      {130, "atan", "TAN\\1", "atan", kClassInverseTrig},
      {131, "atan2", "ATAN2", "atan2", kClassBinary},
      {145, "", "B/E", "", kClassPlain},
      {150, "TEST", "", "TEST", kClassStep},
      {155, "stats+", "\\S +", "stats+", kClassPlain},
      {159, "clstats", "CL \\S", "clstats", kClassPlain},
      {162, "% ch", "% CH", "% ch", kClassPlain},
      {163, "%", "%", "%", kClassPlain},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Narrow(OperationKeyword(r.code)), r.keyword) << r.code;
    EXPECT_EQ(Narrow(OperationLabel(r.code)), r.label) << r.code;
    EXPECT_EQ(Narrow(OperationText(r.code)), r.text) << r.code;
    EXPECT_EQ(OperationClassOf(r.code), r.cls) << r.code;
  }
}

TEST_F(OperationsTest, ClassesCoverTheWholeTable) {
  std::map<OperationClass, int> count;
  // Counting fixes the size of whole classes, so a code moved into or out of a counted class fails
  // here even without a row in the table above.
  for (int code = 0; code < kOperationCount; ++code) ++count[OperationClassOf(code)];
  EXPECT_EQ(count[kClassNone], 10);  // 67-70, 73, 88, 151-154
  EXPECT_EQ(count[kClassBinary], 12);
  EXPECT_EQ(count[kClassFlow], 14);
  EXPECT_EQ(count[kClassStep], 8);
  EXPECT_EQ(count[kClassPositive], 3);
  EXPECT_EQ(count[kClassInverseTrig], 2);
  EXPECT_EQ(count[kClassTrig], 4);
  EXPECT_EQ(OperationClassOf(164), kClassNone);
}

TEST_F(OperationsTest, PointLabelShowsTheLocaleSeparator) {
  CalcSetSeparators(u',', u'.');
  EXPECT_EQ(OperationLabel(17), u"\\,");
  EXPECT_EQ(OperationKeyword(17), u".");  // keywords are not "\." and stay as stored
}

TEST_F(OperationsTest, StatsKeyReadsRunStopWhileAProgramIsStopped) {
  // A lambda without captures can still read a static variable. Changing it after the query is
  // installed shows that the label asks again at each call and keeps no earlier answer.
  static bool stopped = false;
  OperationSetProgramStoppedQuery([] { return stopped; });
  EXPECT_EQ(OperationLabel(155), u"\\S +");
  stopped = true;
  EXPECT_EQ(OperationLabel(155), u"R/S");
}

TEST_F(OperationsTest, CategoryListsHaveTheirSizesAndNoRepeats) {
  const int sizes[kCategoryCount] = {130, 20, 14, 24, 12, 33, 13, 7, 9, 5};
  std::set<int> listed;
  for (int category = 0; category < kCategoryCount; ++category) {
    EXPECT_EQ(CategoryCount(category), sizes[category]) << category;
    std::set<int> seen;
    for (int i = 0; i < CategoryCount(category); ++i) {
      int code = CategoryMember(category, i);
      // insert reports false for a code already present. Only a repeat within one category is an
      // error; a code may stand in several, as 139 does.
      EXPECT_TRUE(seen.insert(code).second) << category << " repeats " << code;
      listed.insert(code);
    }
    EXPECT_EQ(CategoryMember(category, CategoryCount(category)), kOperationNone);
  }
  EXPECT_EQ(CategoryMember(0, 0), 97);
  EXPECT_EQ(CategoryMember(0, 129), 96);
  EXPECT_EQ(CategoryMember(3, 23), 43);
  EXPECT_EQ(CategoryCount(10), 0);

  // Everything outside "All" is a key-only, obsolete or unused code.
  std::set<int> all;
  for (int i = 0; i < CategoryCount(0); ++i) all.insert(CategoryMember(0, i));
  const std::set<int> unlisted = {33, 34, 36, 37, 47, 48, 49, 62, 63, 64, 65, 66, 67, 68, 69,
                                  70, 73, 86, 87, 88, 90, 91, 92, 121, 138, 139, 140, 141, 142,
                                  145, 150, 151, 152, 153, 154};
  // The two sides must differ, so a code is either in category 0 or in unlisted, not both. The
  // condition takes 139 out of unlisted, which puts it in category 0. The numbers agree: 130
  // listed codes and 34 others make 164, codes 0 to 163.
  for (int code = 0; code < kOperationCount; ++code)
    EXPECT_NE(all.count(code), unlisted.count(code) && code != 139) << code;
  EXPECT_TRUE(all.count(139));  // PV is offered under "Financial" and "All"
}

TEST_F(OperationsTest, ReservedAndOutOfRangeCodesChangeNothing) {
  // On a fresh state a code that clears something could go unnoticed, so the stack, a register and
  // a status flag get values first.
  PushAll({1, 2, 3});
  CalcSetRegister(4, 4);
  CalcSetStatus(kStatusOverwrite, true);
  const std::vector<uint8_t> before = Snapshot();
  for (int code : {67, 68, 69, 70, 73, 88, 151, 152, 153, 154, 164, 200, 255}) {
    uint8_t step[4] = {static_cast<uint8_t>(code), 1, 2, 3};
    EXPECT_EQ(CalcExecute(step), -1);
    EXPECT_EQ(Snapshot(), before) << code;
  }
  // The "nothing" codes leave everything as it was as well.
  for (int code : {20, 36, 37, 48, 49, 62, 63, 64, 65, 66, 86, 121, 150}) {
    uint8_t step[4] = {static_cast<uint8_t>(code), 0, 0, 0};
    CalcExecute(step);
    EXPECT_EQ(Snapshot(), before) << code;
  }
}

// A stand-in binary handler: fails on a zero divisor like division does.
double TestDivide(double x, double y) {
  // The error travels through the engine state, not the return value: y / 0 is still returned, and
  // the test below expects it not to reach the stack.
  if (x == 0) CalcSetError(CalcError::kDivideByZero);
  return y / x;
}

TEST_F(OperationsTest, BinaryClassTakesTwoOperandsAndRestoresTheStackOnError) {
  ASSERT_TRUE(OperationSetBinary(op::kDivide, TestDivide));
  for (bool fourLevel : {false, true}) {
    CalcReset();
    CalcSetPrefFlags(kPrefFourLevelStack, fourLevel);
    const int depth = CalcStackDepth();
    // Distinct values reveal a restore that brings back the two operands but loses or doubles a
    // level further down.
    for (int i = 0; i < depth; ++i) CalcPush(100 + i);  // a distinct value on every level
    CalcPush(12);
    CalcPush(4);
    Execute(op::kDivide);
    EXPECT_EQ(CalcGetLevel(0), 3);
    EXPECT_EQ(CalcGetLevel(kLastXLevel), 4);

    CalcSetXSaveLastX(77);  // last X = 3
    // The zero divisor must not reach last X: after the failure last X still has to be 3, the
    // value saved just before.
    CalcPush(0);
    const std::vector<double> before = Stack();
    Execute(op::kDivide);
    EXPECT_TRUE(CalcTestStatus(kStatusError)) << depth;
    EXPECT_EQ(Stack(), before) << depth;
    EXPECT_EQ(CalcGetLevel(kLastXLevel), 3) << depth;
  }
}

TEST_F(OperationsTest, HandlersOnlyInstallOnCodesOfTheirClass) {
  EXPECT_FALSE(OperationSetBinary(125, TestDivide));  // sin is a trig code
  EXPECT_FALSE(OperationSetUnary(93, [](double x) { return x; }));
  EXPECT_FALSE(OperationSetPlain(67, [] {}));
  EXPECT_FALSE(OperationSetPlain(164, [] {}));
  // Positive and inverse-trig codes take one operand as well, so they accept a unary handler
  // although their class is not kClassUnary.
  EXPECT_TRUE(OperationSetUnary(99, [](double x) { return std::log10(x); }));  // positive
  EXPECT_TRUE(OperationSetUnary(128, [](double x) { return std::asin(x); }));  // inverse-trig
}

TEST_F(OperationsTest, UnaryFamiliesGuardTheirDomains) {
  // The handlers are bare library calls that know nothing of domains or units. Refusing 0 and -5,
  // or turning pi/2 into 90 degrees, happens around them.
  OperationSetUnary(99, [](double x) { return std::log10(x); });
  OperationSetUnary(128, [](double x) { return std::asin(x); });
  OperationSetUnary(130, [](double x) { return std::atan(x); });

  for (double bad : {0.0, -5.0}) {  // log of x <= 0
    CalcReset();
    CalcPush(bad);
    Execute(99);
    EXPECT_TRUE(CalcTestStatus(kStatusError));
    EXPECT_EQ(CalcGetLevel(0), bad);
    EXPECT_EQ(CalcGetLevel(kLastXLevel), 0);
  }

  CalcReset();
  CalcPush(1.5);
  Execute(128);  // arc sine outside [-1, 1]
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  EXPECT_EQ(CalcGetLevel(0), 1.5);

  struct Case {
    uint32_t unit;
    double expected;
  };
  for (Case c : {Case{kAngleRadians, std::numbers::pi / 2}, Case{kAngleDegrees, 90}, Case{kAngleGrads, 100}}) {
    CalcReset();
    CalcSetAngleMode(c.unit);
    CalcPush(1);
    Execute(128);
    EXPECT_FALSE(CalcTestStatus(kStatusError));
    EXPECT_DOUBLE_EQ(CalcGetLevel(0), c.expected) << c.unit;
    EXPECT_EQ(CalcGetLevel(kLastXLevel), 1);
  }

  CalcReset();
  CalcSetAngleMode(kAngleDegrees);
  CalcPush(1e6);
  // asin and atan share a class, so the limit to [-1, 1] must hold for code 128 but not for 130.
  // The result falls short of 90 by about 1e-6 radians, or 0.00006 degrees, well within the
  // tolerance.
  Execute(130);  // the arc tangent takes any x
  EXPECT_FALSE(CalcTestStatus(kStatusError));
  EXPECT_NEAR(CalcGetLevel(0), 90, 1e-3);
}

TEST_F(OperationsTest, PrefixLetsOnlyItsCodesThroughAndOperatorsSetTheStorageOperator) {
  OperationSetTrig(125, [](double x, uint32_t) { return std::sin(x); });
  CalcPush(2);
  CalcSetPrefix(kPrefixSto);
  CalcSetShift(kShiftF);
  std::vector<uint8_t> before = Snapshot();
  Execute(125);  // sin is not carried out while STO is pending
  EXPECT_EQ(Snapshot(), before);

  for (auto [code, expected] : {std::pair{93, 1}, {94, 2}, {95, 3}, {96, 4}}) {
    // 9 is none of the expected operators, so a value left from the previous round cannot pass.
    // STO is still pending from above, which makes these four codes choose an operator instead of
    // calculating.
    CalcSetStorageOperator(9);
    CalcSetShift(kShiftF);
    Execute(static_cast<uint8_t>(code));
    EXPECT_EQ(CalcGetStorageOperator(), expected) << code;
    EXPECT_EQ(CalcGetShift(), kShiftNone) << code;
    EXPECT_EQ(CalcGetLevel(0), 2) << code;  // no operands were taken
  }

  // The same press through the key rule: the prefix is consumed by a key that
  // is not carried out.
  CalcSetKeyState(0);
  CalcSetPrefix(kPrefixSto);
  CalcPressKey(125);
  EXPECT_EQ(CalcGetKeyState(), 0);
  EXPECT_EQ(CalcGetLevel(0), 2);

  EXPECT_TRUE(OperationAllowedWithPrefix(149));
  EXPECT_FALSE(OperationAllowedWithPrefix(150));
  EXPECT_FALSE(OperationAllowedWithPrefix(83));
}

TEST_F(OperationsTest, StackAndRegisterOperations) {
  PushAll({1, 2, 3});
  // PushAll leaves its last number, 3, in X, and Stack lists X first. Rolling down sends X to the
  // deepest of the 16 levels, so 3 turns up at index 15 and a 0 moves into level 2.
  Execute(op::kRollDown);
  EXPECT_EQ(Stack(3), (std::vector<double>{2, 1, 0}));
  EXPECT_EQ(CalcGetState().stack[15].value, 3);
  Execute(op::kRollUp);
  EXPECT_EQ(Stack(3), (std::vector<double>{3, 2, 1}));
  Execute(op::kSwapXY);
  EXPECT_EQ(Stack(3), (std::vector<double>{2, 3, 1}));
  Execute(op::kDrop);
  EXPECT_EQ(Stack(3), (std::vector<double>{3, 1, 0}));

  CalcSetXSaveLastX(8);  // last X = 3
  Execute(op::kLastX);
  EXPECT_EQ(Stack(3), (std::vector<double>{3, 8, 1}));

  Execute(op::kPi);
  EXPECT_EQ(CalcGetLevel(0), std::numbers::pi);
  EXPECT_EQ(CalcGetLevel(0), 4 * std::atan(1.0));

  for (int i = 0; i < kRegisterCount; ++i) CalcSetRegister(i, i);
  // Registers 0 to 9 change places with 10 to 19; with i stored in register i, register 0 receives
  // 10 and register 19 receives 9.
  Execute(op::kSwapBanks);
  EXPECT_EQ(CalcGetRegister(0), 10);
  EXPECT_EQ(CalcGetRegister(19), 9);
  Execute(op::kClearRegisters);
  for (int i = 0; i < kRegisterCount; ++i) EXPECT_EQ(CalcGetRegister(i), 0) << i;
}

TEST_F(OperationsTest, ClearXAndClearStack) {
  PushAll({5, 6});
  StartEntry("42");
  // Finishing the entry lifts the stack to 42, 6, 5 before X is cleared; dropping the entry
  // instead would leave 0, 5, 0.
  Execute(op::kClx);  // the typed number is finished, then cleared
  EXPECT_EQ(Stack(3), (std::vector<double>{0, 6, 5}));
  EXPECT_TRUE(CalcTestStatus(kStatusOverwrite));
  EXPECT_FALSE(CalcTestStatus(kStatusEntry));
  CalcPush(7);  // replaces the cleared X
  EXPECT_EQ(Stack(3), (std::vector<double>{7, 6, 5}));

  CalcSetXSaveLastX(9);
  // Gives the deepest level something to clear, so that a clear which stops early is noticed.
  CalcSetLevel(15, 1);
  Execute(op::kClearStack);
  EXPECT_EQ(Stack(), std::vector<double>(16, 0.0));
  EXPECT_EQ(CalcGetLevel(kLastXLevel), 7);  // last X survives
  EXPECT_TRUE(CalcTestStatus(kStatusOverwrite));
}

TEST_F(OperationsTest, RollKeysFinishTheEntryFirst) {
  PushAll({1, 2});
  StartEntry("3");
  // The entry becomes X first, giving 3, 2, 1, and then rolls to the bottom. Rolling before that
  // would send the 2 there instead.
  Execute(op::kRollDown);
  EXPECT_EQ(Stack(3), (std::vector<double>{2, 1, 0}));
  EXPECT_EQ(CalcGetState().stack[15].value, 3);
}

}  // namespace
