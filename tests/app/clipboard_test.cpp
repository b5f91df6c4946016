// Ctrl+C and Ctrl+V through the desktop clipboard: what is copied reads back
// to the same double (in other programs and here), and "-e-" is never copied.
#include "tests/app/app_fixture.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "host/clipboard.h"

namespace {

class ClipboardTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    HostClipboardClear();
  }
  void Copy() { Type(u"\x03"); }
  void Paste() { Type(u"\x16"); }
  static std::u16string Board() {
    std::u16string text;
    return HostClipboardText(&text) ? text : u"(nothing)";
  }
};

TEST_F(ClipboardTest, PiCopiesWithEveryDigitAndPastesBackExactly) {
  Start();
  for (char16_t decimal : {u'.', u','}) {
    CalcSetSeparators(decimal, decimal == u'.' ? u',' : u'.');
    Press(109);  // g pi
    ASSERT_EQ(CalcGetLevel(0), std::numbers::pi);
    Copy();
    std::u16string expected = u"3.141592653589793";
    expected[1] = decimal;
    EXPECT_EQ(Board(), expected);
    Type(u"0\r");
    Paste();
    EXPECT_EQ(CalcGetLevel(0), std::numbers::pi);
  }
}

TEST_F(ClipboardTest, TheCopyHasNoGroupingAndKeepsDigitsTheDisplayRoundsAway) {
  Start();
  CalcSetSeparators(u'.', u',');
  struct Case {
    const char16_t* keyed;
    const char16_t* copied;
  } const cases[] = {
      {u"1234.5", u"1234.5"},                     // the display groups it as 1,234.5
      {u"12345678.12345678", u"12345678.12345678"},  // 16 digits: the display shows fewer
      {u"1e300", u"1e+300"},
      {u"5c", u"-5"},
  };
  for (const auto& c : cases) {
    Type(c.keyed);
    Type(u"\r");
    const double value = CalcGetLevel(0);
    Copy();
    EXPECT_EQ(Board(), c.copied);
    Type(u"0\r");
    Paste();
    EXPECT_EQ(CalcGetLevel(0), value) << std::string(c.keyed, c.keyed + std::char_traits<char16_t>::length(c.keyed));
  }
  // A number still being keyed is copied as it stands and stays being keyed.
  Type(u"0.25");
  Copy();
  EXPECT_EQ(Board(), u"0.25");
  EXPECT_TRUE(CalcTestStatus(kStatusEntry));
  Type(u"5");
  EXPECT_EQ(XText(), u"0.255");
}

TEST_F(ClipboardTest, ALargeHexadecimalIntegerCopiesAsItsDigitsAndPastesBack) {
  Start();
  CalcSetBase(kBaseHex);
  ASSERT_TRUE(CalcSetWordSize(48));
  Type(u"FEDCBA987654\r");
  const double value = CalcGetLevel(0);
  ASSERT_EQ(value, 0xFEDCBA987654);
  Copy();
  EXPECT_EQ(Board(), u"FEDCBA987654");  // no " hex"
  Type(u"0\r");
  Paste();
  EXPECT_EQ(CalcGetLevel(0), value);
  // The other integer bases copy their digits the same way.
  CalcSetBase(kBaseBinary);
  Type(u"101\r");
  Copy();
  EXPECT_EQ(Board(), u"101");
  CalcSetBase(kBaseOctal);
  HostPumpMessages();
  Copy();
  EXPECT_EQ(Board(), u"5");
}

TEST_F(ClipboardTest, DuringAnErrorCopySoundsTheErrorAndLeavesTheClipboardAlone) {
  Start();
  ASSERT_TRUE(HostClipboardSetText(u"kept", 4));
  Type(u"4\r0/");
  ASSERT_EQ(XText(), u"-e-");
  Recorded().sounds.clear();
  Copy();
  EXPECT_EQ(Board(), u"kept");
  ASSERT_EQ(Recorded().sounds.size(), 1u);
  EXPECT_EQ(Recorded().sounds[0], kSoundStop);
  EXPECT_EQ(XText(), u"-e-");  // copying is not a key: the error still shows
  // Infinity has no text that reads back either.
  Type(u"1");  // clears the error
  Type(u"1e999");
  ASSERT_TRUE(std::isinf(CalcGetLevel(0)));
  Recorded().sounds.clear();
  Copy();
  EXPECT_EQ(Board(), u"kept");
  EXPECT_EQ(Recorded().sounds, std::vector<int>{kSoundStop});
}

}  // namespace
