// Building displays, their lines and modes, the annunciator rule, the
// engine's notifications, taps and the scale class of layouts and forms.
#include <string>

#include "tests/display/display_fixture.h"
#include "ui/keypad/keypad.h"

namespace {

// Checks calculator displays from the engine's state through to their pixels. A test builds a
// display under the recording pane and changes the engine with its setters or key presses. The
// notifier then updates the display's lit bits and line texts at once, but most pixels change only
// when HostPumpMessages lets it paint. That is why many tests check the bits first, then pump and
// read ink. Taps travel the other way, from posted pen messages to the pane, the command channel
// or the installed chooser. The fixture resets the engine and notifier around each test, while the
// static recorders here are cleared by the tests that use them.
constexpr uint32_t kLines = 0xFF00;
// What a display lights for a freshly reset engine. The rules below are written as changes to this
// set.
constexpr uint32_t kDefaults = kElementName | kElementMessage | kElementDec | kElementFix | kElementDeg | kElementEnd;

// Removes one display before the fixture tears down its pane. It is detached first so that the
// pane no longer lists it, and the window handle is copied while d is still valid, because it is
// needed after the destroy call.
void Destroy(Display* d) {
  HostWindow window = d->window;
  removeChild(d->parent, d);
  d->ops->destroy(d, 1);
  HostDestroyWindow(window);
}

// One expected line in resource units, which ResourceRect turns into logical ones: four per unit
// in scale class 1, six in class 0. So 24, 7, 214, 25 in class 1 becomes the rectangle 96, 28,
// 952, 128.
struct LineRow {
  // The low byte is the position among the elements and the high byte the element bit: 0x201 is
  // element 1 showing 0x200, and 0x102 is element 2 showing 0x100. Two lines can therefore show
  // the same element in different modes.
  uint16_t id;  // element index | element id
  uint32_t mode;
  int16_t x, y, width, height;
  uint32_t font, glyphFont;
};
struct Built {
  uint16_t display;
  int32_t scaleClass;
  Rect bounds;
  std::vector<LineRow> lines;
  std::vector<uint16_t> shown;            // ids of the lines shown without kPrefMoreStack
  std::vector<uint16_t> shownMoreStack;   // and with it
};

// The kLineModeMulti lines are built but belong to neither shown list, so they must stay hidden
// under both settings.
const Built kBuilt[] = {
    {1300, 1, kBounds1300,
     {{0x100, kLineMode1, 24, 7, 214, 25, 9, 8}, {0x201, kLineMode2, 27, 1, 210, 15, 7, 1},
      {0x102, kLineMode2, 27, 17, 210, 15, 7, 1}, {0x103, kLineModeMulti, 27, 34, 134, 24, 7, 1}},
     {0x100}, {0x201, 0x102}},
    {5208, 1, kBounds1300,
     {{0x100, kLineMode1, 24, 7, 214, 25, 9, 8}, {0x201, kLineMode2, 27, 1, 210, 15, 7, 1},
      {0x102, kLineMode2, 27, 17, 210, 15, 7, 1}, {0x103, kLineModeMulti, 27, 34, 134, 24, 7, 1}},
     {0x100}, {0x201, 0x102}},
    // No 2LIN lines: the one line stays whatever the preference says.
    {1000, 0, kBounds1000, {{0x100, kLineMode1, 0, 0, 160, 18, 9, 3}}, {0x100}, {0x100}},
    {1100, 0, kBounds1100,
     {{0x100, kLineMode1, 19, 11, 141, 16, 9, 3}, {0x201, kLineMode2, 21, 11, 139, 7, 5, 1},
      {0x102, kLineMode2, 21, 19, 139, 7, 5, 1}, {0x103, kLineModeMulti, 19, 11, 141, 16, 5, 1}},
     {0x100}, {0x201, 0x102}},
};

TEST_F(DisplayTest, LinesAreBuiltFromTheLineElementsAndShownByThePreference) {
  for (const Built& b : kBuilt) {
    for (bool moreStack : {false, true}) {
      // Set before the display is built, so this checks the choice made at construction, not the
      // reaction to a later change.
      CalcSetPrefFlags(kPrefMoreStack, moreStack);
      Display* d = MakeDisplay(b.display, b.scaleClass, b.bounds);
      ASSERT_NE(d, nullptr);
      const std::string what = std::to_string(b.display) + (moreStack ? " more stack" : "");
      EXPECT_EQ(d->tag, kResDisplay) << what;
      EXPECT_EQ(d->scaleClass, b.scaleClass) << what;
      const std::vector<DisplayLine*> lines = Lines(d);
      // Must stop the test on a mismatch, since the loop below indexes b.lines by the display's
      // own line count.
      ASSERT_EQ(lines.size(), b.lines.size()) << what;
      const std::vector<uint16_t>& shown = moreStack ? b.shownMoreStack : b.shown;
      uint32_t shownBits = 0;
      for (size_t i = 0; i < lines.size(); ++i) {
        const LineRow& row = b.lines[i];
        EXPECT_EQ(lines[i]->id, row.id) << what;
        EXPECT_EQ(lines[i]->tag, row.mode) << what;
        EXPECT_EQ(lines[i]->bounds, ResourceRect(row.x, row.y, row.width, row.height, b.scaleClass)) << what;
        EXPECT_EQ(lines[i]->font, row.font) << what;
        EXPECT_EQ(lines[i]->glyphFont, row.glyphFont) << what;
        const bool visible = std::find(shown.begin(), shown.end(), row.id) != shown.end();
        EXPECT_EQ((lines[i]->flags & kWidgetVisible) != 0, visible) << what << " line " << i;
        // Drops the index and keeps the element bit. With the larger stack, 0x201 and 0x102 give
        // 0x200 | 0x100 = 0x300; otherwise 0x100 alone gives 0x100.
        if (visible) shownBits |= row.id & kLines;
      }
      EXPECT_EQ(Shown(d) & kLines, shownBits) << what;
      // The display refreshed itself at once: X holds the value.
      EXPECT_FALSE(displayLineText(d, kLineX).empty()) << what;
      Destroy(d);
    }
  }
}

TEST_F(DisplayTest, AMissingResourceIsReported) {
  Status status = ERR_NONE;
  EXPECT_EQ(createDisplay(pane(), 4242, kBounds1300, &status), nullptr);
  EXPECT_EQ(status, 0x20000810u);
  // A failed build must not leave a half-made child in the pane.
  EXPECT_EQ(pane()->childCount, 0);
}

// ---- The annunciator rule ----

struct Rule {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*apply)();
  uint32_t expected;  // every element the engine's state decides, lines aside
};

