// The keyboard map driven through host key messages, as the desktop sends
// them: every keypad key of both layouts has a keyboard key that does what a
// tap does in every shift and every base, letters stay hexadecimal digits in
// HEX, Backspace takes back a shift, and the keys that are not keypad keys
// (Escape, Delete, the page keys, the numeric keypad's decimal key, the soft
// keys) do what the guide says.
#include "tests/app/app_fixture.h"

#include <cstring>
#include <fstream>
#include <numbers>
#include <optional>

#include "engine/entry.h"
#include "engine/scientific.h"
#include "engine/statistics.h"
#include "programs/runner.h"
#include "ui/keypad/page_bar.h"
#include "ui/keypad/soft_row.h"
#include "ui/program_list/program_files.h"
#include "ui/tables/scroll_table.h"

namespace {

constexpr uint16_t kF = 91, kG = 92;

// One key of the desktop keyboard: its key code, what it types, and the
// modifiers held.
struct Stroke {
  const char* name;
  uint32_t key;
  char16_t typed;
  uint32_t modifiers;
};

// The guide's map: the keyboard key of every keypad key, by the key's
// unshifted operation, one that is that key in every base.
struct Mapped {
  uint8_t identity;
  Stroke stroke;
};
const Mapped kMap[] = {
    {0, {"0", '0', u'0', 0}},           {1, {"1", '1', u'1', 0}},
    {2, {"2", '2', u'2', 0}},           {3, {"3", '3', u'3', 0}},
    {4, {"4", '4', u'4', 0}},           {5, {"5", '5', u'5', 0}},
    {6, {"6", '6', u'6', 0}},           {7, {"7", '7', u'7', 0}},
    {8, {"8", '8', u'8', 0}},           {9, {"9", '9', u'9', 0}},
    {10, {"A", 'A', u'A', kModShift}},  {11, {"B", 'B', u'B', kModShift}},
    {12, {"C", 'C', u'C', kModShift}},  {13, {"D", 'D', u'D', kModShift}},
    {14, {"E", 'E', u'E', kModShift}},  {15, {"F", 'F', u'F', kModShift}},
    {17, {".", 0, u'.', 0}},            {18, {"p", 'P', u'p', 0}},
    {19, {"_", 0, u'_', kModShift}},    {21, {"Enter", kKeyReturn, u'\r', 0}},
    {25, {"x", 'X', u'x', 0}},          {29, {"Shift+Backspace", kKeyBackspace, u'\b', kModShift}},
    {33, {"s", 'S', u's', 0}},          {34, {"r", 'R', u'r', 0}},
    {91, {"Left", kKeyLeft, 0, 0}},     {92, {"Right", kKeyRight, 0, 0}},
    {93, {"+", 0, u'+', kModShift}},    {94, {"-", 0, u'-', 0}},
    {95, {"*", 0, u'*', kModShift}},    {96, {"/", 0, u'/', 0}},
    {155, {"Insert", kKeyInsert, 0, 0}},
};
// The shorter keys the guide gives as well, in the bases where they are the
// key: small letters, c and e in decimal, Backspace while no shift waits.
struct Alias {
  uint32_t base;
  uint8_t identity;
  Stroke stroke;
};
const Alias kAliases[] = {
    {kBaseDecimal, 19, {"c", 'C', u'c', 0}}, {kBaseDecimal, 18, {"e", 'E', u'e', 0}},
    {kBaseDecimal, 10, {"a", 'A', u'a', 0}}, {kBaseDecimal, 13, {"d", 'D', u'd', 0}},
    {kBaseHex, 12, {"c", 'C', u'c', 0}},     {kBaseHex, 14, {"e", 'E', u'e', 0}},
    {kBaseOctal, 12, {"c", 'C', u'c', 0}},   {kBaseBinary, 15, {"f", 'F', u'f', 0}},
    {kBaseDecimal, 18, {"P", 'P', u'P', kModShift}},
};

std::optional<Stroke> StrokeFor(uint8_t identity) {
  for (const Mapped& m : kMap)
    if (m.identity == identity) return m.stroke;
  return std::nullopt;
}

// Everything a key can change: the saved state, the key state, the flags and
// the entry line.
struct Snapshot {
  std::vector<uint8_t> state;
  uint8_t keyState = 0;
  uint32_t status = 0;
  std::u16string entry;
  bool operator==(const Snapshot&) const = default;
};

Snapshot Take() {
  Snapshot s;
  s.state.resize(kCalcStateSize);
  CalcStateToBytes(CalcGetState(), s.state.data());
  s.keyState = CalcGetKeyState();
  s.status = CalcTestStatus(kStatusWholeWord);
  if (CalcTestStatus(kStatusEntry)) s.entry = EntryText();
  return s;
}

class KeyboardTest : public AppTest {
 protected:
  // A key going down as the desktop reports it: the translation queues what
  // it types, and both are handled.
  void Send(const Stroke& s) {
    ASSERT_NE(CalcPane(), nullptr);
    HostProcessMessage(HostMessage{CalcPane()->window, kMsgKeyDown, s.key, s.modifiers, s.modifiers, s.typed, 0});
    HostPumpMessages();
  }
  void Send(uint32_t key, uint32_t modifiers = 0) { Send(Stroke{"", key, 0, modifiers}); }
  // Characters typed on the main keyboard.
  void Keys(const std::u16string& text) {
    for (char16_t c : text) Send(Stroke{"", 0, c, 0});
  }
  // Offers the pane one event and says whether it took it.
  uint32_t Handled(uint16_t type, uint32_t word, uint32_t modifiers = 0) {
    Pane* pane = CalcPane();
    uintptr_t result = 0;
    return pane->ops->handleEvent(pane, WidgetEvent{pane->window, type, word, modifiers}, &result);
  }
  Key* KeyWithIdentity(Keypad* keypad, uint8_t identity) {
    for (uint32_t i = 0; i < keypadKeyCount(keypad); ++i)
      if (keypadKey(keypad, i)->identity == identity) return keypadKey(keypad, i);
    return nullptr;
  }
  // A calculator with something on the stack, in the registers and in last X,
  // in the base given, nothing pending.
  void Prepare(uint32_t base) {
    CalcReset();
    CalcSetSeparators(u'.', u',');
    for (double v : {7.0, 5.0, 3.0, 2.0}) CalcPush(v);
    CalcSetXAndLastX(2, 6);
    CalcSetRegister(3, 10);
    CalcSetRegister(kRegCount, 2);
    CalcSetRegister(kRegSumX, 9);
    CalcSetBase(base);
    RandomReset();
    HostPumpMessages();
  }
};

TEST_F(KeyboardTest, EveryKeypadKeyTypedDoesWhatItsTapDoesInEveryShiftAndBase) {
  // XEQ opens its list modally, by tap and by key alike: a tap outside closes it.
  ScrollTableSetModalHookForTesting([](ScrollTable* list) {
    HostPostMessage(list->window, kMsgPenDown, 0, HostPackPoint(-20, -20));
  });
  for (uint16_t layout : {1300, 1400}) {
    SCOPED_TRACE(layout);
    setLayoutPreference(layout);
    Start();
    Keypad* keypad = TheKeypad();
    ASSERT_NE(keypad, nullptr);
    // Types stroke and taps key after each shift, from the same calculator.
    const auto compare = [&](Key* key, const Stroke& stroke, uint32_t base) {
      for (uint8_t shift : {kShiftNone, kShiftF, kShiftG}) {
        Key* shiftKey = shift == kShiftNone ? nullptr : KeyWithIdentity(keypad, shift == kShiftF ? kF : kG);
        if (shift != kShiftNone && !shiftKey) continue;  // the layout has no f functions
        SCOPED_TRACE(std::string(stroke.name) + " in base " + std::to_string(base) + ", shift " +
                     std::to_string(shift));
        Prepare(base);
        if (shiftKey) Tap(shiftKey);
        Tap(key);
        const Snapshot tapped = Take();
        ASSERT_NE(CalcPane(), nullptr);
        Prepare(base);
        if (shiftKey) Tap(shiftKey);
        Send(stroke);
        EXPECT_EQ(Take(), tapped);
      }
    };
    for (uint32_t i = 0; i < keypadKeyCount(keypad); ++i) {
      Key* key = keypadKey(keypad, i);
      const std::optional<Stroke> stroke = StrokeFor(key->identity);
      ASSERT_TRUE(stroke) << "no keyboard key for the keypad key of operation " << int(key->identity);
      for (uint32_t base : {kBaseHex, kBaseDecimal, kBaseOctal, kBaseBinary}) compare(key, *stroke, base);
    }
    for (const Alias& a : kAliases)
      if (Key* key = KeyWithIdentity(keypad, a.identity)) compare(key, a.stroke, a.base);
    Quit();
  }
  ScrollTableSetModalHookForTesting(nullptr);
}

TEST_F(KeyboardTest, BackspaceAndEscapeTakeBackAShiftAndKeepTheNumberBeingKeyed) {
  for (uint16_t layout : {1300, 1400}) {
    SCOPED_TRACE(layout);
    setLayoutPreference(layout);
    Start();
    const Stroke backspace{"Backspace", kKeyBackspace, u'\b', 0};
    const Stroke escape{"Escape", kKeyEscape, 0, 0};
    for (const Stroke& cancel : {backspace, escape}) {
      for (uint32_t shiftKey : {kKeyLeft, kKeyRight}) {
        if (layout == 1400 && shiftKey == kKeyLeft) continue;  // no f there
        SCOPED_TRACE(std::string(cancel.name) + (shiftKey == kKeyLeft ? " after f" : " after g"));
        Prepare(kBaseDecimal);
        Keys(u"3.7");
        Send(shiftKey);
        ASSERT_NE(CalcGetShift(), kShiftNone);
        Send(cancel);
        EXPECT_EQ(CalcGetShift(), kShiftNone);
        EXPECT_EQ(CalcGetBase(), kBaseDecimal) << "f Backspace is not BIN";
        EXPECT_TRUE(CalcTestStatus(kStatusEntry)) << "g Backspace is not CLx";
        EXPECT_EQ(XText(), u"3.7");
        // The next key is itself again, and Backspace then edits the entry.
        Keys(u"5\b\b\b");
        EXPECT_EQ(XText(), u"3");
      }
    }
    Quit();
  }
  // The keypad's own backspace key, after f, gives its f function as
  // labelled: Shift+Backspace on the keyboard, like a tap.
  setLayoutPreference(1300);
  Start();
  Prepare(kBaseDecimal);
  Keys(u"3.7");
  Send(kKeyLeft);
  Send(Stroke{"Shift+Backspace", kKeyBackspace, u'\b', kModShift});
  EXPECT_EQ(CalcGetBase(), kBaseBinary);
  EXPECT_EQ(CalcGetLevel(0), 3);
}

TEST_F(KeyboardTest, TheShiftKeysOfTheKeyboardChooseTheShiftedFunctions) {
  Start();
  // Left is f, Right is g, on the keys typed after them.
  struct Case {
    uint32_t shiftKey;
    char16_t typed;
  } const cases[] = {{kKeyLeft, u'4'}, {kKeyRight, u'4'}, {kKeyRight, u'.'}, {kKeyLeft, u'-'}};
  for (const Case& c : cases) {
    Prepare(kBaseDecimal);
    Send(c.shiftKey);
    EXPECT_EQ(CalcGetShift(), c.shiftKey == kKeyLeft ? kShiftF : kShiftG);
    Send(Stroke{"", 0, c.typed, 0});
    EXPECT_EQ(CalcGetShift(), kShiftNone) << "a shift lasts one key";
  }
  // f then 4 is the 4 key's f function, not the digit: the same as tapping it.
  Prepare(kBaseDecimal);
  int slot = 0;
  Key* four = KeyFor(4, &slot);
  ASSERT_NE(four, nullptr);
  Tap(KeyFor(kF, &slot));
  Tap(four);
  const Snapshot tapped = Take();
  Prepare(kBaseDecimal);
  Send(kKeyLeft);
  Keys(u"4");
  EXPECT_EQ(Take(), tapped);
  EXPECT_FALSE(CalcTestStatus(kStatusEntry)) << "no digit was typed";
  // f pressed twice cancels it, as the keypad's f key does (g twice is the
  // XEQ list on this keypad).
  Send(kKeyLeft);
  Send(kKeyLeft);
  EXPECT_EQ(CalcGetShift(), kShiftNone);
}

TEST_F(KeyboardTest, InHexadecimalLettersAreDigitsAndTheNamedKeysStillWork) {
  Start();
  Prepare(kBaseHex);
  Keys(u"1a2B\r");
  EXPECT_EQ(CalcGetLevel(0), 0x1A2B);
  Keys(u"s3");  // STO 3
  EXPECT_EQ(CalcGetRegister(3), 0x1A2B);
  Keys(u"cDeF");
  EXPECT_EQ(CalcGetLevel(0), 0xCDEF);
  Keys(u"x");  // x<>y
  EXPECT_EQ(CalcGetLevel(0), 0x1A2B);
  EXPECT_EQ(CalcGetLevel(1), 0xCDEF);
  Keys(u"r3");  // RCL 3
  EXPECT_EQ(CalcGetLevel(0), 0x1A2B);
  EXPECT_EQ(CalcGetLevel(1), 0x1A2B);
  // g and a hexadecimal letter: the letter's key's g function, AND.
  Send(kKeyRight);
  Keys(u"a");
  EXPECT_EQ(CalcGetLevel(0), 0x1A2B);
  EXPECT_EQ(CalcGetLevel(1), 0xCDEF);
  EXPECT_FALSE(CalcTestStatus(kStatusEntry)) << "A was not typed";
  // f and a letter: the key has no f function, so the shift is used up and
  // no digit is typed.
  Send(kKeyLeft);
  Keys(u"e");
  EXPECT_EQ(CalcGetShift(), kShiftNone);
  EXPECT_FALSE(CalcTestStatus(kStatusEntry));
  // Shift+minus changes the sign in any base: the two's complement here.
  Keys(u"1_");
  EXPECT_EQ(CalcGetLevel(0), static_cast<double>(CalcGetWordMask()));
  // Upper and lower case alike.
  Keys(u"\rfF");
  EXPECT_EQ(CalcGetLevel(0), 0xFF);
}

TEST_F(KeyboardTest, LettersAreTheKeysAToFInEveryBaseSoAProgramOnThemRuns) {
  Start();
  const std::string path = home_.path() + "/on-a.nbr";
  std::ofstream(path) << "program OnA\nstack 16\nlabel  A  [key A]\n  pi\n";
  int32_t row = -1;
  std::string message;
  ASSERT_TRUE(ImportProgramText(path, nullptr, &row, &message)) << message;
  CalcSetFunctionSet(0, u"nbrQOnA");
  HostPumpMessages();
  ASSERT_TRUE(RunnerIsLoaded());
  for (uint32_t base : {kBaseDecimal, kBaseHex, kBaseOctal, kBaseBinary}) {
    for (const Stroke& stroke : {Stroke{"a", 'A', u'a', 0}, Stroke{"A", 'A', u'A', kModShift}}) {
      SCOPED_TRACE(std::string(stroke.name) + " in base " + std::to_string(base));
      CalcSetBase(base);
      CalcSetLevel(0, 2);
      HostPumpMessages();
      Send(stroke);
      EXPECT_EQ(CalcGetLevel(0), std::numbers::pi) << "the program on key A ran";
    }
  }
  // g d is HEX, the g function of the D key.
  Prepare(kBaseDecimal);
  Send(kKeyRight);
  Keys(u"d");
  EXPECT_EQ(CalcGetBase(), kBaseHex);
  // In decimal c and e are CHS and EEX, shifted or not, and the capitals the
  // keys C and E: g C is XOR, g E is DEC (from octal).
  Prepare(kBaseDecimal);
  Keys(u"2e3");
  EXPECT_EQ(CalcGetLevel(0), 2000);
  Keys(u"c");
  EXPECT_DOUBLE_EQ(CalcGetLevel(0), 2e-3);
  Prepare(kBaseDecimal);
  CalcSetLevel(0, 6);
  CalcSetLevel(1, 3);
  Send(kKeyRight);
  Send(Stroke{"C", 'C', u'C', kModShift});
  EXPECT_EQ(CalcGetLevel(0), 5) << "3 XOR 6";
  Prepare(kBaseOctal);
  Send(kKeyRight);
  Send(Stroke{"E", 'E', u'E', kModShift});
  EXPECT_EQ(CalcGetBase(), kBaseDecimal);
  // p is EEX in every base (in hexadecimal, where e is a digit, it keeps the
  // key's shifted functions at hand).
  Prepare(kBaseDecimal);
  Keys(u"1p5");
  EXPECT_EQ(CalcGetLevel(0), 100000);
}

TEST_F(KeyboardTest, EscapeCancelsWhatIsPendingElseTheNumberBeingKeyed) {
  Start();
  struct Case {
    const char* what;
    std::u16string before;  // typed first
    uint32_t pendingKey;    // pressed then, 0 for none
  } const cases[] = {
      {"f", u"", kKeyLeft}, {"g", u"", kKeyRight}, {"STO", u"s", 0}, {"RCL", u"r", 0}, {"STO with an operator", u"s+", 0},
  };
  for (const Case& c : cases) {
    Prepare(kBaseDecimal);
    Keys(c.before);
    if (c.pendingKey) Send(c.pendingKey);
    ASSERT_NE(CalcGetKeyState(), 0) << c.what;
    const double x = CalcGetLevel(0);
    Send(kKeyEscape, 0);
    EXPECT_EQ(CalcGetKeyState(), 0) << c.what;
    EXPECT_EQ(CalcGetLevel(0), x) << c.what;
    Keys(u"5");  // a digit now, not a register
    EXPECT_EQ(CalcGetLevel(0), 5) << c.what;
    EXPECT_EQ(CalcGetRegister(5), 0) << c.what;
  }
  // With nothing pending, the number being keyed goes: X and the stack are
  // as before typing.
  Prepare(kBaseDecimal);
  Keys(u"123.4");
  Send(kKeyEscape);
  EXPECT_FALSE(CalcTestStatus(kStatusEntry));
  EXPECT_EQ(CalcGetLevel(0), 2);
  EXPECT_EQ(CalcGetLevel(1), 3);
  EXPECT_EQ(XText(), u"2");
  // With nothing at all to cancel, Escape is left to the platform.
  Recorded().sounds.clear();
  EXPECT_EQ(Handled(kEvKeyDown, kKeyEscape), 0u);
  EXPECT_TRUE(Recorded().sounds.empty());
  // While "-e-" shows it clears it, as every key does.
  Keys(u"0/");
  ASSERT_EQ(XText(), u"-e-");
  Send(kKeyEscape);
  EXPECT_EQ(XText(), u"0");
}

TEST_F(KeyboardTest, TheEditingKeysClearRollAndAddData) {
  for (uint16_t layout : {1300, 1400}) {
    SCOPED_TRACE(layout);
    setLayoutPreference(layout);
    Start();
    struct Case {
      const char* what;
      uint32_t key;
      double x, y;  // from 1 2 3 keyed with ENTER between
    } const cases[] = {
        {"Delete: CLx", kKeyDelete, 0, 2},
        {"Page Down: R-down", kKeyPageDown, 2, 1},
        {"Page Up: R-up", kKeyPageUp, 0, 3},
    };
    for (const Case& c : cases) {
      Prepare(kBaseDecimal);
      CalcSetLevel(0, 0);
      for (int level = 1; level < 16; ++level) CalcSetLevel(level, 0);
      Keys(u"1\r2\r3");
      Send(c.key);
      EXPECT_EQ(CalcGetLevel(0), c.x) << c.what;
      EXPECT_EQ(CalcGetLevel(1), c.y) << c.what;
    }
    // Insert is the Σ+ key.
    Prepare(kBaseDecimal);
    const double n = CalcGetRegister(kRegCount);
    Keys(u"4");
    Send(kKeyInsert);
    EXPECT_EQ(CalcGetRegister(kRegCount), n + 1);
    // Chords with Ctrl or Alt belong to the platform.
    for (uint32_t key : {kKeyDelete, kKeyLeft, kKeyPageUp, kKeyInsert})
      EXPECT_EQ(Handled(kEvKeyDown, key, kModControl), 0u) << key;
    EXPECT_EQ(Handled(kEvChar, u's', kModAlt), 0u);
    Quit();
  }
}

TEST_F(KeyboardTest, TheNumericKeypadsDecimalKeyIsThePointWhateverItTypes) {
  Start();
  struct Case {
    char16_t separator;
    char16_t typed;
    uint32_t modifiers;
    bool point;
  } const cases[] = {
      {u'.', u',', kModKeypad, true},  {u'.', u'.', kModKeypad, true}, {u',', u'.', kModKeypad, true},
      {u',', u',', kModKeypad, true},  {u'.', 0x066B, kModKeypad, true},
      // On the main keyboard only the locale's separator is the point.
      {u'.', u',', 0, false},          {u',', u'.', 0, false},          {u',', u',', 0, true},
  };
  for (const Case& c : cases) {
    Prepare(kBaseDecimal);
    CalcSetSeparators(c.separator, c.separator == u'.' ? u',' : u'.');
    Send(Stroke{"", 0, u'1', c.modifiers});
    Send(Stroke{"", c.typed == u',' ? kKeyComma : 0u, c.typed, c.modifiers});
    Send(Stroke{"", 0, u'5', c.modifiers});
    EXPECT_EQ(CalcGetLevel(0), c.point ? 1.5 : 15) << int(c.typed) << " with separator " << char(c.separator);
  }
}

TEST_F(KeyboardTest, FunctionKeysPressTheSoftKeysAndTheArrowsStepThePages) {
  setLayoutPreference(1400);
  Start();
  auto* row = static_cast<SoftRow*>(findChild(CalcPane(), kComponentSoftRow, 0));
  ASSERT_NE(row, nullptr);
  Keypad* soft = softRowKeypad(row);
  ASSERT_EQ(keypadKeyCount(soft), kSoftKeys);
  const int32_t firstPage = row->page;
  for (int32_t step = 0; step < 2; ++step) {
    SCOPED_TRACE(row->page);
    for (uint32_t i = 0; i < kSoftKeys; ++i) {
      // F2 to F7 the upper row, Shift with them the lower one.
      const Stroke stroke{"F", kKeyF1 + 1 + i % 6, 0, i < 6 ? 0u : kModShift};
      Prepare(kBaseDecimal);
      Tap(keypadKey(soft, i));
      const Snapshot tapped = Take();
      Prepare(kBaseDecimal);
      Send(stroke);
      EXPECT_EQ(Take(), tapped) << "soft key " << i;
    }
    Send(kKeyUp);  // the next page
    EXPECT_EQ(row->page, (firstPage + step + 1) % kSoftPages);
  }
  // The layout without soft keys leaves the function keys to the platform.
  Quit();
  setLayoutPreference(1300);
  Start();
  EXPECT_EQ(Handled(kEvKeyDown, kKeyF1 + 1), 0u);
}

}  // namespace
