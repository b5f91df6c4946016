// Ctrl+C and Ctrl+V through the desktop clipboard: what is copied reads back
// to the same double (in other programs and here), "-e-" is never copied, a
// pasted text is the number it plainly means in each locale or is refused,
// and a refusal is heard and seen.
#include "tests/app/app_fixture.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <cstdlib>
#include <optional>

#include "app/title_note.h"
#include "engine/number_format.h"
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
  static std::u16string Title() {
    char16_t buffer[200];
    HostWindowTitle(AppMainWindow(), buffer, std::size(buffer));
    return buffer;
  }
};

// The calculator started in a locale of the system, as a user's session has
// it: the separators come from there.
class LocaleTest : public ClipboardTest {
 protected:
  void TearDown() override {
    ClipboardTest::TearDown();
    if (saved_)
      setenv("LC_ALL", saved_->c_str(), 1);
    else
      unsetenv("LC_ALL");
  }
  void StartIn(const char* locale) {
    if (const char* old = std::getenv("LC_ALL"); old && !saved_) saved_ = old;
    setenv("LC_ALL", locale, 1);
    Start();
  }
  std::optional<std::string> saved_;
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

// The texts a user pastes from other programs, in the C, German and French
// locales of the system: each is the number it plainly means there, or is
// refused. The French thousands separator is the narrow no-break space.
TEST_F(LocaleTest, APastedTextIsTheNumberItPlainlyMeansOrRefused) {
  struct Case {
    const char16_t* text;
    std::optional<double> c, german, french;
  } const cases[] = {
      {u"1 234 567", 1234567, 1234567, 1234567},
      {u"1\u202F234\u202F567", 1234567, 1234567, 1234567},
      {u"1e5 apples", {}, {}, {}},
      {u"3,5", {}, 3.5, 3.5},
      {u"3.14159", 3.14159, 3.14159, 3.14159},
      {u"0x1F", 31, 31, 31},
      {u"1,234.5", 1234.5, {}, {}},
      {u"1.234,5", {}, 1234.5, {}},
      {u"1.234", 1.234, 1234, 1.234},
      {u"1234.5", 1234.5, 1234.5, 1234.5},
      {u"12,34", {}, 12.34, 12.34},
      {u"1,2345", {}, 1.2345, 1.2345},
      {u"1.2.3", {}, {}, {}},
      {u" -2.5e-3\n", -0.0025, -0.0025, -0.0025},
      {u"\u22125", -5, -5, -5},
      {u"1e999", {}, {}, {}},
      {u"Inf", {}, {}, {}},
      {u"", {}, {}, {}},
      {u"12 34", {}, {}, {}},
      {u"1F hex", 31, 31, 31},
  };
  for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
    SCOPED_TRACE(locale);
    StartIn(locale);
    const std::string name(locale);
    for (const Case& c : cases) {
      const std::optional<double> expected = name == "C" ? c.c : name[0] == 'd' ? c.german : c.french;
      const std::u16string text(c.text);
      SCOPED_TRACE(std::string(text.begin(), text.end()));
      Type(u"7\r");
      ASSERT_TRUE(HostClipboardSetText(text.c_str(), static_cast<uint32_t>(text.size())));
      Recorded().sounds.clear();
      Paste();
      if (expected) {
        EXPECT_EQ(CalcGetLevel(0), *expected);
        EXPECT_EQ(CalcGetLevel(1), 7);
        EXPECT_EQ(Recorded().sounds, std::vector<int>{kSoundClick});
        EXPECT_EQ(Title(), u"Numbrel Pro");
      } else {
        EXPECT_EQ(CalcGetLevel(0), 7) << "a refused paste changes nothing";
        EXPECT_EQ(Recorded().sounds, std::vector<int>{kSoundStop});
        EXPECT_EQ(CalcGetAnnunciator(), kNotePasteRefused);
        EXPECT_EQ(Title(), std::u16string(u"Numbrel Pro \u2014 ") + kNotePasteRefused);
      }
    }
    Quit();
  }
}

