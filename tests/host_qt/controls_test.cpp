// Native controls report to their parent as the widget layer expects, and
// take pen and key input from host messages, including desktop input that the
// queue holds until dispatch.
#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "host/controls.h"
#include "host/message_loop.h"
#include "host/window.h"
#include "tests/support/gui_test.h"

namespace {

// One message as the parent window received it; code is filled from the notice for kMsgNotify and
// is 0 for the other types.
struct Report {
  uint32_t type, word;
  uintptr_t lparam;
  int32_t code;
};
// Shared by the window procedure, a plain function without access to the fixture, and the tests.
// SetUp empties it, so positions such as Reports()[0] count from the start of a test.
std::vector<Report>& Reports() {
  static std::vector<Report> r;
  return r;
}

// Runs inside the parent's handling of a command, so a test can act while a click is still being
// delivered. A test that sets it must set it back to null.
void (*g_onCommand)(uint32_t word) = nullptr;

uintptr_t Parent(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
  // Recorded before the hook runs, so a command comes ahead of whatever the hook causes.
  if (type == kMsgCommand || type == kMsgVScroll) Reports().push_back({type, word, lparam, 0});
  if (type == kMsgCommand && g_onCommand) g_onCommand(word);
  if (type == kMsgNotify) {
    // For a notice lparam is a pointer; its code is copied into the report, so tests need not
    // follow the pointer later.
    auto* notice = reinterpret_cast<HostNotice*>(lparam);
    if (notice->code == kListGetDisplayInfo) {
      auto* info = reinterpret_cast<HostListDisplayInfo*>(lparam);
      // The single digit works for rows 0 to 9: item 2 becomes "row 2".
      std::u16string text = u"row " + std::u16string(1, static_cast<char16_t>(u'0' + info->item));
      text.copy(info->text, info->capacity - 1);
      info->text[text.size()] = 0;
      // Requests for text are answered but not recorded, since painting can ask any number of
      // times and would upset the counts in the tests.
      return 0;
    }
    Reports().push_back({type, word, lparam, notice->code});
  }
  return HostDefaultProc(w, type, word, lparam);
}

class ControlsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The class registration outlives a test, so it is done once for the whole process.
    static bool registered = false;
    if (!registered) {
      HostRegisterClass(u"TestParent", Parent, 0, true);
      registered = true;
    }
    // The title "Form" is what tests look for when they need the Qt widget behind this window.
    parent_ = Keep(HostCreateWindow(u"TestParent", u"Form", kStyleVisible, 0, 0, 240, 240, nullptr, 0, nullptr));
    // Messages from creating the window are handled first and their reports dropped, so a test
    // sees only what it causes itself.
    HostPumpMessages();
    Reports().clear();
  }
  // Makes a visible child of the form. Position and size are in device units, which the zoom
  // multiplies on screen, and the id is what comes back in the low half of a command word.
  HostWindow Make(const char16_t* cls, uint32_t style, uint16_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                  const char16_t* text = u"") {
    return HostCreateWindow(cls, text, kStyleChild | kStyleVisible | style, x, y, w, h, parent_, id, nullptr);
  }
  // Posts the pen messages straight to the control, in the control's own coordinates, without
  // going through Qt; the pump then delivers both before returning.
  void Tap(HostWindow control, int32_t x, int32_t y) {
    HostPostMessage(control, kMsgPenDown, 0, HostPackPoint(x, y));
    HostPostMessage(control, kMsgPenUp, 0, HostPackPoint(x, y));
    HostPumpMessages();
  }
  // Picks the command words in the order they arrived, leaving out scroll reports and notices.
  std::vector<uint32_t> Commands() {
    std::vector<uint32_t> words;
    for (const Report& r : Reports())
      if (r.type == kMsgCommand) words.push_back(r.word);
    return words;
  }
  HostWindow parent_ = nullptr;
};

