// What the display draws, read back from its window: numbers with their sign
// column and exponent, long texts, the two-line labels, the message and the
// function set's name.
#include <cstdlib>
#include <string>

#include "tests/display/display_fixture.h"

namespace {

int32_t WidthIn(uint8_t font, const char16_t* text) {
  const uint8_t previous = setFont(font);
  const int32_t w = textWidth(text, static_cast<uint32_t>(std::u16string_view(text).size()));
  setFont(previous);
  return w;
}

class DrawingTest : public DisplayTest {
 protected:
  // Sets X's text and paints.
  void ShowX(Display* d, const char16_t* text) {
    ASSERT_EQ(setLineText(d, kLineX, text), ERR_NONE);
    HostPumpMessages();
  }
  // The columns [left, right) of a line's area, in logical units.
  static Rect Columns(const DisplayLine* line, int32_t left, int32_t right) {
    return {left, line->area.top, right, line->area.bottom};
  }
};

TEST_F(DrawingTest, NumbersKeepASignColumnAndAnExponentOnTheRight) {
  Display* d = Make1300();
  DisplayLine* x = VisibleLine(d, kLineX);
  ASSERT_NE(x, nullptr);
  const Rect& a = x->area;
  const int32_t minus = WidthIn(9, u"-");

  ShowX(d, u"5.");
  const auto positive = Snapshot(d, Columns(x, a.left + minus, a.right));
  EXPECT_EQ(Ink(d, Columns(x, a.left, a.left + minus)), 0);
  ShowX(d, u"-5.");
  EXPECT_EQ(Snapshot(d, Columns(x, a.left + minus, a.right)), positive);
  EXPECT_GT(Ink(d, Columns(x, a.left, a.left + minus)), 0);

  // The exponent's digits end at the right; a negative one has "-" before them.
  const int32_t digits = WidthIn(9, u"07");
  const Rect expDigits = Columns(x, a.right - digits, a.right);
  const Rect expSign = Columns(x, a.right - digits - minus, a.right - digits);
  const Rect mantissa = Columns(x, a.left, a.right - digits - minus);
  ShowX(d, u"1.5e+07");
  const auto up = Snapshot(d, mantissa);
  const auto upDigits = Snapshot(d, expDigits);
  EXPECT_GT(Ink(d, expDigits), 0);
  EXPECT_EQ(Ink(d, expSign), 0);
  ShowX(d, u"1.5e-07");
  EXPECT_EQ(Snapshot(d, mantissa), up);
  EXPECT_EQ(Snapshot(d, expDigits), upDigits);
  EXPECT_GT(Ink(d, expSign), 0);
  // The mantissa's digits sit after the sign column, as without an exponent.
  ShowX(d, u"1.5");
  EXPECT_EQ(Snapshot(d, mantissa), up);

  // The error mark is text from the left edge, its last "-" no exponent sign.
  ShowX(d, u"-e-");
  EXPECT_GT(Ink(d, Columns(x, a.left, a.left + minus)), 0);
  EXPECT_EQ(Ink(d, Columns(x, a.left + WidthIn(9, u"-e-") + OnePixel(), a.right)), 0);
}

TEST_F(DrawingTest, LongTextsMoveToTheMiddleLineThenSplitAfterTwentyFourCharacters) {
  Display* d = Make1300();
  DisplayLine* x = VisibleLine(d, kLineX);
  const Rect& a = x->area;
  const int32_t middle = LogicalToDevice((a.top + a.bottom) / 2);
  struct Case {
    std::u16string text;
    bool belowMiddle;  // ink under the middle row
  };
  // Sixteen characters in the line's own font (the widest text the line was
  // made for), then the long font: from seventeen characters, and for
  // sixteen that the line's font has no room for.
  const Case cases[] = {{u"-1.23456789e-123", true},
                        {u"12345678901234567", false},
                        {u"1234567890123456", false},
                        {u"1234567890123456789012345678", false},
                        {u"12345678901234567890123456789", true}};
  int32_t shortHeight = 0;
  for (const Case& c : cases) {
    ShowX(d, c.text.c_str());
    const Extent e = InkExtent(d, a);
    ASSERT_LE(e.top, e.bottom) << "nothing drawn for " << c.text.size();
    EXPECT_EQ(e.bottom >= middle, c.belowMiddle) << c.text.size() << " characters";
    if (c.text.size() == 16 && c.belowMiddle) shortHeight = e.bottom - e.top;
    if (c.text.size() == 17) {
      EXPECT_LT(e.bottom - e.top, shortHeight) << "font 7 is smaller";
    }
  }
  // Split: the lower half holds the characters from the 25th on.
  ShowX(d, u"111111111111111111111111222222");
  const Extent lower = InkExtent(d, Rect{a.left, (a.top + a.bottom) / 2 + OnePixel(), a.right, a.bottom});
  EXPECT_GT(lower.right, LogicalToDevice(a.left + WidthIn(7, u"22222")));
  EXPECT_LT(lower.right, LogicalToDevice(a.left + WidthIn(7, u"222222")));
}

TEST_F(DrawingTest, IntegersInABaseCarryTheirSuffixOrDotsWhenCut) {
  CalcSetPrefFlags(kPrefMoreStack, true);
  Display* d = Make1300();
  DisplayLine* x = VisibleLine(d, kLineX);
  const Rect& a = x->area;
  ShowX(d, u"FF hex");
  const Extent e = InkExtent(d, a);
  const int32_t label = WidthIn(7, u"X: ") + OnePixel();
  // The suffix follows the digits.
  EXPECT_GT(e.right, LogicalToDevice(a.left + label + WidthIn(7, u"FF") + WidthIn(6, u" ")));
  // 48 binary digits do not fit two-line X: the end shows dots, low on the line.
  ShowX(d, u"101010101010101010101010101010101010101010101010 bin");
  const Extent all = InkExtent(d, a);
  const int32_t dots = LogicalToDevice(WidthIn(6, u"..."));
  const Extent end = InkExtent(d, Rect{DeviceToLogical(all.right - dots + 1), a.top, a.right, a.bottom});
  EXPECT_LE(end.bottom - end.top, 2) << "dots are one or two rows high";
  EXPECT_GT(end.top, all.top + 3);
}

TEST_F(DrawingTest, TwoLinesAreLabelledAndGoingBackLooksLikeOneLineFromTheStart) {
  CalcPush(42);
  CalcPush(-7.25);
  Display* toggled = Make1300();
  HostPumpMessages();
  const auto oneLine = Whole(toggled);
  CalcSetPrefFlags(kPrefMoreStack, true);
  HostPumpMessages();
  const auto twoLines = Whole(toggled);
  for (uint32_t level : {kLineX, kLineY}) {
    DisplayLine* line = VisibleLine(toggled, level);
    ASSERT_NE(line, nullptr);
    EXPECT_GT(Ink(toggled, Columns(line, line->area.left, line->area.left + WidthIn(7, u"X:"))), 0);
  }
  EXPECT_EQ(displayLineText(toggled, kLineY), u"42.");

  Display* fresh = MakeDisplay(1300, 1, kBounds1300, MakePane());
  HostPumpMessages();
  EXPECT_EQ(Whole(fresh), twoLines);
  CalcSetPrefFlags(kPrefMoreStack, false);
  HostPumpMessages();
  EXPECT_EQ(Whole(toggled), oneLine);
  EXPECT_EQ(Whole(fresh), oneLine);
}

TEST_F(DrawingTest, TheMessageIsDrawnOnlyWhenThereIsOne) {
  Display* d = Make1300();
  HostPumpMessages();
  const Rect message = ElementRect(d, IndexOf(d, kElementMessage));
  const auto none = Snapshot(d, message);
  CalcSetAnnunciator(u"Rate?");
  HostPumpMessages();
  EXPECT_NE(Snapshot(d, message), none);
  // Its box covers the text and no more: the rule goes on after it.
  const int32_t box = message.left + WidthIn(8, u"Rate?") + 4 * OnePixel();
  EXPECT_EQ(Pixel(d, LogicalToDevice(box) + 2, 37), SchemeColour(kDisplayTextColour));
  CalcSetAnnunciator(u"");
  HostPumpMessages();
  EXPECT_EQ(Snapshot(d, message), none);
}

TEST_F(DrawingTest, TheNameLeavesOutTheCreatorCode) {
  Display* d = Make1300();
  const Rect name = ElementRect(d, IndexOf(d, kElementName));
  const Rect withArrow{name.left, name.top, name.right + 9 * OnePixel(), name.bottom};
  auto show = [&](const std::u16string& set) {
    CalcSetFunctionSet(1, set);
    lightElements(d, kElementName);  // as the shell does after a set change
    HostPumpMessages();
    return Snapshot(d, withArrow);
  };
  const auto plain = show(u"Loan");
  EXPECT_GT(Ink(d, withArrow), 0);
  EXPECT_EQ(show(u"nbrQLoan"), plain);
  EXPECT_NE(show(u"nbrXLoan"), plain);
  // The name is right-aligned against its arrow.
  show(u"Loan");
  EXPECT_GE(InkExtent(d, name).right, LogicalToDevice(name.right) - 5);
  // (The rule under the display crosses the element from row 37.)
  EXPECT_EQ(Ink(d, Rect{name.left, name.top, (name.left + name.right) / 2, 37 * 4}), 0);
}

TEST_F(DrawingTest, Layout1400ShowsTheNameWholeBesideThePageBar) {
  Display* d = MakeDisplay(1100, 0, kBounds1100);
  const Rect bar = ResourceRect(79, 0, 81, 11, 0);  // where layout 1400 puts its page bar
  displayGiveUp(d, bar);
  const Rect name = ElementRect(d, IndexOf(d, kElementName));
  const Rect sto = ElementRect(d, IndexOf(d, kElementSto));
  auto show = [&](const std::u16string& set) {
    CalcSetFunctionSet(1, set);
    lightElements(d, kElementName);
    HostPumpMessages();
  };
  // From the shift annunciator's place to the bar, in the name's rows.
  const Rect room{ElementRect(d, IndexOf(d, kElementG)).left, name.top, bar.left, name.bottom};
  show(u"");
  const auto stoAlone = [&] {
    CalcSetPrefix(kPrefixSto);
    HostPumpMessages();
    const auto pixels = Snapshot(d, sto);
    CalcSetPrefix(kPrefixNone);
    HostPumpMessages();
    return pixels;
  }();

  show(u"Numbrel Pro");
  const auto resting = Snapshot(d, room);
  const Extent e = InkExtent(d, room);
  // Every letter and the arrow, the arrow against the bar; nothing under it.
  EXPECT_GE(e.right - e.left + 1, LogicalToDevice(WidthIn(8, u"Numbrel Pro") + 9 * OnePixel()) - 2);
  EXPECT_GE(e.right, LogicalToDevice(bar.left) - 2);
  EXPECT_EQ(Ink(d, Rect{bar.left, name.top, bar.right, name.bottom}), 0);

  // STO, lit, shows as it does without a name; the name comes back after.
  CalcSetPrefix(kPrefixSto);
  HostPumpMessages();
  EXPECT_EQ(Snapshot(d, sto), stoAlone);
  EXPECT_EQ(InkExtent(d, room).right, e.right) << "the arrow stays";
  CalcSetPrefix(kPrefixNone);
  HostPumpMessages();
  EXPECT_EQ(Snapshot(d, room), resting);
}

TEST_F(DrawingTest, Layout1400CentresTheOneLineXClearOfThePageBarAbove) {
  Display* d = MakeDisplay(1100, 0, kBounds1100);
  CalcPush(888);  // digits only: a separator's tail would reach below them
  HostPumpMessages();
  DisplayLine* x = VisibleLine(d, kLineX);
  ASSERT_NE(x, nullptr);
  const Extent e = InkExtent(d, x->area);
  const int32_t above = e.top - LogicalToDevice(x->area.top);
  const int32_t below = LogicalToDevice(x->area.bottom) - 1 - e.bottom;
  EXPECT_GE(above, 2);
  EXPECT_LE(std::abs(above - below), 1);
}

TEST_F(DrawingTest, AOneLineDisplayKeepsItsAnnunciatorsClearOfTheNumber) {
  Display* d = MakeDisplay(1000, 0, kBounds1000);
  DisplayLine* x = VisibleLine(d, kLineX);
  ASSERT_NE(x, nullptr);
  // The annunciators on the left and right inside the line narrow its text.
  EXPECT_EQ(x->area, (Rect{120, 0, 930, 108}));
  CalcPush(-6.02214076e23);
  HostPumpMessages();
  EXPECT_GT(Ink(d, ElementRect(d, IndexOf(d, kElementDeg))), 0);
  EXPECT_GT(Ink(d, ElementRect(d, IndexOf(d, kElementEnd))), 0);
  EXPECT_GT(Ink(d, x->area), 0);
}

}  // namespace