TEST_F(ClipboardTest, InTheIntegerBasesAPasteIsTheBasesDigitsOrHexadecimalAfter0x) {
  Start();
  CalcSetBase(kBaseHex);
  struct Case {
    uint32_t base;
    const char16_t* text;
    std::optional<double> value;
  } const cases[] = {
      {kBaseHex, u"1F", 31},           {kBaseHex, u"0x1f", 31},         {kBaseHex, u"DEAD BEEF", 0xDEADBEEF},
      {kBaseHex, u"FF hex", 255},      {kBaseHex, u"1 2", {}},          {kBaseHex, u"-1", {}},
      {kBaseHex, u"1.5", {}},          {kBaseHex, u"12 dec", {}},       {kBaseOctal, u"0x1F", 31},
      {kBaseOctal, u"17", 15},         {kBaseOctal, u"18", {}},         {kBaseBinary, u"1010 0101", 0xA5},
      {kBaseBinary, u"101 bin", 5},    {kBaseBinary, u"7 oct", 7},      {kBaseDecimal, u"0x10", 16},
      {kBaseDecimal, u"101 bin", 5},   {kBaseDecimal, u"12 dec", 12},
  };
  for (const Case& c : cases) {
    const std::u16string text(c.text);
    SCOPED_TRACE(std::string(text.begin(), text.end()) + " in base " + std::to_string(c.base));
    CalcSetBase(c.base);
    CalcSetLevel(0, 3);
    HostPumpMessages();
    ASSERT_TRUE(HostClipboardSetText(text.c_str(), static_cast<uint32_t>(text.size())));
    Paste();
    EXPECT_EQ(CalcGetLevel(0), c.value ? *c.value : 3);
  }
}

// What other programs get: the shortest digits that read back, plain while
// that is no longer than the exponent form, "0" for minus zero.
TEST_F(ClipboardTest, CopyWritesPlainDigitsUnlessTheExponentFormIsShorter) {
  Start();
  struct Case {
    double value;
    const char16_t* copied;
  } const cases[] = {
      {100000, u"100000"},    {0.0001, u"0.0001"},       {-0.0, u"0"},          {1e21, u"1e+21"},
      {1e6, u"1e+06"},        {1234567, u"1234567"},     {1.5e-7, u"1.5e-07"},  {0.00015, u"0.00015"},
      {-2.5e-5, u"-2.5e-05"}, {1e-300, u"1e-300"},       {6.02214076e23, u"6.02214076e+23"},
      {123456789012345680000.0, u"123456789012345680000"}, {0.1, u"0.1"},   {-1e100, u"-1e+100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CalcSetLevel(0, c.value);
    HostPumpMessages();
    Copy();
    EXPECT_EQ(Board(), c.copied);
    Paste();
    EXPECT_EQ(CalcGetLevel(0), c.value);
  }
  // Minus zero keyed: 0 CHS.
  Type(u"0c");
  Copy();
  EXPECT_EQ(Board(), u"0");
}

// The Edit menu's commands are the same copy and paste, refusals included.
TEST_F(ClipboardTest, TheCopyAndPasteCommandsAreTheKeysAndARefusalIsSeenUntilTheNextKey) {
  Start();
  Type(u"12.5\r");
  EXPECT_EQ(NotifyDispatch(8, kCmdCopy), 1);
  EXPECT_EQ(Board(), u"12.5");
  ASSERT_TRUE(HostClipboardSetText(u"twelve", 6));
  Recorded().sounds.clear();
  EXPECT_EQ(NotifyDispatch(8, kCmdPaste), 1);
  EXPECT_EQ(Recorded().sounds, std::vector<int>{kSoundStop});
  EXPECT_EQ(CalcGetAnnunciator(), kNotePasteRefused);
  EXPECT_EQ(Title(), std::u16string(u"Numbrel Pro \u2014 ") + kNotePasteRefused);
  Type(u"3");  // the next key takes the note away, and is itself
  EXPECT_EQ(CalcGetAnnunciator(), u"");
  EXPECT_EQ(Title(), u"Numbrel Pro");
  EXPECT_EQ(XText(), u"3");
  // A copy during "-e-": the cause stays in the title, the note after it.
  Type(u"\r0/");
  ASSERT_EQ(XText(), u"-e-");
  EXPECT_EQ(NotifyDispatch(8, kCmdCopy), 1);
  EXPECT_EQ(Board(), u"twelve");
  EXPECT_EQ(CalcGetAnnunciator(), kNoteCopyRefused);
  EXPECT_EQ(Title(), std::u16string(u"Numbrel Pro \u2014 Division by zero; ") + kNoteCopyRefused);
  Type(u"1");  // only clears the error
  EXPECT_EQ(Title(), u"Numbrel Pro");
  EXPECT_EQ(CalcGetAnnunciator(), u"");
  // A paste that works takes a refusal's note away too.
  Copy();
  ASSERT_EQ(CalcGetAnnunciator(), u"");
  CalcSetLevel(0, std::numeric_limits<double>::infinity());
  Copy();
  ASSERT_EQ(CalcGetAnnunciator(), kNoteCopyRefused);
  ASSERT_TRUE(HostClipboardSetText(u"4", 1));
  Paste();
  EXPECT_EQ(CalcGetLevel(0), 4);
  EXPECT_EQ(CalcGetAnnunciator(), u"");
  EXPECT_EQ(Title(), u"Numbrel Pro");
}

}  // namespace