// Writes the format through a copy of the whole state, leaving the other settings as they are.
void SetFormat(uint32_t format) {
  CalcState s = CalcGetState();
  s.displayFormat = format;  // the setter refuses 3, a saved state may hold it
  CalcSetState(s);
}

// Base, format, angle and payment each swap one default bit for another, while shift and prefix
// add a bit. The key state holds the shift in its low two bits and the prefix from bit 2, so 3 <<
// 2 = 12 means prefix 3 with no shift. Neither shift 3 nor prefix 3 lights anything.
const Rule kRules[] = {
    {"defaults", [] {}, kDefaults},
    {"hex", [] { CalcSetBase(kBaseHex); }, (kDefaults & ~kElementDec) | kElementHex},
    {"octal", [] { CalcSetBase(kBaseOctal); }, (kDefaults & ~kElementDec) | kElementOct},
    {"binary", [] { CalcSetBase(kBaseBinary); }, (kDefaults & ~kElementDec) | kElementBin},
    {"scientific", [] { CalcSetDisplayFormat(kFormatScientific); }, (kDefaults & ~kElementFix) | kElementSci},
    {"engineering", [] { CalcSetDisplayFormat(kFormatEngineering); }, (kDefaults & ~kElementFix) | kElementEng},
    {"format 3", [] { SetFormat(3); }, (kDefaults & ~kElementFix) | kElementRat},
    {"radians", [] { CalcSetAngleMode(kAngleRadians); }, (kDefaults & ~kElementDeg) | kElementRad},
    {"grads", [] { CalcSetAngleMode(kAngleGrads); }, (kDefaults & ~kElementDeg) | kElementGrd},
    {"begin", [] { CalcSetPayment(kPaymentBegin); }, (kDefaults & ~kElementEnd) | kElementBeg},
    {"f", [] { CalcSetShift(kShiftF); }, kDefaults | kElementF},
    {"g", [] { CalcSetShift(kShiftG); }, kDefaults | kElementG},
    {"shift 3", [] { CalcSetKeyState(3); }, kDefaults},
    {"STO", [] { CalcSetPrefix(kPrefixSto); }, kDefaults | kElementSto},
    {"RCL", [] { CalcSetPrefix(kPrefixRcl); }, kDefaults | kElementRcl},
    {"prefix 3", [] { CalcSetKeyState(3 << 2); }, kDefaults},
    {"g and RCL in radians", [] {
       // Three settings changed in turn: each must keep what the earlier ones lit.
       CalcSetShift(kShiftG);
       CalcSetPrefix(kPrefixRcl);
       CalcSetAngleMode(kAngleRadians);
     },
     (kDefaults & ~kElementDeg) | kElementG | kElementRcl | kElementRad},
};

