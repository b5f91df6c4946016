// The preferences pane in the running application: opened the ways the shell
// opens it, driven by pen, key and command messages at its real controls
// while its own modal loop runs.
#include <algorithm>
#include <functional>

#include "host/controls.h"
#include "host/draw_surface.h"
#include "host/help_viewer.h"
#include "host/menu_bar.h"
#include "tests/app/app_fixture.h"
#include "ui/dialogs/control_ops.h"
#include "ui/prefs/prefs_pane.h"
#include "ui/shell/menu_bar_builder.h"
#include "ui/widgets/radio_push_button.h"

namespace {

// Held at namespace scope because the hook that WhileOpen installs captures nothing, so it can
// reach the script only through a name with static storage.
std::function<void(HostWindow)> g_script;

class PrefsPaneTest : public AppTest {
 protected:
  // The hook and the script outlive the fixture object, so both are dropped before the application
  // is taken down, even when a test ended early on a fatal assertion.
  void TearDown() override {
    AppSetModalStartHook(nullptr);
    g_script = nullptr;
    AppTest::TearDown();
  }
  // Opens the preferences with the command the menu sends and runs script
  // while they show. Escape follows the script, so a script that leaves the
  // pane open never leaves the test waiting.
  void WhileOpen(std::function<void(HostWindow)> script, uint32_t command = kCmdPreferencesForm) {
    g_script = std::move(script);
    // Cleared first, so it is still null afterwards if the command opened no pane.
    shown_ = nullptr;
    static HostWindow* shown = nullptr;
    shown = &shown_;
    // The Escape is posted, so it queues behind whatever the script posted and did not pump. A
    // script may therefore end by posting Enter: the pane's loop handles the Enter first, and the
    // Escape matters only if the pane is still open. A fatal assertion in the script returns here
    // too, and the Escape still goes out.
    AppSetModalStartHook([](HostWindow pane) {
      *shown = pane;
      if (g_script) g_script(pane);
      HostPostMessage(pane, kMsgKeyDown, kKeyEscape, 0);
    });
    NotifyDispatch(8, command);
    HostPumpMessages();
    AppSetModalStartHook(nullptr);
  }

  static HostWindow Control(HostWindow pane, uint16_t id) { return HostChildById(pane, id); }
  static void PenAt(HostWindow control, uint32_t type, int32_t x, int32_t y) {
    HostPostMessage(control, type, 0, HostPackPoint(x, y));
  }
  // A tap on a control, as the pen gives it: near its left end, where a
  // check box has its box whatever the length of its text.
  static void Tap(HostWindow pane, uint16_t id) {
    HostWindow c = Control(pane, id);
    // A fatal assertion leaves only the function it stands in, so a missing control skips this tap
    // while the calling script goes on.
    ASSERT_NE(c, nullptr) << id;
    HostRect r{};
    HostClientRect(c, &r);
    // The lesser of the middle and 8 keeps the tap inside a narrow control: width 10 gives x = 5,
    // width 120 gives x = 8.
    const int32_t x = std::min(r.right / 2, 8);
    PenAt(c, kMsgPenDown, x, r.bottom / 2);
    PenAt(c, kMsgPenUp, x, r.bottom / 2);
    // Pumped here, while the modal start hook is still running, so that a script can read the
    // tap's effect on its next line.
    HostPumpMessages();
  }
  // Posts both halves of a keystroke without pumping. TypeBits and NextScheme pump after it; the
  // confirming and cancelling scripts leave the key for the pane's own loop.
  static void Key(HostWindow window, uint32_t key, uint32_t modifiers = 0) {
    HostPostMessage(window, kMsgKeyDown, key, modifiers);
    HostPostMessage(window, kMsgKeyUp, key, modifiers);
  }
  // The word size typed over whatever the edit holds.
  static void TypeBits(HostWindow pane, const std::u16string& text) {
    HostWindow edit = Control(pane, kPrefsWordSize);
    HostSetFocus(edit);
    // Selecting from 0 to -1 takes in the whole text, so one Backspace empties the field. An empty
    // argument then posts no characters and leaves the field blank, which is how the empty word
    // size is tried.
    HostEditSetSelection(edit, 0, -1);
    Key(edit, kKeyBackspace);
    for (char16_t c : text) HostPostMessage(edit, kMsgChar, c, 0);
    HostPumpMessages();
  }
  static std::u16string Bits(HostWindow pane) {
    char16_t text[32] = {};
    CtlGetText(pane, kPrefsWordSize, text, 32);
    return text;
  }
  // Takes the id of the first button in a row and gives back the id of the chosen one, not its
  // index: with 7 digits chosen the answer is kPrefsFirstDigits + 7.
  static uint16_t Chosen(HostWindow pane, uint16_t firstId) { return RadioGroupSelection(Control(pane, firstId)); }
  // The next colour scheme, chosen with the keyboard.
  static void NextScheme(HostWindow pane) {
    HostWindow combo = Control(pane, kPrefsSchemeList);
    HostSetFocus(combo);
    Key(combo, kKeyDown);
    HostPumpMessages();
  }

