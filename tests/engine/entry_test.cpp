#include "engine/entry.h"

#include <cmath>
#include <string>

#include "engine/entry_keys.h"
#include "engine/number_format.h"
#include "tests/engine/engine_fixture.h"

namespace {

// Named keys for readable sequences.
constexpr uint8_t kPoint = 17, kEex = 18, kChs = 19, kEnter = 21, kUndo = 29, kSto = 33, kRcl = 34, kF = 91,
                  kAdd = 93, kSub = 94, kDiv = 96, kSin = 125;

class EntryTest : public EngineTest {
 protected:
  static void Keys(std::initializer_list<int> codes) {
    for (int c : codes) CalcPressKey(static_cast<uint8_t>(c));
  }
  // Types characters as the keyboard would.
  static void Type(const char16_t* text) {
    for (const char16_t* p = text; *p; ++p) {
      uint8_t code = KeyCharToOperation(*p);
      if (code != kOperationNone) CalcPressKey(code);
    }
  }
  static std::string Line() {
    std::u16string t = FormatLevel(0, 2);
    return std::string(t.begin(), t.end());
  }
};

TEST_F(EntryTest, DecimalMantissaLimitsAndPoint) {
  Type(u"12345678901234567");  // 17 digits: the 17th is refused
  EXPECT_EQ(Line(), "1,234,567,890,123,456");
  CalcReset();
  Keys({1, kPoint, 5, kPoint, 7});  // a second point is ignored
  EXPECT_EQ(Line(), "1.57");
  EXPECT_EQ(CalcGetLevel(0), 1.57);
  CalcReset();
  Type(u"1234567890123456.7");  // the point counts: 16 digits, then no room
  EXPECT_EQ(EntryValue(), 1234567890123456.0);
  CalcReset();
  Keys({kPoint, 5});
  EXPECT_EQ(Line(), ".5");
  EXPECT_EQ(CalcGetX(), 0.5);
}

TEST_F(EntryTest, IntegerBasesAcceptOnlyTheirDigits) {
  CalcSetBase(kBaseHex);
  Type(u"1234567890abcd");  // lower case enters A-D; the 13th digit is refused
  EXPECT_EQ(Line(), "1234567890AB hex");
  EXPECT_EQ(CalcGetX(), static_cast<double>(0x1234567890AB));

  CalcReset();
  Keys({10, 3});  // the A key does nothing in decimal
  EXPECT_EQ(Line(), "3");

  CalcReset();
  CalcSetBase(kBaseOctal);
  Keys({7, 8, 9, 1});
  EXPECT_EQ(Line(), "71 oct");
  CalcReset();
  CalcSetBase(kBaseBinary);
  Keys({1, 2, 0, 9, 1});
  EXPECT_EQ(Line(), "101 bin");
  EXPECT_EQ(CalcGetX(), 5);
  Keys({kPoint, kEex});  // neither means anything outside decimal
  EXPECT_EQ(CalcGetX(), 5);
}

TEST_F(EntryTest, ExponentEntry) {
  struct Case {
    std::initializer_list<int> keys;
    const char* line;
    double value;
  };
  const Case cases[] = {
      {{kEex}, "1e+00", 1},
      {{1, kEex, 5, kChs}, "1e-05", 0.00001},
      {{1, kEex, 9, 9, 9, 9}, "1e+999", INFINITY},
      {{1, kEex, 9, 9, 9, kChs}, "1e-999", 0},
      {{1, 2, kEex, kUndo}, "1", 1},
      {{1, kEex, 5, kUndo}, "1e+00", 1},
      {{1, kPoint, 1, kEex, 1, kChs}, "1.1e-01", 0.11},
      {{2, kChs, kEex, 3}, "-2e+03", -2000},
      {{1, 2, 3, 4, kEex, 2}, "1,234e+02", 123400},
  };
  for (const Case& c : cases) {
    CalcReset();
    Keys(c.keys);
    EXPECT_EQ(Line(), c.line);
    EXPECT_EQ(EntryValue(), c.value) << c.line;
  }
}

TEST_F(EntryTest, BackspaceAndAbandonedEntry) {
  CalcPush(7);
  CalcPush(8);
  Keys({5, kUndo});  // abandons the entry: no lift, X as before
  EXPECT_FALSE(CalcTestStatus(kStatusEntry));
  EXPECT_EQ(CalcGetLevel(0), 8);
  EXPECT_EQ(CalcGetLevel(1), 7);

  Keys({1, kPoint, kUndo, 2});
  EXPECT_EQ(Line(), "12");  // the point went, and with it the point flag
  Keys({kPoint, 5});
  EXPECT_EQ(Line(), "12.5");

  CalcReset();
  CalcPush(3);
  Keys({kUndo});  // nothing typed: clears X
  EXPECT_EQ(CalcGetLevel(0), 0);
  Keys({4});
  EXPECT_EQ(CalcGetX(), 4);
  EXPECT_EQ(CalcGetLevel(1), 0);  // the cleared X was replaced, not lifted
}

TEST_F(EntryTest, AbandoningDropsTheWholeEntryAndNothingElse) {
  // Whatever was keyed, X and the stack are as they were before typing, as
  // if every character had been backspaced away.
  struct Case {
    const char16_t* typed;
    bool overwrite;  // after ENTER the entry replaced X instead of lifting
  } const cases[] = {{u"5", false}, {u"12.5e3", false}, {u"9", true}, {u"e", false}};
  for (const Case& c : cases) {
    CalcReset();
    CalcPush(7);
    CalcPush(8);
    if (c.overwrite) Keys({kEnter});
    const double x = CalcGetLevel(0), y = CalcGetLevel(1), z = CalcGetLevel(2);
    Type(c.typed);
    ASSERT_TRUE(CalcTestStatus(kStatusEntry));
    EntryAbandon();
    EXPECT_FALSE(CalcTestStatus(kStatusEntry));
    EXPECT_EQ(CalcGetLevel(0), x);
    EXPECT_EQ(CalcGetLevel(1), y);
    EXPECT_EQ(CalcGetLevel(2), z);
    Keys({4});  // a new number starts afresh
    EXPECT_EQ(Line(), "4");
  }
  CalcReset();
  CalcPush(3);
  EntryAbandon();  // nothing being keyed: X stays
  EXPECT_EQ(CalcGetLevel(0), 3);
}

TEST_F(EntryTest, EnterAndArithmetic) {
  Keys({5, kEnter});
  EXPECT_EQ(CalcGetLevel(0), 5);
  EXPECT_EQ(CalcGetLevel(1), 5);
  Keys({3, kAdd});
  EXPECT_EQ(CalcGetLevel(0), 8);
  EXPECT_EQ(CalcGetLevel(1), 0);

  CalcReset();
  Keys({2, kEnter, 3, kSub});
  EXPECT_EQ(CalcGetLevel(0), -1);
  EXPECT_EQ(CalcGetLevel(kLastXLevel), 3);

  CalcReset();
  Keys({4, kEnter, 0, kDiv});
  EXPECT_EQ(Line(), "-e-");
  Keys({7});  // only clears the error
  EXPECT_EQ(CalcGetLevel(0), 0);
  EXPECT_EQ(CalcGetLevel(1), 4);
  EXPECT_FALSE(CalcTestStatus(kStatusEntry));
}

TEST_F(EntryTest, ChangeSign) {
  CalcPush(4);
  Keys({kChs});
  EXPECT_EQ(CalcGetLevel(0), -4);
  EXPECT_EQ(CalcGetLevel(kLastXLevel), 4);

  struct Case {
    double x, expected;
  };
  for (Case c : {Case{1, 255}, {0, 0}, {-3, -3}, {200, 56}}) {
    CalcReset();
    CalcSetWordSize(8);
    CalcSetBase(kBaseHex);
    CalcPush(c.x);
    Keys({kChs});
    EXPECT_EQ(CalcGetLevel(0), c.expected) << c.x;
  }
  CalcReset();
  CalcSetBase(kBaseHex);
  Keys({1, kChs});  // the typed number is finished first
  EXPECT_EQ(CalcGetLevel(0), 4294967295.0);
}

TEST_F(EntryTest, StoreAndRecallSequences) {
  CalcPush(2);
  Keys({kSto, kPoint, 5});
  EXPECT_EQ(CalcGetRegister(15), 2);
  CalcSetRegister(3, 10);
  Keys({kSto, kAdd, 3});
  EXPECT_EQ(CalcGetRegister(3), 12);
  Keys({kSto, kPoint, kAdd, 5});  // the operator resets the bank
  EXPECT_EQ(CalcGetRegister(5), 2);
  EXPECT_EQ(CalcGetRegister(15), 2);
  Keys({kSto, kAdd, kPoint, 5});  // operator first, then the bank
  EXPECT_EQ(CalcGetRegister(15), 4);
  EXPECT_EQ(CalcGetKeyState(), 0);

  CalcPush(20);  // stack: 20, 2
  Keys({kRcl, kSub, 3});
  EXPECT_EQ(CalcGetLevel(0), 8);  // 20 - 12, no lift
  EXPECT_EQ(CalcGetLevel(1), 2);
  Keys({kRcl, 3});
  EXPECT_EQ(CalcGetLevel(0), 12);  // pushed
  EXPECT_EQ(CalcGetLevel(1), 8);

  CalcReset();
  CalcSetRegister(3, 6);
  Keys({kSto, kDiv, 3});  // X = 0
  EXPECT_TRUE(CalcTestStatus(kStatusError));
  EXPECT_EQ(CalcGetRegister(3), 6);
  Keys({1});
  CalcPush(3);
  Keys({kRcl, kDiv, 3});
  EXPECT_EQ(CalcGetLevel(0), 0.5);
}

TEST_F(EntryTest, PrefixCancellation) {
  CalcSetAngleMode(kAngleRadians);
  CalcPush(1);
  Keys({kSto, kSin});
  EXPECT_EQ(CalcGetLevel(0), 1);  // no sine
  EXPECT_EQ(CalcGetKeyState(), 0);

  Keys({kSto, kSto});
  EXPECT_EQ(CalcGetKeyState(), 0);

  Keys({kSto, kUndo});  // backspace takes the prefix back and keeps X
  EXPECT_EQ(CalcGetKeyState(), 0);
  EXPECT_EQ(CalcGetLevel(0), 1);

  static int opened;
  opened = 0;
  EntrySetRegisterViewHook([] { ++opened; });
  Keys({kRcl, kRcl});
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(CalcGetKeyState(), 0);
  EntrySetRegisterViewHook(nullptr);
}

TEST_F(EntryTest, ShiftsLastOneKey) {
  Keys({kF});
  EXPECT_EQ(CalcGetShift(), kShiftF);
  Keys({5});
  EXPECT_EQ(CalcGetShift(), kShiftNone);
  Keys({kF, kF});
  EXPECT_EQ(CalcGetShift(), kShiftNone);
  Keys({kF, 92});
  EXPECT_EQ(CalcGetShift(), kShiftG);
  Keys({kUndo});
  EXPECT_EQ(CalcGetShift(), kShiftNone);
  EXPECT_EQ(Line(), "5");  // the backspace only took the shift back
  Keys({kF, 90});
  EXPECT_EQ(CalcGetShift(), kShiftNone);
}

TEST_F(EntryTest, KeyboardCharacters) {
  struct Case {
    char16_t c;
    uint32_t base;
    uint8_t code;
  };
  const Case cases[] = {
      {u'7', kBaseDecimal, 7},  {u'a', kBaseHex, 10},   {u'F', kBaseHex, 15},     {u'a', kBaseDecimal, 255},
      {u'c', kBaseDecimal, 19}, {u'C', kBaseHex, 12},   {u'e', kBaseDecimal, 18}, {u'E', kBaseHex, 14},
      {u'c', kBaseOctal, 255},  {0x08, kBaseDecimal, 29}, {u'\r', kBaseDecimal, 21}, {u'\n', kBaseHex, 21},
      {u'*', kBaseDecimal, 95}, {u'+', kBaseDecimal, 93}, {u'-', kBaseDecimal, 94}, {u'/', kBaseDecimal, 96},
      {u'.', kBaseDecimal, 17}, {u',', kBaseDecimal, 255}, {u'x', kBaseDecimal, 255},
  };
  for (const Case& c : cases) {
    CalcSetBase(c.base);
    EXPECT_EQ(KeyCharToOperation(c.c), c.code) << int(c.c) << " base " << c.base;
  }
  CalcSetBase(kBaseDecimal);
  CalcSetSeparators(u',', u'.');
  EXPECT_EQ(KeyCharToOperation(u','), 17);
  EXPECT_EQ(KeyCharToOperation(u'.'), 255);
  Type(u"1234,5");
  EXPECT_EQ(Line(), "1.234,5");
  EXPECT_EQ(CalcGetX(), 1234.5);
}

TEST_F(EntryTest, DigitKeysSetTheInputCondition) {
  Keys({kEnter});
  EXPECT_FALSE(CalcTestStatus(kStatusInput));
  Keys({3});
  EXPECT_TRUE(CalcTestStatus(kStatusInput));
}

}  // namespace