TEST_F(DisplayTest, TheEnginesStateLightsItsAnnunciators) {
  Display* d = MakeDisplay(1100, 0, kBounds1100);  // the display with most kinds of annunciator
  HostPumpMessages();
  // Collects the elements this display really has. A rule may expect one that it lacks, and such a
  // bit can be checked in Shown but not in what the paint settles.
  uint32_t present = 0;
  for (uint32_t i = 0; i < d->elementCount; ++i) present |= d->elements[i].id;
  for (const Rule& rule : kRules) {
    rule.apply();
    // Checked before any message is pumped: the notification itself must update the bits, with
    // elements going out marked in toClear until the paint.
    EXPECT_EQ(Shown(d) & ~kLines, rule.expected) << rule.what;
    HostPumpMessages();
    EXPECT_EQ(Shown(d) & ~kLines, rule.expected) << rule.what;
    // The elements the display has are settled by the paint.
    EXPECT_EQ(d->lit & present & ~kLines, rule.expected & present) << rule.what;
    // A bit left here after the paint would mean an erasure still owed.
    EXPECT_EQ(d->toClear & present, 0u) << rule.what;
    // Each lit annunciator the display has is drawn.
    for (uint32_t i = 0; i < d->elementCount; ++i) {
      const uint32_t id = d->elements[i].id;
      if (id >= kElementF && !IsLineElement(id) && (rule.expected & id)) {
        EXPECT_GT(Ink(d, ElementRect(d, i)), 0) << rule.what << " element " << std::hex << id;
      }
    }
    // Back to the defaults, so that each rule starts from kDefaults. The post makes the display
    // read the reset state again.
    CalcReset();
    NotifyPost(kChannelEngine, kChangeAll);
    HostPumpMessages();
  }
}

TEST_F(DisplayTest, AnAnnunciatorSwitchedOffAndOnBeforeThePaintStaysOn) {
  Display* d = Make1300();
  HostPumpMessages();
  CalcSetShift(kShiftF);
  // Leaves an erasure waiting for the paint. Lighting the element again must cancel it, or the
  // paint would wipe an annunciator that is on.
  CalcSetShift(kShiftNone);
  CalcSetShift(kShiftF);
  HostPumpMessages();
  EXPECT_TRUE(d->lit & kElementF);
  EXPECT_GT(Ink(d, ElementRect(d, IndexOf(d, kElementF))), 0);
}

TEST_F(DisplayTest, AnnunciatorsSharingARectangleGiveWayAndComeBack) {
  // STO, RCL, RUN, BEG and END share one place on the 240-unit display.
  Display* d = Make1300();
  HostPumpMessages();
  const Rect place = ElementRect(d, IndexOf(d, kElementEnd));
  const std::vector<HostColour> end = Snapshot(d, place);
  // Guards the comparisons below, which would prove little if END had drawn nothing.
  ASSERT_GT(Ink(d, place), 0);
  CalcSetPrefix(kPrefixSto);
  HostPumpMessages();
  const std::vector<HostColour> sto = Snapshot(d, place);
  EXPECT_NE(sto, end);
  CalcSetPrefix(kPrefixNone);
  HostPumpMessages();
  // END's own state never changed, so it returns only if erasing STO also redraws what shares its
  // place.
  EXPECT_EQ(Snapshot(d, place), end);
}