  // A calculator started on settings of its own: nothing saved by an
  // earlier round of a table of cases.
  void StartFresh(int round) {
    // Each round gets a folder of its own, config-0, config-1 and so on, chosen before Start so
    // that the application comes up on it. The loops that call this end each round with Quit
    // before the next start.
    host::SettingsSetRootForTesting(home_.path() + "/config-" + std::to_string(round));
    CalcReset();
    Start();
  }

  HostWindow shown_ = nullptr;
};

// A snapshot of the settings these tests change through the pane, with values that follow from
// them, such as the word mask and the stack depth. The defaulted comparison covers all the fields,
// so comparing two snapshots shows whether anything moved.
struct Settings {
  uint8_t digits, wordSize, flags;
  uint32_t format, angle, base, payment;
  uint64_t mask;
  uint16_t scheme, storedScheme;
  int depth;
  bool operator==(const Settings&) const = default;
};
Settings Now() {
  // Filled by position, so the order must follow the fields of Settings. Format, angle, base and
  // payment share one type, and two of them swapped would still compile.
  return {CalcGetDigits(), CalcGetWordSize(), CalcGetPrefFlags(), CalcGetDisplayFormat(), CalcGetAngleMode(),
          CalcGetBase(),   CalcGetPayment(),  CalcGetWordMask(),  currentColourSchemeId(), schemePreference(),
          CalcStackDepth()};
}

TEST_F(PrefsPaneTest, TheMenuAndAnAnnunciatorTapOpenThePane) {
  Start();
  Display* d = TheDisplay();
  const DisplayElement* annunciator = nullptr;
  for (uint16_t i = 0; i < d->elementCount; ++i)
    if (d->elements[i].id == kElementDeg) annunciator = &d->elements[i];
  ASSERT_NE(annunciator, nullptr);
  // The tap has to land on an annunciator that is lit, so this relies on the fresh calculator
  // being in degrees. Element ids double as bits of lit.
  ASSERT_TRUE(d->lit & kElementDeg);
  const Rect r = ResourceRect(annunciator->x, annunciator->y, annunciator->width, annunciator->height, d->scaleClass);
  const struct {
    const char* way;
    std::function<void()> open;
  } ways[] = {
      {"menu", [] { NotifyDispatch(8, kCmdPreferencesForm); }},
      {"annunciator", [&] {
         HostPostMessage(d->window, kMsgPenDown, 0,
                         HostPackPoint(LogicalToDevice((r.left + r.right) / 2), LogicalToDevice((r.top + r.bottom) / 2)));
       }},
  };
  for (const auto& w : ways) {
    static char16_t className[32];
    static uint16_t bar;
    // Emptied before each way, so a way that opens nothing fails instead of passing on what the
    // way before it recorded.
    className[0] = 0;
    bar = 0;
    AppSetModalStartHook([](HostWindow pane) {
      HostClassName(pane, className, 32);
      bar = MenuBarCurrent(AppMainWindow());
      HostPostMessage(pane, kMsgKeyDown, kKeyEscape, 0);
    });
    w.open();
    HostPumpMessages();
    AppSetModalStartHook(nullptr);
    EXPECT_EQ(std::u16string(className), u"PrefPane") << w.way;
    EXPECT_EQ(bar, 129) << w.way;
    EXPECT_EQ(AppMainPane()->childCount, 1u) << w.way;  // the pane is gone, the calculator stays
    EXPECT_EQ(CurrentForm()->id, kCalcPaneId) << w.way;
    EXPECT_EQ(MenuBarCurrent(AppMainWindow()), 125) << w.way;
  }
}

TEST_F(PrefsPaneTest, TheControlsShowTheCalculatorState) {
  Start();
  // Each row is set to something other than the fresh calculator's FIX, All, DEG, DEC and END, so
  // a pane that merely showed its starting choices would fail.
  CalcSetDisplayFormat(kFormatEngineering);
  CalcSetDigits(7);
  CalcSetAngleMode(kAngleGrads);
  CalcSetBase(kBaseOctal);
  CalcSetPayment(kPaymentBegin);
  CalcSetWordSize(12);
  CalcSetPrefFlags(kPrefQuietButtons | kPrefMoreStack, true);
  WhileOpen([](HostWindow pane) {
    EXPECT_EQ(Chosen(pane, kPrefsFirstFormat), kPrefsFirstFormat + 2);
    EXPECT_EQ(Chosen(pane, kPrefsFirstDigits), kPrefsFirstDigits + 7);
    EXPECT_EQ(Chosen(pane, kPrefsFirstAngle), kPrefsFirstAngle + 2);
    EXPECT_EQ(Chosen(pane, kPrefsFirstBase), kPrefsFirstBase + 2);
    EXPECT_EQ(Chosen(pane, kPrefsFirstPayment), kPrefsFirstPayment);
    EXPECT_EQ(Bits(pane), u"12");
    EXPECT_TRUE(CtlGetCheck(pane, kPrefsQuietButtons));
    EXPECT_TRUE(CtlGetCheck(pane, kPrefsMoreStack));
    EXPECT_FALSE(CtlGetCheck(pane, kPrefsFourLevelStack));
    ASSERT_EQ(ComboCount(pane, kPrefsSchemeList), 6);
    EXPECT_EQ(ComboItemData(pane, kPrefsSchemeList, ComboGetSel(pane, kPrefsSchemeList)), currentColourSchemeId());
    // Full screen over the calculator.
    HostRect mine{}, main{};
    HostClientRect(pane, &mine);
    HostClientRect(AppMainWindow(), &main);
    EXPECT_EQ(mine.right, main.right);
    EXPECT_EQ(mine.bottom, main.bottom);
  });
  // The expectations above sit in the script and would be skipped without a failure if the pane
  // did not open; this check catches that.
  EXPECT_NE(shown_, nullptr);
}

// Words sizes outside 1 to 48 (and a text that is no number) are refused with
// the alert; the pane stays open with everything the user chose.
TEST_F(PrefsPaneTest, TheWordSizeIsCheckedBeforeAnythingChanges) {
  const struct {
    const char16_t* typed;
    bool accepted;
  } cases[] = {{u"48", true}, {u"1", true}, {u"49", false}, {u"0", false}, {u"", false}, {u"100", false}};
  int round = 0;
  for (const auto& c : cases) {
    StartFresh(round++);
    Recorded().alerts.clear();
    const Settings before = Now();
    static const char16_t* typed;
    static uint16_t resultAfterOk;
    static std::u16string textAfterOk;
    static uint16_t formatAfterOk;
    typed = c.typed;
    // A value that neither branch below expects, so a script that stopped before the OK tap fails
    // for accepted and refused sizes alike.
    resultAfterOk = 0xFFFF;
    WhileOpen([](HostWindow pane) {
      Tap(pane, kPrefsFirstFormat + 1);  // SCI
      TypeBits(pane, typed);
      Tap(pane, kPrefsOk);
      // Tap has already pumped the OK, but the pane's loop has not regained control, so an
      // accepted OK shows as a result on a window that still exists. The result is 0 while the
      // pane is undecided. A window already gone also gives 0, which the accepted cases would
      // report as a failure.
      resultAfterOk = HostIsWindow(pane) ? prefsPaneResult(static_cast<Widget*>(HostUserData(pane))) : 0;
      if (resultAfterOk != 0) return;
      textAfterOk = Bits(pane);
      formatAfterOk = Chosen(pane, kPrefsFirstFormat);
      EXPECT_TRUE(HostIsVisible(pane));
    });
    const std::u16string t = c.typed;
    if (c.accepted) {
      EXPECT_EQ(resultAfterOk, kPrefsOk) << std::string(t.begin(), t.end());
      EXPECT_TRUE(Recorded().alerts.empty());
      const unsigned bits = static_cast<unsigned>(std::stoi(std::string(t.begin(), t.end())));
      EXPECT_EQ(CalcGetWordSize(), bits);
      // For 48 bits the mask is 0xFFFFFFFFFFFF, and for 1 bit it is 1. The shift starts from a
      // 64-bit value because 48 places are too many for a 32-bit int.
      EXPECT_EQ(CalcGetWordMask(), (uint64_t{1} << bits) - 1);
      EXPECT_EQ(CalcGetDisplayFormat(), kFormatScientific);
    } else {
      EXPECT_EQ(resultAfterOk, 0) << std::string(t.begin(), t.end());
      ASSERT_EQ(Recorded().alerts.size(), 1u);
      EXPECT_EQ(Recorded().alerts[0],
                u"Wordsize out of range.: Number of binary bits must be between 1 and 48.");
      EXPECT_EQ(textAfterOk, t);  // the user's entries stay
      EXPECT_EQ(formatAfterOk, kPrefsFirstFormat + 1);
      // The format row was switched to SCI before the refused OK, so a pane that applied its rows
      // before checking the word size would differ here.
      EXPECT_EQ(Now(), before);  // and nothing changed (the pane was then cancelled)
    }
    Quit();
  }
}

TEST_F(PrefsPaneTest, TheWordSizeTakesDigitsOnly) {
  Start();
  static std::u16string seen;
  WhileOpen([](HostWindow pane) {
    TypeBits(pane, u"1x-6 ");
    seen = Bits(pane);
  });
  EXPECT_EQ(seen, u"16");
  // Texts that reach it otherwise read as no number.
  EXPECT_EQ(PrefsWordSizeFromText(u"16"), 16u);
  EXPECT_EQ(PrefsWordSizeFromText(u"-16"), 0u);
  EXPECT_EQ(PrefsWordSizeFromText(u"1 6"), 0u);
  // Nineteen nines still fit in 64 bits, whose largest value is 18446744073709551615, so a limit
  // of 19 digits rules out overflow. The limit counts leading zeros too, which is why the longer
  // text on the next line gives 0 although it is worth 16.
  EXPECT_EQ(PrefsWordSizeFromText(u"9999999999999999999"), 9999999999999999999u);
  EXPECT_EQ(PrefsWordSizeFromText(u"00000000000000000016"), 0u);  // past 19 digits
}

TEST_F(PrefsPaneTest, DigitsAllStoresAllAndZeroStoresZero) {
  // All has a stored value of its own, kDigitsAll, and must not be confused with button 0, which
  // stores 0. The last case checks the far end of the row, where first + 9 stores 9.
  const struct {
    uint16_t button;
    uint8_t digits;
  } cases[] = {{kPrefsDigitsAll, kDigitsAll}, {kPrefsFirstDigits, 0}, {kPrefsFirstDigits + 9, 9}};
  int round = 0;
  for (const auto& c : cases) {
    StartFresh(round++);
    static uint16_t button;
    button = c.button;
    WhileOpen([](HostWindow pane) {
      Tap(pane, button);
      Tap(pane, kPrefsOk);
    });
    EXPECT_EQ(CalcGetDigits(), c.digits) << c.button;
    Quit();
  }
}

TEST_F(PrefsPaneTest, TappingTheChosenButtonOrSlidingOffChangesNothing) {
  Start();
  CalcSetAngleMode(kAngleDegrees);
  static uint16_t afterTap, afterSlide;
  WhileOpen([](HostWindow pane) {
    Tap(pane, kPrefsFirstAngle + 1);  // DEG, chosen already
    afterTap = Chosen(pane, kPrefsFirstAngle);
    HostWindow rad = Control(pane, kPrefsFirstAngle);
    // Pressed at y 7 inside the RAD button, moved to y 40, off it, and lifted there: the press
    // must be dropped, not turned into a choice.
    PenAt(rad, kMsgPenDown, 10, 7);
    PenAt(rad, kMsgPenMove, 10, 40);
    PenAt(rad, kMsgPenUp, 10, 40);
    HostPumpMessages();
    afterSlide = Chosen(pane, kPrefsFirstAngle);
    EXPECT_EQ(HostSendMessage(rad, kMsgGetState, 0, 0), 0u);
    // OK and not Cancel, so that a wrong choice left by the tap or the slide would reach the
    // calculator and be seen below.
    Tap(pane, kPrefsOk);
  });
  EXPECT_EQ(afterTap, kPrefsFirstAngle + 1);
  EXPECT_EQ(afterSlide, kPrefsFirstAngle + 1);
  EXPECT_EQ(CalcGetAngleMode(), kAngleDegrees);
}

// Everything changed, then cancelled in each way the pane can be: the
// calculator and the stored scheme stay as they were.
TEST_F(PrefsPaneTest, CancelLeavesEverySettingAsItWas) {
  // Both keys are posted to child controls, not to the pane. Enter with the focus on Cancel
  // cancels, although the same key in the word size field confirms.
  const struct {
    const char* way;
    void (*cancel)(HostWindow pane);
  } ways[] = {
      {"Cancel tapped", [](HostWindow pane) { Tap(pane, kPrefsCancel); }},
      {"Escape", [](HostWindow pane) { Key(Control(pane, kPrefsWordSize), kKeyEscape); }},
      {"Enter on Cancel", [](HostWindow pane) {
         HostSetFocus(Control(pane, kPrefsCancel));
         Key(Control(pane, kPrefsCancel), kKeyReturn);
       }},
  };
  int round = 0;
  for (const auto& w : ways) {
    StartFresh(round++);
    const Settings before = Now();
    static void (*cancel)(HostWindow);
    cancel = w.cancel;
    WhileOpen([](HostWindow pane) {
      NextScheme(pane);
      // The + 0 turns a bare constant into an int like the sums beside it, so the braced list has
      // a single element type to deduce.
      for (uint16_t id : {kPrefsFirstFormat + 1, kPrefsFirstDigits + 4, kPrefsFirstAngle + 2, kPrefsFirstBase + 0,
                          kPrefsFirstPayment + 0, kPrefsQuietButtons + 0, kPrefsFourLevelStack + 0,
                          kPrefsMoreStack + 0})
        Tap(pane, id);
      TypeBits(pane, u"16");
      cancel(pane);
    });
    EXPECT_EQ(Now(), before) << w.way;
    EXPECT_EQ(AppMainPane()->childCount, 1u) << w.way;
    Quit();
  }
}

// The user's choices, applied by every way of saying OK; the calculator is
// repainted in the new scheme.
TEST_F(PrefsPaneTest, OkAppliesEveryChoiceAndRepaintsInTheNewScheme) {
  // The last two post command 1 to the pane itself, under two message types; both must end as a
  // tap on OK does.
  const struct {
    const char* way;
    void (*confirm)(HostWindow pane);
  } ways[] = {
      {"OK tapped", [](HostWindow pane) { Tap(pane, kPrefsOk); }},
      {"Enter", [](HostWindow pane) { Key(Control(pane, kPrefsWordSize), kKeyReturn); }},
      {"title-bar OK as a command",
       [](HostWindow pane) { HostPostMessage(pane, kMsgCommand, 1, 0); }},
      {"title-bar OK as a menu command", [](HostWindow pane) { HostPostMessage(pane, kEvMenuCommand, 1, 0); }},
  };
  int round = 0;
  for (const auto& w : ways) {
    StartFresh(round++);
    ASSERT_EQ(currentColourSchemeId(), 1400);
    HostPumpMessages();
    HostRect client{};
    HostClientRect(TheDisplay()->window, &client);
    // The point lies two pixels in from the left and bottom edges, on the display's background.
    // The surface is released after each reading, and the same point is read again once the scheme
    // has changed.
    const HostColour displayBefore = HostGetPixel(HostWindowSurface(TheDisplay()->window), 2, client.bottom - 2);
    HostReleaseWindowSurface(TheDisplay()->window);
    static void (*confirm)(HostWindow);
    static uint16_t chosenScheme;
    confirm = w.confirm;
    WhileOpen([](HostWindow pane) {
      NextScheme(pane);
      chosenScheme = static_cast<uint16_t>(
          ComboItemData(pane, kPrefsSchemeList, ComboGetSel(pane, kPrefsSchemeList)));
      for (uint16_t id : {kPrefsFirstFormat + 1, kPrefsFirstDigits + 4, kPrefsFirstAngle + 2, kPrefsFirstBase + 0,
                          kPrefsFirstPayment + 0, kPrefsQuietButtons + 0, kPrefsFourLevelStack + 0,
                          kPrefsMoreStack + 0})
        Tap(pane, id);
      TypeBits(pane, u"16");
      confirm(pane);
    });
    EXPECT_NE(chosenScheme, 1400) << w.way;
    EXPECT_EQ(currentColourSchemeId(), chosenScheme) << w.way;
    EXPECT_EQ(schemePreference(), chosenScheme) << w.way;
    EXPECT_EQ(CalcGetDisplayFormat(), kFormatScientific) << w.way;
    EXPECT_EQ(CalcGetDigits(), 4) << w.way;
    EXPECT_EQ(CalcGetAngleMode(), kAngleGrads) << w.way;
    EXPECT_EQ(CalcGetBase(), kBaseHex) << w.way;
    EXPECT_EQ(CalcGetPayment(), kPaymentBegin) << w.way;
    EXPECT_EQ(CalcGetWordSize(), 16) << w.way;
    EXPECT_EQ(CalcGetWordMask(), 0xFFFFu) << w.way;
    EXPECT_EQ(CalcGetPrefFlags() & (kPrefQuietButtons | kPrefMoreStack | kPrefFourLevelStack),
              kPrefQuietButtons | kPrefMoreStack | kPrefFourLevelStack)
        << w.way;
    // Both stack boxes were ticked, and the four-level one decides the depth.
    EXPECT_EQ(CalcStackDepth(), 4) << w.way;
    EXPECT_EQ(AppMainPane()->childCount, 1u) << w.way;
    // The display's background is in the new scheme's colours.
    HostPumpMessages();
    const HostColour displayAfter = HostGetPixel(HostWindowSurface(TheDisplay()->window), 2, client.bottom - 2);
    HostReleaseWindowSurface(TheDisplay()->window);
    EXPECT_NE(displayAfter, displayBefore) << w.way;
    Quit();
  }
}

// Nothing chosen in a row (only the program can clear one) or in the skin
// list: OK leaves that setting as it was and applies the rest.
TEST_F(PrefsPaneTest, ARowOrListWithNothingChosenKeepsItsSetting) {
  Start();
  CalcSetDigits(6);
  CalcSetAngleMode(kAngleRadians);
  const uint16_t scheme = currentColourSchemeId();
  WhileOpen([](HostWindow pane) {
    // Clears the buttons by id, so the ids must run without a gap from the first digit to All.
    for (uint16_t id = kPrefsFirstDigits; id <= kPrefsDigitsAll; ++id)
      HostSendMessage(Control(pane, id), kMsgSetState, 0, 0);
    ComboSetSel(pane, kPrefsSchemeList, -1);
    // One real change among the empty choices: the grads seen below prove that OK went through and
    // did not just give up.
    Tap(pane, kPrefsFirstAngle + 2);
    Tap(pane, kPrefsOk);
  });
  EXPECT_EQ(CalcGetDigits(), 6);
  EXPECT_EQ(currentColourSchemeId(), scheme);
  EXPECT_NE(currentColourScheme(), nullptr);
  EXPECT_EQ(CalcGetAngleMode(), kAngleGrads);
}

// Each row of radio buttons is a single stop, at its chosen button, which is why the expected ids
// jump, as from 1008 to 1021 and on to 1023.
TEST_F(PrefsPaneTest, TabMovesBetweenTheControlsAndShiftTabBack) {
  Start();
  // A window whose user message records where the focus is, queued between
  // the keys so each is seen after the pane's loop has handled the one before.
  static std::vector<uint16_t> focus;
  focus.clear();
  HostRegisterClass(u"FocusProbe", [](HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) -> uintptr_t {
    if (type == kMsgUser) focus.push_back(HostControlId(HostFocus()));
    return HostDefaultProc(w, type, word, lparam);
  }, 0, true);
  static HostWindow probe;
  probe = Keep(HostCreateWindow(u"FocusProbe", u"", 0, 0, 0, 1, 1, nullptr, 0, nullptr));
  WhileOpen([](HostWindow pane) {
    // The first record is the focus before any key. Twelve Tabs then visit the other eleven stops
    // and come round to 1007, and Shift+Tab steps back to 1035: 1 + 12 + 1 = 14 records.
    HostPostMessage(probe, kMsgUser, 0, 0);
    for (int i = 0; i < 12; ++i) {
      // Nothing is pumped between the posts, so HostFocus() gives the same control for all the
      // keys. What counts is the focus when the pane's loop handles a Tab, not the window the key
      // was posted to.
      Key(HostFocus(), kKeyTab);
      HostPostMessage(probe, kMsgUser, 0, 0);
    }
    Key(HostFocus(), kKeyTab, kModShift);
    HostPostMessage(probe, kMsgUser, 0, 0);
    (void)pane;
  });
  // The fresh calculator: FIX, All digits, DEG, DEC, END.
  EXPECT_EQ(focus, (std::vector<uint16_t>{1007, 1008, 1021, 1023, 1026, 1030, 1032, 1042, 1043, 1044, 1034, 1035,
                                          1007, 1035}));
}

TEST_F(PrefsPaneTest, ColourQueriesAreAnsweredWithWhiteExceptForOkAndCancel) {
  Start();
  WhileOpen([](HostWindow pane) {
    uintptr_t first = 0;
    for (uint32_t query : {307u, 309u, 312u}) {
      for (uint16_t id : {1041, 1007, 1008, 1032, 1033, 1042}) {
        const uintptr_t brush =
            HostSendMessage(pane, query, 0, reinterpret_cast<uintptr_t>(Control(pane, id)));
        EXPECT_NE(brush, 0u) << query << " " << id;
        if (!first) first = brush;
        EXPECT_EQ(brush, first) << query << " " << id;
      }
      for (uint16_t id : {kPrefsOk, kPrefsCancel})
        EXPECT_EQ(HostSendMessage(pane, query, 0, reinterpret_cast<uintptr_t>(Control(pane, id))), 0u) << id;
    }
    // The brush is white.
    HostSurface* s = HostCreateBitmap(2, 2);
    // A brush handle does not tell its colour, so the brush is painted on a small bitmap and one
    // pixel is read back.
    HostFillRect(s, HostRect{0, 0, 2, 2}, reinterpret_cast<HostBrush*>(first));
    EXPECT_EQ(HostGetPixel(s, 1, 1), kHostWhite);
    HostDestroyBitmap(s);
  });
}

TEST_F(PrefsPaneTest, HelpOpensTheGuideAtThePreferences) {
  Start();
  HostHelpSetFolderForTesting(NUMBREL_HELP_DIR);
  static std::vector<std::string> opened;
  opened.clear();
  HostHelpSetLauncherForTesting([](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  WhileOpen([](HostWindow pane) {
    HostPostMessage(pane, kMsgHelp, 0, 0);
    HostPumpMessages();
    NotifyDispatch(8, kCmdHelp);  // F1
    HostPumpMessages();
  });
  // The launcher and the folder are global and this fixture's TearDown does not reset them, so
  // they are put back by hand.
  HostHelpSetLauncherForTesting(nullptr);
  HostHelpSetFolderForTesting("");
  ASSERT_EQ(opened.size(), 2u);
  for (const std::string& url : opened) EXPECT_NE(url.find("help.htm#preferences"), std::string::npos) << url;
}

TEST_F(PrefsPaneTest, QuittingWhileThePaneShowsEndsItsLoop) {
  Start();
  Type(u"5");
  // If the command did not end the pane's loop, WhileOpen's Escape would close the pane instead,
  // and the main pane would still be there for the next check to find.
  WhileOpen([](HostWindow) { NotifyDispatch(8, kCmdQuit); });
  EXPECT_EQ(AppMainPane(), nullptr);
  HostMessage m;
  bool quit = false;
  while (HostPeekMessage(&m, true))
    if (m.type == kMsgQuit) quit = true;
  EXPECT_TRUE(quit);
  // The application was ended by its own command and not through the fixture's Quit, so the flag
  // is cleared and AppStop called by hand.
  started_ = false;
  AppStop();
  EXPECT_EQ(CalcGetLevel(0), 5);
}

}  // namespace