TEST_F(ControlsTest, ButtonsReportClicksWithTheirIdAndWindow) {
  HostWindow ok = Make(u"BUTTON", kButtonDefault, 1034, 10, 10, 60, 20, u"OK");
  // The class name is in lower case here and in capitals above; both must find the same control.
  HostWindow box = Make(u"button", kButtonAutoCheckBox, 1042, 10, 40, 100, 15, u"Quiet Buttons");
  Tap(ok, 30, 10);
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].word, 1034u);  // notice 0 in the high half
  EXPECT_EQ(Reports()[0].lparam, reinterpret_cast<uintptr_t>(ok));
  Tap(ok, 90, 10);  // outside: no click
  EXPECT_EQ(Reports().size(), 1u);

  EXPECT_FALSE(HostButtonChecked(box));
  // The box changes its own check mark on a click; the parent only hears of it.
  Tap(box, 5, 7);
  EXPECT_TRUE(HostButtonChecked(box));
  EXPECT_EQ(Commands().back(), 1042u);
  HostButtonSetCheck(box, false);
  EXPECT_FALSE(HostButtonChecked(box));
  char16_t text[32];
  // The returned length leaves out the terminator: "Quiet Buttons" has 13 characters.
  EXPECT_EQ(HostGetText(box, text, 32), 13u);
  EXPECT_EQ(std::u16string(text), u"Quiet Buttons");
}

TEST_F(ControlsTest, EditsTakeCharactersAndReportChangesAndFocus) {
  HostWindow edit = Make(u"EDIT", kEditAutoHScroll | kStyleBorder, 1032, 60, 135, 28, 20);
  HostWindow other = Make(u"EDIT", 0, 1033, 60, 160, 28, 20);
  HostSetFocus(edit);
  HostPumpMessages();
  for (char16_t c : std::u16string(u"48")) HostPostMessage(edit, kMsgChar, c, 0);
  HostPumpMessages();
  char16_t text[8];
  HostGetText(edit, text, 8);
  EXPECT_EQ(std::u16string(text), u"48");
  // Moving the focus to a second edit is what makes the first one report its loss.
  HostSetFocus(other);
  HostPumpMessages();
  const std::vector<uint32_t> words = Commands();
  auto has = [&](uint32_t word) { return std::find(words.begin(), words.end(), word) != words.end(); };
  // The control's id fills the low half and the notice the high half, so "changed" for edit 1032
  // (0x408) is 0x03000408.
  EXPECT_TRUE(has(1032u | 0x100u << 16));  // focus gained
  EXPECT_TRUE(has(1032u | 0x300u << 16));  // changed
  EXPECT_TRUE(has(1032u | 0x200u << 16));  // focus lost
  HostWindow readOnly = Make(u"EDIT", kEditReadOnly, 5308, 0, 0, 50, 20);
  HostSetFocus(readOnly);
  HostPostMessage(readOnly, kMsgChar, u'x', 0);
  HostPumpMessages();
  // The character was delivered, yet the read-only edit is still empty.
  EXPECT_EQ(HostGetText(readOnly, text, 8), 0u);
}

TEST_F(ControlsTest, CombosKeepEntriesWithDataAndReportTheUsersChoice) {
  HostWindow combo = Make(u"COMBOBOX", kComboDropDownList, 1007, 60, 11, 100, 20);
  // Adding returns the index of the new entry, and the last argument is the number kept with it.
  EXPECT_EQ(HostComboAdd(combo, u"Classic", 1000), 0);
  EXPECT_EQ(HostComboAdd(combo, u"Snow", 1100), 1);
  EXPECT_EQ(HostComboCount(combo), 2);
  // Adding entries selects none of them; -1 stands for no selection.
  EXPECT_EQ(HostComboSelection(combo), -1);
  EXPECT_TRUE(HostComboSelect(combo, 1));
  EXPECT_EQ(HostComboData(combo, 1), 1100u);
  EXPECT_TRUE(Commands().empty());  // the program's own choice is not reported
  HostComboReset(combo);
  EXPECT_EQ(HostComboCount(combo), 0);
}

TEST_F(ControlsTest, ScrollBarsKeepTheirRangeAndReportLineSteps) {
  HostWindow bar = Make(u"SCROLLBAR", kScrollVertical, 5023, 220, 0, 10, 100);
  // In order: minimum, maximum, page and position, as the checks below read them back.
  HostScrollSetInfo(bar, HostScrollInfo{0, 19, 5, 3, 0});
  HostScrollInfo info{};
  ASSERT_TRUE(HostScrollGetInfo(bar, &info));
  EXPECT_EQ(info.minimum, 0);
  EXPECT_EQ(info.maximum, 19);
  EXPECT_EQ(info.page, 5);
  EXPECT_EQ(info.position, 3);
  // The bar is 100 high, so y 98 is just inside its lower end.
  Tap(bar, 5, 98);  // the arrow at the bottom
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports()[0].type, kMsgVScroll);
  EXPECT_EQ(Reports()[0].word & 0xFFFF, kScrollLineDown);
  EXPECT_EQ(Reports()[0].lparam, reinterpret_cast<uintptr_t>(bar));
}