// ---- Notifications ----

TEST_F(DisplayTest, AShiftChangeLeavesTheLinesAlone) {
  Display* d = Make1300();
  CalcPush(7);
  // A marker that differs from the engine's 7: it survives only as long as nothing refreshes the
  // lines.
  ASSERT_EQ(setLineText(d, kLineX, u"typed by hand"), ERR_NONE);
  CalcSetShift(kShiftF);  // mask 2 only
  EXPECT_TRUE(Shown(d) & kElementF);
  EXPECT_EQ(displayLineText(d, kLineX), u"typed by hand");
  NotifyPost(kChannelEngine, kChangeStack);
  EXPECT_EQ(displayLineText(d, kLineX), u"7.");
}

TEST_F(DisplayTest, ChangesWhileSuspendedWaitForTheResume) {
  Display* d = Make1300();
  suspendUpdates(d);
  CalcPush(7);
  CalcSetShift(kShiftG);
  EXPECT_FALSE(Shown(d) & kElementG);
  // Still the value read when the display was built, although the engine's X is already 7.
  EXPECT_EQ(displayLineText(d, kLineX), u"0.");
  // The notifier gathers the changes for the suspended display. The mask limits the check to the
  // two kinds this test causes.
  EXPECT_EQ(NotifyPending(kChannelEngine, d) & (kChangeStack | kChangeKeyState), kChangeStack | kChangeKeyState);
  resumeUpdates(d);
  EXPECT_TRUE(Shown(d) & kElementG);
  EXPECT_EQ(displayLineText(d, kLineX), u"7.");
  // The resume must use up the pending changes, or they would be handled a second time.
  EXPECT_EQ(NotifyPending(kChannelEngine, d), 0u);
}

TEST_F(DisplayTest, XShowsTheResultTheErrorOrTheNumberBeingKeyed) {
  Display* d = Make1300();
  Keys({2, 21, 3, 93});  // 2 ENTER 3 +
  EXPECT_EQ(displayLineText(d, kLineX), u"5.");
  Keys({4, 21, 0, 96});  // 4 ENTER 0 ÷
  EXPECT_EQ(displayLineText(d, kLineX), u"-e-");
  Keys({1});  // the key only clears the error
  EXPECT_EQ(displayLineText(d, kLineX), u"0.");
  Keys({1, 2, 17, 5});
  // While a number is being keyed, the line shows the entry's own text, not a formatted value.
  EXPECT_EQ(displayLineText(d, kLineX), EntryText());
  EXPECT_EQ(displayLineText(d, kLineX), u"12.5");
  Keys({18, 3});  // EEX 3
  EXPECT_EQ(displayLineText(d, kLineX), u"12.5e+03");
}

TEST_F(DisplayTest, TwoLinesShowXAndYAndFormatWiderThanOne) {
  CalcSetPrefFlags(kPrefMoreStack, true);
  Display* d = Make1300();
  Keys({1, 21, 3, 96});  // 1 ENTER 3 ÷
  // The text has 17 characters, a zero, a point and fifteen digits, so it fits a width of 18 but
  // not one of 14.
  EXPECT_EQ(displayLineText(d, kLineX), u"0.333333333333333");  // 18 wide
  EXPECT_EQ(displayLineText(d, kLineY), u"0.");
  // ENTER copies X into Y, so the quotient now appears on the second line.
  Keys({21});
  EXPECT_EQ(displayLineText(d, kLineY), u"0.333333333333333");
  // No explicit post follows: the preference change alone must reformat X, empty Y and put out its
  // bit.
  CalcSetPrefFlags(kPrefMoreStack, false);
  EXPECT_EQ(displayLineText(d, kLineX), u"0.33333333333");  // 14 wide
  EXPECT_EQ(displayLineText(d, kLineY), u"");
  EXPECT_FALSE(Shown(d) & kLineY);
}

