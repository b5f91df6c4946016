// The stack and register views, driven through the whole application: opened
// by a tap on the calculator's display, switched by a tap on a tab, closed by
// a tap on its own display or the title-bar OK.
#include <QImage>

#include <string>

#include "engine/number_format.h"
#include "host/controls.h"
#include "host/menu_bar.h"
#include "host/message_loop.h"
#include "host/qt/host_internal.h"
#include "tests/app/app_fixture.h"
#include "ui/draw/fonts.h"
#include "ui/stack_view/stack_view.h"
#include "ui/tables/simple_table.h"

namespace {

// Gives every level and register a value of its own, opens the view with posted taps and compares
// cell texts, tab state and pictures of the table with what the engine holds. The helpers look
// their widgets up on every call and keep no pointers, since the view is closed and opened again
// within a test. They all start from the current form, so they are of use only while the view is
// showing. The two pages count in opposite directions: stack levels rise from the bottom of a
// column, registers run from the top down.
class StackViewTest : public AppTest {
 protected:
  // Known, distinct values: level n holds n + 0.25, register i holds 100 + i.
  static void FillStackAndRegisters() {
    // A quarter is exact in binary, so the digits looked for later are not disturbed by rounding.
    // Register 7 gets 107, whose last two digits are its index.
    for (int n = 0; n < kStackLevels; ++n) CalcSetLevel(n, n + 0.25);
    for (int i = 0; i < kRegisterCount; ++i) CalcSetRegister(i, 100 + i);
  }
  Pane* View() {
    Widget* form = CurrentForm();
    // The cast is unchecked, so the id is compared first; any other form gives null.
    return form && form->id == kFormStackView ? static_cast<Pane*>(form) : nullptr;
  }
  SimpleTable* Table() { return static_cast<SimpleTable*>(findChild(View(), FourCC("Tabl"), kStackViewTable)); }
  NativeWidget* Frame() { return static_cast<NativeWidget*>(findChild(View(), FourCC("Fram"), kStackViewFrame)); }
  Display* ViewDisplay() { return static_cast<Display*>(findChild(View(), FourCC("sDSP"), 0)); }