TEST_F(ControlsTest, TabsCarryDataAndReportTheUsersSelection) {
  HostWindow tabs = Make(u"SysTabControl32", kTabBottom, 5004, 0, 41, 240, 199);
  EXPECT_EQ(HostTabInsert(tabs, 0, u"Stack", 5005), 0);
  EXPECT_EQ(HostTabInsert(tabs, 1, u"Registers", 5006), 1);
  EXPECT_EQ(HostTabData(tabs, 1), 5006u);
  // A selection made by the program sends no notice; only the tap below does.
  EXPECT_TRUE(HostTabSelect(tabs, 0));
  EXPECT_TRUE(Reports().empty());
  // The control is 199 high with its tabs at the bottom, hence a tap at y 190 and not near the
  // top.
  Tap(tabs, 60, 190);  // the second tab, at the bottom edge
  ASSERT_EQ(Reports().size(), 1u);
  EXPECT_EQ(Reports()[0].type, kMsgNotify);
  EXPECT_EQ(Reports()[0].code, kTabSelChange);
  EXPECT_EQ(HostTabSelection(tabs), 1);
}

TEST_F(ControlsTest, ListViewsAskTheirParentForTextAndReportSelection) {
  HostWindow list = Make(u"SysListView32", kListReport | kListSingleSelection | kListOwnerData, 5106, 0, 20, 240, 180);
  ASSERT_TRUE(HostListInsertColumn(list, 0, 117, u"Program"));
  // With kListOwnerData the list is given only a row count; the texts come from Parent when the
  // list asks for them.
  HostListSetCount(list, 3);
  EXPECT_EQ(HostListCount(list), 3);
  HostPumpMessages();
  const int32_t row = HostListItemAt(list, 20, 30);
  // Any row will do, as the row height is the host's choice.
  EXPECT_GE(row, 0);
  // Unlike combos and tabs, a list also reports a selection made by the program.
  EXPECT_TRUE(HostListSelect(list, 2));
  EXPECT_EQ(HostListSelection(list), 2);
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports().back().code, kListItemChanged);
  EXPECT_EQ(Reports().back().word, 5106u);
}

TEST_F(ControlsTest, ListViewsKeepTheirColumnsWidthsAndTitles) {
  HostWindow list = Make(u"SysListView32", kListReport | kListOwnerData, 5106, 0, 20, 240, 180);
  ASSERT_TRUE(HostListInsertColumn(list, 0, 117, u"Program"));
  ASSERT_TRUE(HostListInsertColumn(list, 1, 70, u"Info"));
  // Inserting at 1 pushes "Info" from 1 to 2, so the expected order differs from the order of the
  // calls.
  ASSERT_TRUE(HostListInsertColumn(list, 1, 40, u"Version"));  // between the two
  ASSERT_EQ(HostListColumnCount(list), 3);
  const std::pair<int32_t, std::u16string> expected[] = {{117, u"Program"}, {40, u"Version"}, {70, u"Info"}};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(HostListColumnWidth(list, i), expected[i].first) << i;
    EXPECT_EQ(HostListColumnTitle(list, i), expected[i].second) << i;
  }
  // Indexes past the end or below zero are answered with -1 or an empty title.
  EXPECT_EQ(HostListColumnWidth(list, 3), -1);
  EXPECT_EQ(HostListColumnTitle(list, -1), u"");
}