TEST_F(DisplayTest, ValuesFollowTheBaseAndTheDigits) {
  Display* d = Make1300();
  CalcPush(255);
  CalcSetBase(kBaseHex);
  EXPECT_EQ(displayLineText(d, kLineX), u"FF hex");
  CalcSetBase(kBaseDecimal);
  CalcSetDigits(2);
  NotifyPost(kChannelEngine, kChangeModes);
  EXPECT_EQ(displayLineText(d, kLineX), u"255.00");
  // A value set directly is formatted with the two digits chosen above.
  ASSERT_EQ(setLineValue(d, kLineX, 1.5), ERR_NONE);
  EXPECT_EQ(displayLineText(d, kLineX), u"1.50");
}

TEST_F(DisplayTest, ALineTextThatCannotBeStoredLeavesTheLineEmpty) {
  Display* d = Make1300();
  ASSERT_EQ(setLineText(d, kLineX, u"1."), ERR_NONE);
  // Refuses every allocation until the hook is removed.
  MemSetAllocationHookForTesting([](size_t) { return false; });
  EXPECT_EQ(setLineText(d, kLineX, u"1."), ERR_NONE);  // the same text needs nothing
  // The old text is given up as well: after a failure the line is empty, not showing a stale
  // number.
  EXPECT_EQ(setLineText(d, kLineX, u"123456789."), ERR_NO_MEMORY);
  MemSetAllocationHookForTesting(nullptr);
  EXPECT_EQ(displayLineText(d, kLineX), u"");
  HostPumpMessages();  // an empty line paints nothing and does not fail
  EXPECT_EQ(setLineText(d, kLineX, u"2."), ERR_NONE);
  EXPECT_EQ(displayLineText(d, kLineX), u"2.");
}

TEST_F(DisplayTest, TheRunAnnunciatorFollowsTheRunStateEvenWhileSuspended) {
  Display* d = Make1300();
  HostPumpMessages();
  suspendUpdates(d);
  // Lit by hand because the engine has no run going, so the post below must put it out. Unlike
  // stack and key state changes, this one is not held back by the suspension.
  lightElements(d, kElementRun);  // as if a run had started
  NotifyPost(kChannelEngine, kChangeRunState);  // no program is running
  EXPECT_FALSE(Shown(d) & kElementRun);
  // Painted at once, without the message loop.
  EXPECT_FALSE(d->lit & kElementRun);
  resumeUpdates(d);
}

TEST_F(DisplayTest, DestroyingTheDisplayStopsItsNotifications) {
  Display* d = Make1300();
  // Keeps the next change pending, so there is something for the destruction to discard.
  suspendUpdates(d);
  CalcSetShift(kShiftF);
  EXPECT_NE(NotifyPending(kChannelEngine, d), 0u);
  Destroy(d);
  // The display is gone, and d serves here only as the key it was registered under.
  EXPECT_EQ(NotifyPending(kChannelEngine, d), 0u);
  CalcSetShift(kShiftG);  // reaches nobody
  // These last two calls have no check of their own; a registration left behind would call into
  // the destroyed display.
  loadColourScheme(1000);
}

TEST_F(DisplayTest, AColourSchemeChangeRepaintsEverything) {
  Display* d = Make1300();
  HostPumpMessages();
  // The last column of the 240-pixel display. The X line ends at 24 + 214 = 238, so only
  // background is expected here.
  const HostColour before = Pixel(d, 239, 20);
  ASSERT_EQ(before, SchemeColour(kDisplayBackColour));
  ASSERT_TRUE(loadColourScheme(1000));
  HostPumpMessages();
  // The schemes must differ in this colour, or the next check would pass without a repaint.
  EXPECT_NE(SchemeColour(kDisplayBackColour), before);
  EXPECT_EQ(Pixel(d, 239, 20), SchemeColour(kDisplayBackColour));
}

// ---- Taps and events ----

int& Preferences() {
  static int n = 0;
  return n;
}
// Counts preference commands only and lets other commands pass uncounted.
int CommandListener(void*, int, uint32_t value) {
  if (value == kCommandPreferences) ++Preferences();
  return 1;
}

