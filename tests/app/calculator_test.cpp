// The calculator form driven as a user drives it: taps on the drawn keys,
// typed characters, arrow keys, the clipboard; the display read back.
#include "tests/app/app_fixture.h"

#include <iterator>
#include <vector>

#include "engine/statistics.h"
#include "programs/program.h"
#include "programs/program_text.h"
#include "programs/program_edit.h"
#include "programs/runner.h"
#include "ui/keypad/page_bar.h"
#include "ui/keypad/soft_row.h"

namespace {

// Checks what user actions leave in the engine's stack, the display and the recorded sounds. Press
// taps the key that carries an operation number, such as those below, and Type posts characters to
// the form; both pump the messages before they return, so a check can follow at once. Where a test
// changes the engine directly and then reads the annunciators, it pumps the messages itself. Tests
// that need layout 1400 set the preference before Start.
constexpr uint16_t kEnter = 21, kPlus = 93, kDivide = 96, kF = 91, kG = 92, kSto = 33, kRcl = 34, kBackspace = 29;

class CalculatorTest : public AppTest {};

TEST_F(CalculatorTest, TapsComputeAndTheDisplayShowsX) {
  Start();
  ASSERT_NE(CalcPane(), nullptr);
  Press(2);
  EXPECT_EQ(XText(), u"2");  // the entry line while keying
  Press(kEnter);
  Press(3);
  Press(kPlus);
  EXPECT_EQ(XText(), u"5");
  EXPECT_EQ(CalcGetLevel(0), 5);
  // The addition took both operands; a 2 left behind would show here.
  EXPECT_EQ(CalcGetLevel(1), 0);
}

TEST_F(CalculatorTest, AnErrorShowsUntilTheNextKeyWhichOnlyClearsIt) {
  Start();
  Press(4);
  Press(kEnter);
  Press(0);
  Press(kDivide);
  EXPECT_EQ(XText(), u"-e-");
  EXPECT_EQ(CalcGetLevel(0), 0);  // the stack is left as it was
  EXPECT_EQ(CalcGetLevel(1), 4);
  Press(7);  // swallowed: it only clears the error
  // The 0 is the divisor, still in X after the failed division. The first 7 was not entered, so it
  // takes a second one to key the digit.
  EXPECT_EQ(XText(), u"0");
  EXPECT_EQ(CalcGetLevel(1), 4);
  Press(7);
  EXPECT_EQ(XText(), u"7");
}

// Where a desktop user looks: the display's tip and the window's title give
// the cause beside "-e-", in every layout and in the stack view's display,
// and both go with the error.
TEST_F(CalculatorTest, AnErrorsCauseIsTheDisplaysTipAndInTheTitleUntilItClears) {
  const auto tip = [](Display* d) {
    char16_t buffer[100];
    HostGetToolTip(d->window, buffer, std::size(buffer));
    return std::u16string(buffer);
  };
  const auto title = [] {
    char16_t buffer[100];
    HostWindowTitle(AppMainWindow(), buffer, std::size(buffer));
    return std::u16string(buffer);
  };
  struct Case {
    std::vector<uint16_t> keys;  // pressed on the keypad, shifts as needed
    const char16_t* cause;
  } const cases[] = {
      {{4, kEnter, 0, kDivide}, u"Division by zero"},
      {{4, 19, 108}, u"Invalid for a negative number"},  // 4 CHS, square root
      {{2, 128}, u"Out of range"},                       // SIN-1 of 2
      {{0, 100}, u"Invalid for zero"},                   // LN of 0
  };
  for (uint16_t layout : {1300, 1400}) {
    SCOPED_TRACE(layout);
    setLayoutPreference(layout);
    Start();
    for (const Case& c : cases) {
      if (layout == 1400 && c.keys.back() == 128) continue;  // SIN-1 is on the soft keys there
      for (uint16_t key : c.keys) Press(key);
      ASSERT_EQ(XText(), u"-e-");
      EXPECT_EQ(tip(TheDisplay()), c.cause);
      EXPECT_EQ(title(), std::u16string(u"Numbrel Pro \u2014 ") + c.cause);
      EXPECT_EQ(HostGetText(AppMainWindow(), nullptr, 0), 11u) << "the caption stays the name";
      Press(7);  // only clears the error
      EXPECT_NE(XText(), u"-e-");
      EXPECT_EQ(tip(TheDisplay()), u"");
      EXPECT_EQ(title(), u"Numbrel Pro");
    }
    Quit();
  }
  // The stack view's display says it too, and a tap back to the calculator
  // keeps it until a key.
  setLayoutPreference(1300);
  Start();
  for (uint16_t key : {uint16_t{1}, kEnter, uint16_t{0}, kDivide}) Press(key);
  SwitchForm(kFormStack);
  Display* view = static_cast<Display*>(findChild(CurrentForm(), FourCC("sDSP"), 0));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(tip(view), u"Division by zero");
  EXPECT_EQ(title(), u"Numbrel Pro \u2014 Division by zero");
  SwitchForm(kFormCalculator);
  EXPECT_EQ(tip(TheDisplay()), u"Division by zero");
  Press(7);
  EXPECT_EQ(title(), u"Numbrel Pro");
}

TEST_F(CalculatorTest, AnnunciatorsFollowShiftsPrefixesAndModes) {
  Start();
  struct Case {
    const char* what;
    uint16_t op;
    // The annunciator's bit in the mask that Lit returns.
    uint32_t element;
  } const cases[] = {{"f", kF, 0x10}, {"g", kG, 0x20}, {"STO", kSto, 0x40}, {"RCL", kRcl, 0x80}};
  for (const Case& c : cases) {
    int slot = 0;
    Key* key = KeyFor(c.op, &slot);
    ASSERT_NE(key, nullptr) << c.what;
    // Tap doesn't press a shift key first as Press does, so the operation has to be on the
    // unshifted level.
    ASSERT_EQ(slot, 0) << c.what;
    Tap(key);
    EXPECT_EQ(Lit() & c.element, c.element) << c.what;
    Press(kBackspace);  // cancels the shift or prefix
    EXPECT_EQ(Lit() & c.element, 0u) << c.what << " stays lit";
  }
  EXPECT_EQ(Lit() & 0x100000, 0x100000u);  // DEG
  CalcSetAngleMode(0);
  HostPumpMessages();
  // The mask 0x700000 covers the DEG, RAD and GRD bits together, so equality with one of them also
  // shows that the other two are out.
  EXPECT_EQ(Lit() & 0x700000, 0x200000u);  // RAD
  CalcSetAngleMode(2);
  HostPumpMessages();
  EXPECT_EQ(Lit() & 0x700000, 0x400000u);  // GRD
  // The payment mode is read, not assumed, so the test holds from either starting mode.
  const uint32_t timing = CalcGetPayment() == 0 ? 0x1000000u : 0x2000000u;  // BEG or END
  EXPECT_EQ(Lit() & 0x3000000, timing);
  CalcSetPayment(CalcGetPayment() == kPaymentBegin ? kPaymentEnd : kPaymentBegin);
  HostPumpMessages();
  // The exclusive or swaps the two bits: 0x1000000 ^ 0x3000000 is 0x2000000, and the other way
  // round.
  EXPECT_EQ(Lit() & 0x3000000, timing ^ 0x3000000u);
}

TEST_F(CalculatorTest, TheBaseAnnunciatorsShowInTheLayoutThatHasThem) {
  setLayoutPreference(1400);
  Start();
  ASSERT_NE(CalcPane(), nullptr);
  EXPECT_EQ(Lit() & 0xF0000, 0x40000u);  // DEC
  Type(u"255\r");
  CalcSetBase(kBaseHex);
  HostPumpMessages();
  EXPECT_EQ(Lit() & 0xF0000, 0x80000u);  // HEX
  // 255 is 15 * 16 + 15, hence FF; the display adds the name of the base.
  EXPECT_EQ(XText(), u"FF hex");
  CalcSetBase(kBaseBinary);
  HostPumpMessages();
  EXPECT_EQ(Lit() & 0xF0000, 0x10000u);  // BIN
}

TEST_F(CalculatorTest, ShowMoreStackValuesGivesTwoLabelledLines) {
  Start();
  Type(u"7\r8");
  CalcSetPrefFlags(kPrefMoreStack, true);
  // The preference was set directly and not by a command, so the notification is posted by hand
  // before the display is read.
  NotifyPost(kChannelEngine, 511);
  HostPumpMessages();
  // An entered number shows its decimal point, while the 8 still being keyed shows just what was
  // typed.
  EXPECT_EQ(displayLineText(TheDisplay(), 0x200), u"7.");
  EXPECT_EQ(displayLineText(TheDisplay(), 0x100), u"8");  // still being keyed
  EXPECT_EQ(Lit() & 0x300, 0x300u);
  CalcSetPrefFlags(kPrefMoreStack, false);
  NotifyPost(kChannelEngine, 511);
  HostPumpMessages();
  EXPECT_EQ(Lit() & 0x200, 0u);  // the Y line is gone again
  EXPECT_EQ(XText(), u"8");
}

TEST_F(CalculatorTest, TypedCharactersAreKeys) {
  Start();
  Type(u"12\r30+");
  EXPECT_EQ(XText(), u"42");
  // A character with no key is left to the platform.
  Pane* pane = CalcPane();
  uintptr_t result = 0;
  // The handler is called directly because its return value is what counts: 0 says that the event
  // was not taken. A posted message would not give it back.
  EXPECT_EQ(pane->ops->handleEvent(pane, WidgetEvent{pane->window, kEvChar, u'@', 0}, &result), 0u);
  EXPECT_EQ(CalcGetLevel(0), 42);
}

TEST_F(CalculatorTest, ArrowKeysRollTheStack) {
  Start();
  Type(u"1\r2\r3");
  HostPostMessage(CalcPane()->window, kMsgKeyDown, kKeyDown, 0);
  HostPumpMessages();
  // The stack held 3, 2, 1 from X upwards, so rolling down brings the 2 into X.
  EXPECT_EQ(CalcGetLevel(0), 2);  // R-down
  HostPostMessage(CalcPane()->window, kMsgKeyDown, kKeyUp, 0);
  HostPumpMessages();
  EXPECT_EQ(CalcGetLevel(0), 3);  // and back up
}

TEST_F(CalculatorTest, ArrowKeysStepThePageBarWhereThereIsOne) {
  setLayoutPreference(1400);
  Start();
  auto* bar = static_cast<PageBar*>(findChild(CalcPane(), kResBar, 0));
  auto* row = static_cast<SoftRow*>(findChild(CalcPane(), kComponentSoftRow, 0));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(row, nullptr);
  // Starts from a known button, whatever page was selected before.
  selectBarButton(bar, barButton(bar, 0));
  HostPostMessage(CalcPane()->window, kMsgKeyDown, kKeyDown, 0);
  HostPumpMessages();
  EXPECT_EQ(selectedButtonId(bar), 1308);
  // Button and page move together: 1308 - 1301 is 7, and the way back ends at 1301 with page 0.
  EXPECT_EQ(row->page, 7);
  HostPostMessage(CalcPane()->window, kMsgKeyDown, kKeyUp, 0);
  HostPumpMessages();
  EXPECT_EQ(selectedButtonId(bar), 1301);
  EXPECT_EQ(row->page, 0);
}

TEST_F(CalculatorTest, CopyPutsXOnTheClipboardAndPasteTakesNumbersOnly) {
  Start();
  Type(u"1.25\r4*");
  Type(u"\x03");
  Type(u"0");  // a new number is being keyed
  Type(u"\x16");  // and the pasted one takes its place
  EXPECT_EQ(CalcGetLevel(0), 5);
  EXPECT_EQ(CalcGetLevel(1), 5);
  // Keying the 0 had moved the product 5 up to level 1, and the paste replaced the 0. Had the
  // paste pushed a new level, the first 5 would be here.
  EXPECT_EQ(CalcGetLevel(2), 0);

  struct Case {
    std::u16string text;
    bool number;
    // Blanks around the number and grouping commas are accepted, a second decimal point is not.
    // Refused text must leave X as it was, so value is not used for those cases.
    double value;
  } const cases[] = {{u" 1.5e3\n", true, 1500}, {u"-0.125", true, -0.125}, {u"12,345.5", true, 12345.5},
                     {u"abc", false, 0},       {u"", false, 0},         {u"1.2.3", false, 0}};
  for (const Case& c : cases) {
    Recorded().sounds.clear();
    const double before = CalcGetLevel(0);
    EXPECT_EQ(CalcPasteNumber(c.text), c.number) << std::string(c.text.begin(), c.text.end());
    EXPECT_EQ(CalcGetLevel(0), c.number ? c.value : before);
  }
}

TEST_F(CalculatorTest, PasteReadsTheCurrentBase) {
  Start();
  CalcSetBase(kBaseHex);
  EXPECT_TRUE(CalcPasteNumber(u"FF hex"));
  EXPECT_EQ(CalcGetLevel(0), 255);
  EXPECT_TRUE(CalcPasteNumber(u"1a"));
  // Lower-case digits count too: 1 * 16 + 10.
  EXPECT_EQ(CalcGetLevel(0), 26);
  EXPECT_FALSE(CalcPasteNumber(u"1.5"));
  CalcSetBase(kBaseBinary);
  // 2 is not a binary digit, so the whole text is refused, not cut short to 10.
  EXPECT_FALSE(CalcPasteNumber(u"102"));
  EXPECT_TRUE(CalcPasteNumber(u"101"));
  EXPECT_EQ(CalcGetLevel(0), 5);
  CalcSetBase(kBaseDecimal);
}

TEST_F(CalculatorTest, ANonNumberOnTheClipboardSoundsTheError) {
  Start();
  Type(u"9");
  CalcPaneHooks hooks;
  // Returning true reports that there is text, so the error comes from reading it as a number and
  // not from an empty clipboard.
  hooks.pasteText = [](std::u16string* text) {
    *text = u"not a number";
    return true;
  };
  CalcPaneSetHooks(hooks);
  Recorded().sounds.clear();
  Type(u"\x16");
  EXPECT_EQ(XText(), u"9");
  ASSERT_FALSE(Recorded().sounds.empty());
  EXPECT_EQ(Recorded().sounds.back(), kSoundStop);
  // Puts the application's hooks back in place of the fake one, then the recorders again, in the
  // same order as SetUp.
  AppInstallHooks();
  Quiet();
}

TEST_F(CalculatorTest, EveryKeyClicksUnlessQuietEvenANoOperation) {
  Start();
  CalcSetPrefFlags(kPrefQuietButtons, false);
  Recorded().sounds.clear();
  // Posts the activation itself, since Press looks a key up by its operation and could not single
  // out a blank one.
  HostPostMessage(CalcPane()->window, kEvKeyActivated, kOpNone, 0);  // a blank soft key
  HostPumpMessages();
  ASSERT_EQ(Recorded().sounds.size(), 1u);
  EXPECT_EQ(Recorded().sounds[0], kSoundClick);
  EXPECT_EQ(XText(), u"0");
  CalcSetPrefFlags(kPrefQuietButtons, true);
  Recorded().sounds.clear();
  Press(2);
  EXPECT_TRUE(Recorded().sounds.empty());
}

TEST_F(CalculatorTest, SigmaPlusIsRunStopWhileAProgramIsStopped) {
  Start();
  // Without a program the key accumulates statistics.
  Type(u"3");
  Press(155);
  EXPECT_EQ(CalcGetRegister(kRegCount), 1);  // n

  Program* program = nullptr;
  ASSERT_EQ(ProgramCreate(&program), ERR_NONE);
  std::vector<ProgramTextError> errors;
  // Halves X, stops, then halves it again, so the value in X tells how far the run got.
  ASSERT_TRUE(ProgramFromText(program, "program Halves\nlabel  A\n2\n/\nstop\n2\n/\n", nullptr, &errors));
  ASSERT_EQ(RunnerLoadProgram(program), ERR_NONE);
  Type(u"c8");
  RunnerStart(0);
  ASSERT_EQ(RunnerState(), kRunStopped);
  // The run went from the start to the STOP: 8 / 2. Continuing gives 4 / 2, whereas a restart from
  // the label would stop at the same 2 but leave the runner stopped again.
  EXPECT_EQ(CalcGetLevel(0), 4);
  Press(155);  // R/S: goes on after the STOP
  EXPECT_EQ(CalcGetLevel(0), 2);
  EXPECT_EQ(CalcGetRegister(kRegCount), 1);  // no statistics this time
  RunnerUnload();
}

}  // namespace