  // A tap where the display shows its first visible line: what opens the
  // view from the calculator and closes it again.
  static void TapDisplayLine(Display* d) {
    // The ASSERTs here return from this helper alone, not from the test, so OpenFromTheDisplay
    // checks for the view itself.
    ASSERT_NE(d, nullptr);
    Widget* line = nullptr;
    // Stops at the first visible child; hidden lines are passed over because a tap there would not
    // hit anything shown.
    for (uint16_t i = 0; i < d->childCount && !line; ++i)
      if (d->children[i]->flags & kWidgetVisible) line = d->children[i];
    ASSERT_NE(line, nullptr);
    // Bounds are in logical units while pen messages carry device pixels, hence the conversion of
    // the line's middle.
    const int32_t x = LogicalToDevice((line->bounds.left + line->bounds.right) / 2);
    const int32_t y = LogicalToDevice((line->bounds.top + line->bounds.bottom) / 2);
    HostPostMessage(d->window, kMsgPenDown, 0, HostPackPoint(x, y));
    HostPostMessage(d->window, kMsgPenUp, 0, HostPackPoint(x, y));
    HostPumpMessages();
  }
  void OpenFromTheDisplay() {
    TapDisplayLine(TheDisplay());
    ASSERT_NE(View(), nullptr);
  }
  // A tap in the middle of a tab, wherever the host draws it.
  void TapTab(int32_t index) {
    NativeWidget* frame = Frame();
    ASSERT_NE(frame, nullptr);
    HostRect r{};
    // The host knows where it drew the tab. The rectangle is used as it comes, in the frame
    // window's own coordinates, and the tap is posted to that same window.
    ASSERT_TRUE(hostqt::TabRect(frame->window, index, &r));
    const uint32_t at = HostPackPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    HostPostMessage(frame->window, kMsgPenDown, 0, at);
    HostPostMessage(frame->window, kMsgPenUp, 0, at);
    HostPumpMessages();
  }
  void TapRegistersTab() {
    TapTab(1);
    // Compares the data attached to the selected tab and not its index, so a change in the order
    // of the tabs is caught too.
    ASSERT_EQ(HostTabData(Frame()->window, HostTabSelection(Frame()->window)), kStackViewRegisterFolder);
  }
  QImage TableImage(const std::string& name) {
    const std::string path = std::string(NUMBREL_APP_SHOT_DIR) + "/" + name + ".png";
    HostSaveWindowPng(Table()->window, path.c_str());
    // Both pictures in a comparison are brought to one pixel format, so that equality depends on
    // what was drawn and not on how the file was stored.
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  }
};

// Labels are two characters wide: level 0 gives a blank and X, level 4 gives 04, level 12 gives
// 12. Works for levels below 100.
std::u16string Label(int level) {
  static const char16_t* const kNamed[] = {u" X", u" Y", u" Z", u" T"};
  if (level < 4) return kNamed[level];
  return {static_cast<char16_t>(u'0' + level / 10), static_cast<char16_t>(u'0' + level % 10)};
}

// Every cell of the stack page: the column's top row is its highest level.
struct StackCell {
  int row, column, level;
};
// Eight of the sixteen filled cells, including the top and bottom of both columns. The row is 7 -
// level % 8 and the column level / 8, so level 12 sits in row 3 of column 1.
const StackCell kStackCells[] = {{0, 0, 7},  {3, 0, 4},  {4, 0, 3},  {7, 0, 0},
                                 {0, 1, 15}, {3, 1, 12}, {6, 1, 9},  {7, 1, 8}};

TEST_F(StackViewTest, ADisplayTapShowsTheStackPageWithEachLevelInItsCell) {
  Start();
  FillStackAndRegisters();
  OpenFromTheDisplay();
  EXPECT_EQ(stackViewPage(), 0);
  EXPECT_EQ(HostTabSelection(Frame()->window), 0);
  EXPECT_EQ(HostTabCount(Frame()->window), 2);
  EXPECT_EQ(HostTabData(Frame()->window, 0), kStackViewStackFolder);
  EXPECT_EQ(HostTabData(Frame()->window, 1), kStackViewRegisterFolder);
  ASSERT_NE(Table(), nullptr);
  EXPECT_EQ(Table()->rows, 10);
  EXPECT_EQ(Table()->columns, 2);
  for (const StackCell& c : kStackCells) {
    const std::u16string text = stackCellText(c.row, c.column);
    EXPECT_EQ(text, Label(c.level) + u": " + FormatLevel(c.level, 3)) << c.row << "," << c.column;
    // The value stored there, not a neighbour's.
    const std::u16string whole = std::u16string(1, static_cast<char16_t>(u'0' + c.level % 10)) + u".25";
    EXPECT_NE(text.find(whole), std::u16string::npos) << c.level;
  }
  // The table has ten rows but a column holds eight levels, so the last two rows stay empty.
  for (int column = 0; column < 2; ++column) {
    EXPECT_EQ(stackCellText(8, column), u"");
    EXPECT_EQ(stackCellText(9, column), u"");
  }
}

TEST_F(StackViewTest, TheRegistersTabShowsR00ToR19DownTheColumns) {
  Start();
  FillStackAndRegisters();
  OpenFromTheDisplay();
  // Taken before the switch and used twice: the register page must differ from it, and the stack
  // page must match it on the way back.
  const QImage stack = TableImage("stack-view-table-stack");
  TapRegistersTab();
  EXPECT_EQ(stackViewPage(), 1);
  EXPECT_NE(TableImage("stack-view-table-registers"), stack);
  for (int column = 0; column < 2; ++column) {
    for (int row = 0; row < 10; ++row) {
      // Registers fill the first column from the top, then the second: row 3 of column 1 is R13.
      const int index = row + column * 10;
      const std::u16string text = registerCellText(row, column);
      const std::u16string label = u"R" + std::u16string(1, static_cast<char16_t>(u'0' + index / 10)) +
                                   static_cast<char16_t>(u'0' + index % 10);
      EXPECT_EQ(text, label + u": " + FormatRegister(index, 3));
      // Looks for the value and not the label: for R13 it searches for 113, which the label alone
      // cannot supply.
      EXPECT_NE(text.find(u"1" + label.substr(1)), std::u16string::npos) << index;  // 100 + i
    }
  }
  // And back: the stack page is drawn again, exactly as before.
  TapTab(0);
  EXPECT_EQ(stackViewPage(), 0);
  EXPECT_EQ(TableImage("stack-view-table-stack-again"), stack);
}

TEST_F(StackViewTest, ItsDisplayTheTitleBarOkAndTheKeyboardReturnToTheCalculator) {
  Start();
  EXPECT_FALSE(HostMenuBarDoneShown(AppMainWindow())) << "the calculator has no OK";
  enum How { kDisplayTap, kOkButton, kEscape, kEnter };
  const struct {
    const char* name;
    How how;
  } cases[] = {{"display tap", kDisplayTap}, {"title-bar OK", kOkButton}, {"Escape", kEscape}, {"Enter", kEnter}};
  // Each way of closing gets a freshly opened view, and each must bring back the calculator as the
  // only form, with the OK gone from the title bar.
  for (const auto& c : cases) {
    OpenFromTheDisplay();
    EXPECT_TRUE(HostMenuBarDoneShown(AppMainWindow())) << c.name;
    switch (c.how) {
      case kDisplayTap:
        TapDisplayLine(ViewDisplay());
        break;
      case kOkButton:
        ASSERT_TRUE(HostMenuBarActivateForTesting(AppMainWindow(), kHostCommandDone));
        break;
      case kEscape:
      case kEnter:
        // Goes to whichever window has the focus, so this also depends on the view taking the
        // keyboard when it opens.
        HostPostMessage(HostFocus(), kMsgKeyDown, c.how == kEscape ? kKeyEscape : kKeyReturn, 0);
        break;
    }
    HostPumpMessages();
    EXPECT_NE(CalcPane(), nullptr) << c.name;
    EXPECT_EQ(AppMainPane()->childCount, 1u) << c.name;
    EXPECT_FALSE(HostMenuBarDoneShown(AppMainWindow())) << c.name;
    // Once closed, the view no longer answers the OK.
    EXPECT_EQ(NotifyDispatch(8, 1), 0) << c.name;
  }
}

TEST_F(StackViewTest, ADisplayTapAlwaysOpensTheStackPage) {
  Start();
  OpenFromTheDisplay();
  TapRegistersTab();
  // Leaves the view while the registers tab is selected, so a remembered page would show up when
  // it opens again.
  OpenForm(kFormCalculator);
  HostPumpMessages();
  OpenFromTheDisplay();
  EXPECT_EQ(stackViewPage(), 0);
  // The page and the tab selection are read from different places, so both are checked; one could
  // be reset without the other.
  EXPECT_EQ(HostTabSelection(Frame()->window), 0);
}

TEST_F(StackViewTest, WithAFourLevelStackLevelsFourToFifteenStillShow) {
  Start();
  // The depth is set before the values, so levels 4 to 15 are written while the stack is only four
  // deep.
  CalcSetStackDepth(4);
  FillStackAndRegisters();
  OpenFromTheDisplay();
  for (int level = 4; level < 16; ++level) {
    // The cell formula turned round from level to position: level 13 is in row 2 of column 1.
    const int row = 7 - level % 8, column = level / 8;
    EXPECT_EQ(stackCellText(row, column), Label(level) + u": " + FormatLevel(level, 3));
    // Needed beside the comparison above, which would also hold if the cell and FormatLevel both
    // gave zero for a level beyond the depth.
    EXPECT_NE(stackCellText(row, column).find(u".25"), std::u16string::npos) << level;
  }
}

// A number being keyed is shown whole, however long: X's cell goes on in the
// empty rows under it, each line within the cell, broken where the number
// reads on (before the exponent or after a separator).
TEST_F(StackViewTest, ANumberBeingKeyedShowsWholeInTheRowsUnderX) {
  Start();
  struct Case {
    const char16_t* keyed;
    const char16_t* shown;  // the entry line
  } const cases[] = {
      {u"1.23456789012c" u"e12c", u"-1.23456789012e-12"},
      {u"1234567890123456c" u"e123c", u"-1,234,567,890,123,456e-123"},
      {u"123456789012c" u"e12c", u"-123,456,789,012e-12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shown, c.shown + std::char_traits<char16_t>::length(c.shown)));
    OpenForm(kFormCalculator);
    HostPumpMessages();
    Type(u"\r");  // the next number is a new one
    Type(c.keyed);
    ASSERT_EQ(XText(), c.shown);
    OpenFromTheDisplay();
    const std::u16string whole = stackCellText(7, 0);
    ASSERT_EQ(whole, std::u16string(u" X: ") + c.shown);
    const int32_t width = RectWidth(Table()->bounds) / Table()->columns;
    const std::vector<std::u16string> lines = stackXLines(width);
    ASSERT_GE(lines.size(), 2u) << "too long for one cell";
    ASSERT_LE(lines.size(), 3u) << "rows 7 to 9";
    std::u16string joined;
    for (const std::u16string& line : lines) joined += line;
    EXPECT_EQ(joined, whole) << "nothing is cut";
    const uint8_t previous = setFont(6);
    const int32_t indent = textWidth(u" X: ", 4);
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_LE(textWidth(lines[i].c_str(), static_cast<uint32_t>(lines[i].size())), width - (i ? indent : 0)) << i;
    setFont(previous);
    EXPECT_TRUE(lines[1][0] == u'e' || lines[0].back() == u',' || lines[0].back() == u'.') << "a break inside a group";
    // And it is drawn there: row 8 of the first column has ink.
    const QImage table = TableImage("stack-view-long-entry");
    const int32_t rowHeight = table.height() / Table()->rows;
    bool ink = false;
    for (int y = 8 * rowHeight; y < 9 * rowHeight; ++y)
      for (int x = 0; x < table.width() / 2; ++x) ink = ink || table.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_TRUE(ink);
  }
}

}  // namespace