struct Chosen {
  int calls = 0;
  Display* display = nullptr;
  Rect area{};
};
// The chooser is a plain function with no context argument, so what it received is kept in a
// static.
Chosen& LastChoice() {
  static Chosen c;
  return c;
}
void RecordChooser(Display* d, const Rect& area) {
  ++LastChoice().calls;
  LastChoice().display = d;
  LastChoice().area = area;
}

TEST_F(DisplayTest, ATapOnALineReachesTheParentAsEvent1284) {
  Display* d = Make1300();
  HostPumpMessages();
  PaneHeard().clear();
  TapCentre(d, VisibleLine(d, kLineX)->bounds);
  ASSERT_EQ(PaneHeard().size(), 1u);
  // The word is the element bit of the tapped line, not the line's id or index.
  EXPECT_EQ(PaneHeard()[0], (std::pair<uint16_t, uint32_t>{kEvDisplayTapped, 0x100}));
  // Characters and key downs go to the parent too.
  PaneHeard().clear();
  HostPostMessage(d->window, kMsgChar, 'A', 0);
  HostPostMessage(d->window, kMsgKeyDown, 13, 0);
  HostPumpMessages();
  EXPECT_EQ(PaneHeard(), (Heard{{kEvChar, 'A'}, {kEvKeyDown, 13}}));
}

TEST_F(DisplayTest, ATapOnAnAnnunciatorOrTheMessageOpensThePreferences) {
  Preferences() = 0;
  // Only its address matters, as the listener's identity; CommandListener ignores it.
  int owner = 0;
  ASSERT_EQ(NotifyRegister(kChannelCommand, &owner, CommandListener), ERR_NONE);
  Display* d = Make1300();
  HostPumpMessages();
  TapCentre(d, ElementRect(d, IndexOf(d, kElementDeg)));
  EXPECT_EQ(Preferences(), 1);
  TapCentre(d, ElementRect(d, IndexOf(d, kElementMessage)));
  EXPECT_EQ(Preferences(), 2);
  // An unlit annunciator's place, and a place with no element, are not taps.
  TapCentre(d, ElementRect(d, IndexOf(d, kElementF)));
  // PenDown takes logical units, four to a device pixel, so this taps pixel 234, 35.
  PenDown(d, 234 * 4, 35 * 4);
  EXPECT_EQ(Preferences(), 2);
  EXPECT_TRUE(PaneHeard().empty());
}

TEST_F(DisplayTest, ATapOnTheNameOpensTheChooserInTheChooserArea) {
  Preferences() = 0;
  int owner = 0;
  ASSERT_EQ(NotifyRegister(kChannelCommand, &owner, CommandListener), ERR_NONE);
  Display* d = Make1300();
  HostPumpMessages();
  const Rect name = ElementRect(d, IndexOf(d, kElementName));
  TapCentre(d, name);  // no chooser installed: nothing happens
  EXPECT_EQ(Preferences(), 0);
  LastChoice() = Chosen{};
  DisplaySetChooser(RecordChooser);
  TapCentre(d, name);
  EXPECT_EQ(LastChoice().calls, 1);
  EXPECT_EQ(LastChoice().display, d);
  // The area comes from the display's resource, not from the name's place: 135, 31, 105, 220 in
  // class 1 is 540, 124, 960, 1004 in logical units.
  EXPECT_EQ(LastChoice().area, ResourceRect(135, 31, 105, 220, 1));
  EXPECT_EQ(Preferences(), 0);

  // Without a chooser area the list opens over the name.
  Display* small = MakeDisplay(1100, 0, kBounds1100, MakePane());
  HostPumpMessages();
  TapCentre(small, ElementRect(small, IndexOf(small, kElementName)));
  EXPECT_EQ(LastChoice().calls, 2);
  EXPECT_EQ(LastChoice().area, ResourceRect(42, 4, 48, 5, 0));
}

// ---- Scale classes of layouts and forms ----