TEST_F(ControlsTest, TheRightButtonIsAHeldPenAndSelectsTheRowUnderIt) {
  HostWindow list = Make(u"SysListView32", kListReport | kListSingleSelection | kListOwnerData, 5106, 0, 20, 240, 180);
  ASSERT_TRUE(HostListInsertColumn(list, 0, 117, u"Program"));
  HostListSetCount(list, 3);
  HostPumpMessages();
  // The middle of row 1, found by the host's own hit test.
  int32_t first = -1, last = -1;
  // Tries every height so that the test does not depend on header or row sizes. If row 1 covered
  // 36 to 51, y below would be 43.
  for (int32_t y = 0; y < 180; ++y)
    if (HostListItemAt(list, 20, y) == 1) {
      if (first < 0) first = y;
      last = y;
    }
  ASSERT_GE(first, 0);
  const int32_t y = (first + last) / 2;
  QWidget* form = nullptr;
  // Qt events need a widget, so the form is found by its title among the visible top-level
  // widgets.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Form")) form = w;
  ASSERT_NE(form, nullptr);
  // The list starts 20 below the form's top, so a y of 43 in the list is screen pixel 126 in the
  // form.
  const QPointF screen(20 * 2, (20 + y) * 2);  // zoom 2
  QWidget* target = form->childAt(screen.toPoint());
  ASSERT_NE(target, nullptr);
  // A Qt event carries positions relative to the widget that receives it, which need not be the
  // form.
  const QPointF local = target->mapFrom(form, screen);
  QMouseEvent press(QEvent::MouseButtonPress, local, form->mapToGlobal(screen), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, form->mapToGlobal(screen), Qt::RightButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  HostMessage m;
  // Passing true takes the message out of the queue, so the check after it can tell whether the
  // release added another.
  ASSERT_TRUE(HostPeekMessage(&m, true));
  EXPECT_EQ(m.window, list);
  EXPECT_EQ(m.type, kMsgPenHold);
  // The point is back in the list's own device units, with both the zoom and the list's offset
  // removed.
  EXPECT_EQ(HostUnpackPoint(m.lparam).x, 20);
  EXPECT_EQ(HostUnpackPoint(m.lparam).y, y);
  EXPECT_FALSE(HostPeekMessage(&m, false)) << "the release sends nothing";
  // Default handling gives the press to the list, which selects the row.
  HostDispatchMessage(m);
  EXPECT_EQ(HostListSelection(list), 1);
}

// A pop-up Qt parents to a host window (a context menu, a message box) is a
// window of its own: its clicks are Qt's, never queued for the host window.
TEST_F(ControlsTest, APopUpOwnedByAHostWindowKeepsItsOwnInput) {
  // Counts the presses that Qt delivers to the pop-up directly.
  struct Popup : QWidget {
    explicit Popup(QWidget* owner) : QWidget(owner, Qt::Popup) {}
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
  };
  QWidget* form = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Form")) form = w;
  ASSERT_NE(form, nullptr);
  Popup popup(form);
  popup.setGeometry(10, 10, 50, 50);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), popup.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&popup, &press);
  EXPECT_EQ(popup.presses, 1);
  HostMessage m;
  EXPECT_FALSE(HostPeekMessage(&m, false)) << "nothing queued for the form";
}