Widget* FormPane(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t style, uint32_t extra,
                 const char16_t* caption, Status* status) {
  // Forces the window visible whatever the form's style says, as the test reads painted pixels
  // from the display inside it.
  return newPane(parent, tag, id, bounds, style | kStyleVisible, extra, caption, status);
}
// Stands in for the form's other containers, dropping style, extra and caption, since only their
// place in the tree matters here.
Widget* FormPlain(Widget* parent, uint32_t tag, uint16_t id, const Rect* bounds, uint32_t, uint32_t,
                  const char16_t*, Status* status) {
  return newWidget(parent, tag, id, bounds, status);
}

// Searches depth first and returns the first display, or null when the tree has none. The tag is
// what makes the cast valid.
Display* FindDisplay(Widget* w) {
  if (w->tag == kResDisplay) return static_cast<Display*>(w);
  for (uint16_t i = 0; i < w->childCount; ++i)
    if (Display* d = FindDisplay(w->children[i])) return d;
  return nullptr;
}

TEST_F(DisplayTest, LayoutsScaleTheirDisplayByTheLayoutFormsByTheScreen) {
  // The fixture empties the class registry, so these must be installed before buildLayout can
  // create the display and the keypad.
  DisplayInstallClass();
  KeypadInstallClasses();
  // Layout 1400 is in class 0: six logical units to its unit.
  Pane* calc = MakePane();
  ASSERT_EQ(buildLayout(calc, 1400, 0, 0), ERR_NONE);
  Display* laid = FindDisplay(calc);
  ASSERT_NE(laid, nullptr);
  EXPECT_EQ(laid->id, 1100);
  EXPECT_EQ(laid->scaleClass, 0);
  // Six logical units per resource unit: 19 and 11 give 114 and 66, while 19 + 141 and 11 + 16
  // give 960 and 162.
  EXPECT_EQ(Lines(laid)[0]->bounds, (Rect{114, 66, 960, 162}));

  // Built after it, the stack view's display keeps its form's units.
  ASSERT_EQ(LayoutScaleClass(), 0);
  WidgetSetFactory(FourCC("StkF"), FormPane);
  WidgetSetFactory(FourCC("Tabl"), FormPlain);
  WidgetSetFactory(FourCC("Fram"), FormPlain);
  WidgetSetFactory(FourCC("Fold"), FormPlain);
  Status status = ERR_NONE;
  Widget* form = buildForm(nullptr, 5001, &status);
  ASSERT_EQ(status, ERR_NONE);
  Display* inForm = FindDisplay(form);
  ASSERT_NE(inForm, nullptr);
  EXPECT_EQ(inForm->scaleClass, 1);
  EXPECT_EQ(Lines(inForm)[0]->bounds, (Rect{96, 28, 952, 128}));
  HostPumpMessages();
  // Drawn in the same units: the rule under the name sits at row 37.
  EXPECT_EQ(Pixel(inForm, 0, 37), SchemeColour(kDisplayTextColour));
  EXPECT_EQ(Pixel(inForm, 0, 36), SchemeColour(kDisplayBackColour));
  // The form is not among the fixture's panes, so the test destroys it, reading the window handle
  // while the form still exists.
  HostWindow window = static_cast<NativeWidget*>(form)->window;
  form->ops->destroy(form, 1);
  HostDestroyWindow(window);
}

TEST_F(DisplayTest, ElementsArePlacedInTheDisplaysOwnWindow) {
  DisplayInstallClass();
  KeypadInstallClasses();
  Pane* calc = MakePane();
  ASSERT_EQ(buildLayout(calc, 1300, 8, 12), ERR_NONE);
  Display* d = FindDisplay(calc);
  ASSERT_NE(d, nullptr);
  // The layout's offset moves the display: 8 + 960 = 968 and 12 + 164 = 176.
  EXPECT_EQ(d->bounds, (Rect{8, 12, 968, 176}));
  // The same rectangle as without an offset. Adding the 8 and 12 here too would shift the line
  // twice, to 104, 40.
  EXPECT_EQ(Lines(d)[0]->bounds, (Rect{96, 28, 952, 128}));
  HostPumpMessages();
  const Rect deg = ElementRect(d, IndexOf(d, kElementDeg));
  // Painting must use the same origin as the line bounds, or the annunciator's ink would fall
  // outside this rectangle.
  EXPECT_GT(Ink(d, deg), 0);
}

}  // namespace