// A modal loop run from a button's click (a dialog it opens) still gets the
// user's later input as messages: the click is a replayed event, and what
// arrives while it is being delivered must not bypass the queue.
TEST_F(ControlsTest, InputDuringAModalLoopOpenedByAClickIsQueued) {
  HostWindow ok = Make(u"BUTTON", kButtonPush, 1, 20, 20, 40, 20, u"OK");
  // The hook is a plain function pointer, so its lambda cannot capture; what it shares with the
  // test is static and set anew on each run.
  static HostWindow other;
  other = Make(u"BUTTON", kButtonPush, 2, 100, 20, 40, 20, u"Other");
  static bool queued;
  queued = false;
  g_onCommand = [](uint32_t word) {
    // Reacts to OK alone, whose id is 1, so a command from another control would not start the
    // loop again.
    if ((word & 0xFFFF) != 1) return;
    // The user clicks another control while the "dialog" runs.
    QWidget* target = nullptr;
    for (QWidget* w : QApplication::allWidgets())
      if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->text() == QStringLiteral("Other")) target = b;
    if (!target) return;
    // Posted rather than sent, so the press arrives through the event loop while the loop below is
    // running. Qt owns and deletes a posted event, hence the new.
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                        target->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    HostMessage m;
    // Messages are taken out but not dispatched, so Other gets no pen message and reports no
    // command.
    while (HostPeekMessage(&m, true))
      if (m.window == other && m.type == kMsgPenDown) queued = true;
  };
  QWidget* form = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Form")) form = w;
  ASSERT_NE(form, nullptr);
  QWidget* target = form->childAt(50, 50);  // device (25, 25): in OK
  ASSERT_NE(target, nullptr);
  const QPointF local = target->mapFrom(form, QPointF(50, 50));
  QMouseEvent press(QEvent::MouseButtonPress, local, form->mapToGlobal(QPointF(50, 50)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // Sending only puts the press in the host's queue; the click, and with it the hook, happens in
  // HostPumpMessages below.
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, form->mapToGlobal(QPointF(50, 50)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  HostPumpMessages();
  // Unset before the checks, because the pointer would otherwise stay in force for later tests.
  g_onCommand = nullptr;
  EXPECT_EQ(Commands(), std::vector<uint32_t>{1u}) << "OK was clicked once; Other never saw a click of Qt's own";
  EXPECT_TRUE(queued);
  (void)ok;
}

TEST_F(ControlsTest, DesktopInputWaitsInTheQueueAndIsDividedByTheZoom) {
  HostWindow ok = Make(u"BUTTON", kButtonPush, 1, 20, 20, 40, 20, u"OK");
  // A real press and release at screen pixel (50, 50) of the form: device (25, 25),
  // which is (5, 5) in the button.
  QWidget* form = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Form")) form = w;
  ASSERT_NE(form, nullptr);
  QWidget* target = form->childAt(50, 50);
  ASSERT_NE(target, nullptr);
  QPointF local = target->mapFrom(form, QPointF(50, 50));
  QMouseEvent press(QEvent::MouseButtonPress, local, form->mapToGlobal(QPointF(50, 50)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  EXPECT_TRUE(Reports().empty());
  HostMessage m;
  // Passing false leaves the press in the queue; the pump below still needs it together with the
  // release to make a click.
  ASSERT_TRUE(HostPeekMessage(&m, false));
  EXPECT_EQ(m.window, ok);
  EXPECT_EQ(m.type, kMsgPenDown);
  EXPECT_EQ(HostUnpackPoint(m.lparam).x, 5);
  EXPECT_EQ(HostUnpackPoint(m.lparam).y, 5);
  QMouseEvent release(QEvent::MouseButtonRelease, local, form->mapToGlobal(QPointF(50, 50)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  HostPumpMessages();
  EXPECT_EQ(Commands(), std::vector<uint32_t>{1u});
}

TEST_F(ControlsTest, TheWheelWaitsInTheQueueForTheWindowUnderThePointer) {
  HostWindow bar = Make(u"SCROLLBAR", kScrollVertical, 5023, 220, 0, 10, 100);
  HostScrollSetInfo(bar, HostScrollInfo{0, 19, 5, 3, 0});
  HostPumpMessages();
  // Drops anything sent while the bar was set up, so the empty check before dispatch is about the
  // wheel alone.
  Reports().clear();
  QWidget* form = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("Form")) form = w;
  ASSERT_NE(form, nullptr);
  // One notch towards the user at screen pixel (450, 100): device (225, 50), (5, 50) in the bar.
  QWidget* target = form->childAt(450, 100);
  ASSERT_NE(target, nullptr);
  const QPointF local = target->mapFrom(form, QPointF(450, 100));
  // The pixel distance is left empty and the turn is given as an angle; Qt counts one usual wheel
  // notch as 120, negative towards the user.
  QWheelEvent turn(local, form->mapToGlobal(QPointF(450, 100)), QPoint(), QPoint(0, -120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &turn);
  EXPECT_TRUE(Reports().empty());  // nothing happens before dispatch
  HostMessage m;
  ASSERT_TRUE(HostPeekMessage(&m, false));
  EXPECT_EQ(m.window, bar);
  EXPECT_EQ(m.type, kMsgWheel);
  // The distance sits in the low 16 bits as a signed number: 0xFF88 has to be read as int16_t to
  // give -120.
  EXPECT_EQ(static_cast<int16_t>(m.word & 0xFFFF), -120);
  EXPECT_EQ(HostUnpackPoint(m.lparam).x, 5);
  EXPECT_EQ(HostUnpackPoint(m.lparam).y, 50);
  // Dispatched, the bar itself scrolls and reports to its parent.
  HostPumpMessages();
  HostScrollInfo info{};
  ASSERT_TRUE(HostScrollGetInfo(bar, &info));
  // Only the direction is checked, since how many lines one notch scrolls is up to the host.
  EXPECT_GT(info.position, 3);
  ASSERT_FALSE(Reports().empty());
  EXPECT_EQ(Reports()[0].type, kMsgVScroll);
}

}  // namespace
