// Command bars of the Qt host: the bar sits above the window's client area,
// its buttons and items queue command messages, and bars can be replaced,
// removed, enabled and checked by command.
#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWidget>

#include <iterator>
#include <string>
#include <vector>

#include "host/menu_bar.h"
#include "host/message_loop.h"
#include "host/window.h"
#include "tests/support/gui_test.h"

namespace {

// One message as Recorder received it, that is, after it was delivered. A command still waiting in
// the queue is not here yet, which is how the tests tell queueing from a direct call.
struct Seen {
  HostWindow window;
  uint32_t type, word;
  uintptr_t lparam;
};
// Static because a window procedure has no fixture to write to. It outlives each test, so SetUp
// clears it.
std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

// Logs just the three types the tests look at, so that other traffic cannot upset their counts.
// Commands and pen presses still go on to HostDefaultProc after being logged; only a close request
// ends here.
uintptr_t Recorder(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type == kMsgCommand || type == kMsgClose || type == kMsgPenDown) Log().push_back({w, type, word, lparam});
  if (type == kMsgClose) return 0;  // the test decides when the window goes
  return HostDefaultProc(w, type, word, lparam);
}

// Within a bar no command number occurs twice, so a number is enough to name one button or menu
// item. The drop-down buttons themselves carry 0.
constexpr HostMenuItem kTools[] = {{120, u"New Program"}, {130, u"Program List"}, {10003, u"About"}};
constexpr HostMenuItem kDisplay[] = {{140, u"Stack"}, {141, u"Preferences"}};

// One button of every kind.
const HostBarButton kEditorBar[] = {
    {HostBarButtonKind::kDropDown, 0, u"Tools", nullptr, 0, false, kTools, std::size(kTools)},
    {HostBarButtonKind::kPicture, 132, nullptr, u"Duplicate", kHostPictureCopy, false, nullptr, 0},
    {HostBarButtonKind::kText, 133, u"Ins", u"Insert", 0, false, nullptr, 0},
    {HostBarButtonKind::kPicture, 134, nullptr, u"Delete", kHostPictureDelete, false, nullptr, 0},
    {HostBarButtonKind::kSeparator, 0, nullptr, nullptr, 0, false, nullptr, 0},
    {HostBarButtonKind::kCheckGroup, 153, u"On", nullptr, 0, false, nullptr, 0},
    {HostBarButtonKind::kCheckGroup, 154, u"Off", nullptr, 0, true, nullptr, 0},
    {HostBarButtonKind::kTextless, 121, nullptr, nullptr, 0, false, nullptr, 0},
};
const HostBarButton kMainBar[] = {
    {HostBarButtonKind::kDropDown, 0, u"Tools", nullptr, 0, false, kTools, std::size(kTools)},
    {HostBarButtonKind::kDropDown, 0, u"Display", nullptr, 0, false, kDisplay, std::size(kDisplay)},
};

class MenuBarTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The fixture is built anew for each test, but a class name stays registered, so the flag
    // limits registration to the first test that gets here.
    static bool registered = false;
    if (!registered) {
      ASSERT_EQ(HostRegisterClass(u"TestBarWindow", Recorder, 0, true), kHostErrorNone);
      registered = true;
    }
    window_ = Keep(HostCreateWindow(u"TestBarWindow", u"Bar test", kStyleVisible, kHostDefault, kHostDefault,
                                    kHostDefault, kHostDefault, nullptr, 0, nullptr));
    ASSERT_NE(window_, nullptr);
    HostPumpMessages();
    // Cleared after the pump, so that messages from creating and showing the window are not
    // counted as a test's own.
    Log().clear();
  }
  void TearDown() override {
    // The zoom belongs to the host and not to one window. A test that stops halfway at another
    // zoom would otherwise pass it on to the next, whose sizes assume 2.
    HostSetZoom(2);
    GuiTest::TearDown();
  }

  // The desktop window that holds the test window.
  static QWidget* TopLevel() {
    // Found by its caption, and only while visible: a hidden or renamed window gives null. Tests
    // that change the bar ask again instead of relying on an earlier pointer.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == QStringLiteral("Bar test")) return w;
    return nullptr;
  }
  static QToolButton* Button(const QString& text) {
    QWidget* top = TopLevel();
    if (!top) return nullptr;
    // Hidden buttons are passed over and the text must match exactly, so null means that no such
    // button is on show.
    for (QToolButton* b : top->findChildren<QToolButton*>())
      if (b->isVisible() && b->text() == text) return b;
    return nullptr;
  }
  // The event goes straight to the given widget, so the caller picks the right one and gives the
  // point in its coordinates. The button counts as held in the press and no longer in the release,
  // as Qt reports a real click. Any command that results is still queued on return and needs
  // HostPumpMessages.
  static void Click(QWidget* target, QPoint local) {
    const QPointF global = target->mapToGlobal(QPointF(local));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  }
  // The commands the window's handler has received.
  std::vector<uint32_t> Commands() const {
    // Messages for other windows are left out, and each command must carry a zero lparam. The log
    // is read but not emptied, so commands add up until a test clears it.
    std::vector<uint32_t> out;
    for (const Seen& s : Log())
      if (s.window == window_ && s.type == kMsgCommand) {
        EXPECT_EQ(s.lparam, 0u);
        out.push_back(s.word);
      }
    return out;
  }

  HostWindow window_ = nullptr;
};

TEST_F(MenuBarTest, TheBarSitsAboveAClientAreaThatKeepsItsSizeAndPenPositions) {
  QWidget* before = TopLevel();
  ASSERT_NE(before, nullptr);
  // The client area is 240 x 320 device pixels, doubled by zoom 2.
  EXPECT_EQ(before->size(), QSize(480, 640));

  ASSERT_TRUE(HostMenuBarSet(window_, 131, kEditorBar, std::size(kEditorBar)));
  QWidget* top = TopLevel();
  ASSERT_NE(top, nullptr);
  // The image keeps its 640 screen pixels, so whatever the window has gained in height is the bar.
  const int bar = top->height() - 640;
  EXPECT_GT(bar, 10);
  EXPECT_EQ(top->width(), 480);
  HostRect client;
  ASSERT_TRUE(HostClientRect(window_, &client));
  // The client rectangle is in device pixels and leaves the bar out, so neither the bar nor the
  // zoom changes it.
  EXPECT_EQ(client.right, kScreenWidth);
  EXPECT_EQ(client.bottom, kScreenHeight);

  // A tap on the image below the bar is still (x, y) / zoom in the window.
  QWidget* image = top->childAt(30, bar + 40);
  ASSERT_NE(image, nullptr);
  Click(image, image->mapFrom(top, QPoint(30, bar + 40)));
  HostPumpMessages();
  ASSERT_FALSE(Log().empty());
  EXPECT_EQ(Log().front().type, kMsgPenDown);
  EXPECT_EQ(Log().front().window, window_);
  // The click lies 30 pixels across and 40 below the bar; at zoom 2 that is (30 / 2, 40 / 2) =
  // (15, 20), with nothing of the bar's height left in it.
  EXPECT_EQ(HostUnpackPoint(Log().front().lparam).x, 15);
  EXPECT_EQ(HostUnpackPoint(Log().front().lparam).y, 20);

  // The zoom scales the image and the bar's text; the bar rounds up to whole
  // device rows so the image below starts on one.
  HostSetZoom(3);
  EXPECT_EQ(TopLevel()->width(), 720);
  // 320 device rows at zoom 3 take 960 pixels; the rest is the bar, which must be a multiple of 3.
  const int bar3 = TopLevel()->height() - 960;
  EXPECT_EQ(bar3 % 3, 0) << bar3;
  EXPECT_GT(bar3, bar);
  HostSetZoom(2);

  HostMenuBarRemove(window_);
  // An id of 0 means the window has no bar.
  EXPECT_EQ(HostMenuBarId(window_), 0);
  EXPECT_EQ(TopLevel()->size(), QSize(480, 640));
}

TEST_F(MenuBarTest, ItemsAndButtonsQueueTheirCommandForTheWindow) {
  ASSERT_TRUE(HostMenuBarSet(window_, 131, kEditorBar, std::size(kEditorBar)));
  EXPECT_EQ(HostMenuBarId(window_), 131);
  // A menu item, a picture, a text, a check-group and a textless button.
  for (uint16_t command : {130, 132, 133, 153, 121}) {
    SCOPED_TRACE(command);
    HostPumpMessages();
    // Drops what the pump has just delivered, so that the checks below see this round's command
    // alone.
    Log().clear();
    ASSERT_TRUE(HostMenuBarActivateForTesting(window_, command));
    // Activating may only queue the command. A handler run from inside the bar's signal could
    // replace or remove the bar whose button is still being handled.
    EXPECT_TRUE(Log().empty()) << "the handler ran from the bar's signal";
    HostMessage m;
    // Passing false leaves the message in the queue, so the pump below can still deliver it to
    // Recorder.
    ASSERT_TRUE(HostPeekMessage(&m, false));
    EXPECT_EQ(m.window, window_);
    EXPECT_EQ(m.type, kMsgCommand);
    EXPECT_EQ(m.word, command);  // notice 0
    HostPumpMessages();
    EXPECT_EQ(Commands(), std::vector<uint32_t>{command});
  }
  // No button or item has this number, and the caller is told so.
  EXPECT_FALSE(HostMenuBarActivateForTesting(window_, 999));
}

TEST_F(MenuBarTest, ARealClickOnABarButtonReachesTheButton) {
  ASSERT_TRUE(HostMenuBarSet(window_, 131, kEditorBar, std::size(kEditorBar)));
  QToolButton* ins = Button(QStringLiteral("Ins"));
  ASSERT_NE(ins, nullptr);
  EXPECT_EQ(ins->toolTip(), QStringLiteral("Insert"));
  // Goes through the button's own mouse handling, which HostMenuBarActivateForTesting does not
  // show to work.
  Click(ins, ins->rect().center());
  HostPumpMessages();
  EXPECT_EQ(Commands(), std::vector<uint32_t>{133});
  // The pictures are drawn, and the drop-down opens a menu of its items.
  QToolButton* tools = Button(QStringLiteral("Tools"));
  ASSERT_NE(tools, nullptr);
  ASSERT_NE(tools->defaultAction(), nullptr);
  // The menu hangs on the button's default action, and InstantPopup makes a press open it at once
  // instead of triggering the action.
  QMenu* menu = tools->defaultAction()->menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(tools->popupMode(), QToolButton::InstantPopup);
  std::vector<std::string> items;
  for (QAction* a : menu->actions()) items.push_back(a->text().toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"New Program", "Program List", "About"}));
  // The bar has two picture buttons, 132 and 134; the others must show no icon.
  int pictures = 0;
  for (QToolButton* b : TopLevel()->findChildren<QToolButton*>())
    if (b->isVisible() && !b->icon().isNull()) ++pictures;
  EXPECT_EQ(pictures, 2);
}

TEST_F(MenuBarTest, ReplacingABarDropsTheOldButtonsAndKeepsTheWindowSize) {
  ASSERT_TRUE(HostMenuBarSet(window_, 131, kEditorBar, std::size(kEditorBar)));
  const QSize size = TopLevel()->size();
  ASSERT_TRUE(HostMenuBarSet(window_, 125, kMainBar, std::size(kMainBar)));
  EXPECT_EQ(HostMenuBarId(window_), 125);
  EXPECT_EQ(TopLevel()->size(), size);
  // 133 was only in the old bar and 141 is only in the new one. The refused activation must queue
  // nothing, so the log ends up with 141 alone.
  EXPECT_FALSE(HostMenuBarActivateForTesting(window_, 133));
  EXPECT_EQ(Button(QStringLiteral("Ins")), nullptr);
  EXPECT_TRUE(HostMenuBarActivateForTesting(window_, 141));
  HostPumpMessages();
  EXPECT_EQ(Commands(), std::vector<uint32_t>{141});

  // An empty bar keeps its row.
  ASSERT_TRUE(HostMenuBarSet(window_, 157, nullptr, 0));
  EXPECT_EQ(HostMenuBarId(window_), 157);
  EXPECT_EQ(TopLevel()->size(), size);
}

TEST_F(MenuBarTest, ButtonsAreEnabledAndCheckedByCommand) {
  ASSERT_TRUE(HostMenuBarSet(window_, 131, kEditorBar, std::size(kEditorBar)));
  EXPECT_TRUE(HostMenuBarIsEnabled(window_, 133));
  ASSERT_TRUE(HostMenuBarEnable(window_, 133, false));
  EXPECT_FALSE(HostMenuBarIsEnabled(window_, 133));
  // A disabled button refuses both ways in: the activation here and the mouse click below.
  EXPECT_FALSE(HostMenuBarActivateForTesting(window_, 133));
  QToolButton* ins = Button(QStringLiteral("Ins"));
  ASSERT_NE(ins, nullptr);
  Click(ins, ins->rect().center());
  HostPumpMessages();
  EXPECT_TRUE(Commands().empty());
  ASSERT_TRUE(HostMenuBarEnable(window_, 133, true));
  EXPECT_TRUE(HostMenuBarActivateForTesting(window_, 133));
  // Menu items too.
  ASSERT_TRUE(HostMenuBarEnable(window_, 10003, false));
  EXPECT_FALSE(HostMenuBarActivateForTesting(window_, 10003));

  // The check group: "Off" at first; pressing "On" checks it alone, and so
  // does checking by command.
  EXPECT_FALSE(HostMenuBarIsChecked(window_, 153));
  EXPECT_TRUE(HostMenuBarIsChecked(window_, 154));
  ASSERT_TRUE(HostMenuBarActivateForTesting(window_, 153));
  EXPECT_TRUE(HostMenuBarIsChecked(window_, 153));
  EXPECT_FALSE(HostMenuBarIsChecked(window_, 154));
  ASSERT_TRUE(HostMenuBarCheck(window_, 154, true));
  EXPECT_FALSE(HostMenuBarIsChecked(window_, 153));
  EXPECT_TRUE(HostMenuBarIsChecked(window_, 154));
  // Pressing the checked one keeps it checked and still sends its command.
  HostPumpMessages();
  // The commands of 133 and 153 were still queued from above and have just been delivered; without
  // them, exactly one 154 is left to expect.
  Log().clear();
  ASSERT_TRUE(HostMenuBarActivateForTesting(window_, 154));
  EXPECT_TRUE(HostMenuBarIsChecked(window_, 154));
  HostPumpMessages();
  EXPECT_EQ(Commands(), std::vector<uint32_t>{154});

  // A number that is in no button or item is reported as false instead of being passed over.
  EXPECT_FALSE(HostMenuBarEnable(window_, 999, false));
  EXPECT_FALSE(HostMenuBarCheck(window_, 999, true));
}

TEST_F(MenuBarTest, AFramedWindowBehavesAsTheWindowOnTheDesktop) {
  ASSERT_TRUE(HostMenuBarSet(window_, 125, kMainBar, std::size(kMainBar)));
  QWidget* top = TopLevel();
  ASSERT_NE(top, nullptr);
  // The desktop's close request reaches the window as a message.
  QCloseEvent close;
  QApplication::sendEvent(top, &close);
  HostPumpMessages();
  // Recorder answers the close request without destroying the window, so the window is still there
  // for the steps that follow.
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].type, kMsgClose);
  // Caption, hiding and showing act on the whole desktop window.
  ASSERT_TRUE(HostSetText(window_, u"Renamed"));
  EXPECT_EQ(top->windowTitle(), QStringLiteral("Renamed"));
  HostShowWindow(window_, false);
  EXPECT_FALSE(top->isVisible());
  HostShowWindow(window_, true);
  EXPECT_TRUE(top->isVisible());
  // TopLevel finds the window by this caption. Left as "Renamed", the window would be missed
  // whether it was destroyed or not, and the null check below would prove nothing.
  ASSERT_TRUE(HostSetText(window_, u"Bar test"));

  // Destroying the window takes its bar with it.
  ASSERT_TRUE(HostDestroyWindow(window_));
  HostPumpMessages();
  EXPECT_EQ(TopLevel(), nullptr);
  // The old handle may still be asked about: it has no bar, and its commands are refused.
  EXPECT_EQ(HostMenuBarId(window_), 0);
  EXPECT_FALSE(HostMenuBarActivateForTesting(window_, 141));
}

TEST_F(MenuBarTest, KeyboardFocusStaysWhereItWasWhenTheBarComes) {
  HostWindow child = HostCreateWindow(u"TestBarWindow", u"", kStyleChild | kStyleVisible, 0, 0, 20, 20, window_, 5,
                                      nullptr);
  ASSERT_NE(child, nullptr);
  // The child takes the focus before there is a bar, so that the check afterwards can tell whether
  // adding the bar moved it.
  HostSetFocus(child);
  HostPumpMessages();
  ASSERT_EQ(HostFocus(), child);
  ASSERT_TRUE(HostMenuBarSet(window_, 125, kMainBar, std::size(kMainBar)));
  HostPumpMessages();
  EXPECT_EQ(HostFocus(), child);
  // The desktop's active window must also be the one now holding the bar, or keys would not arrive
  // at the focused child.
  EXPECT_EQ(QApplication::activeWindow(), TopLevel());
}

TEST_F(MenuBarTest, OnlyLiveTopLevelWindowsTakeABar) {
  HostWindow child = HostCreateWindow(u"TestBarWindow", u"", kStyleChild | kStyleVisible, 0, 0, 20, 20, window_, 5,
                                      nullptr);
  ASSERT_NE(child, nullptr);
  // A child is refused even though its parent could take a bar, and asking for its id then gives
  // 0.
  EXPECT_FALSE(HostMenuBarSet(child, 125, kMainBar, std::size(kMainBar)));
  EXPECT_EQ(HostMenuBarId(child), 0);
  HostWindow gone = HostCreateWindow(u"TestBarWindow", u"Gone", 0, 0, 0, 20, 20, nullptr, 0, nullptr);
  // The handle is kept past the window's end on purpose; using it must fail with an error that can
  // be read back.
  ASSERT_TRUE(HostDestroyWindow(gone));
  EXPECT_FALSE(HostMenuBarSet(gone, 125, kMainBar, std::size(kMainBar)));
  EXPECT_EQ(HostLastError(), kHostErrorInvalidWindow);
}

}  // namespace

// The bar's and its menus' text grow with the zoom from 2 on, the bar's
// height with them, so the calculator's commands read as large as its keys;
// zoom 1 keeps the desktop's size.
TEST_F(MenuBarTest, TheBarsTextAndItsMenusGrowWithTheZoom) {
  ASSERT_TRUE(HostMenuBarSet(window_, 125, kMainBar, std::size(kMainBar)));
  const auto textHeight = [](QWidget* w) { return QFontMetrics(w->font()).height(); };
  // Text heights in screen pixels, one entry for each zoom: index 0 is zoom 1, index 1 is zoom 2
  // and index 2 is zoom 4.
  std::vector<int> bars, menus;
  for (int32_t zoom : {1, 2, 4}) {
    HostSetZoom(zoom);
    HostPumpMessages();
    QToolButton* tools = Button(QStringLiteral("Tools"));
    ASSERT_NE(tools, nullptr) << zoom;
    QMenu* menu = tools->defaultAction() ? tools->defaultAction()->menu() : nullptr;
    ASSERT_NE(menu, nullptr);
    bars.push_back(textHeight(tools));
    menus.push_back(textHeight(menu));
    HostRect client{};
    ASSERT_TRUE(HostClientRect(window_, &client));
    // The client height is in device pixels, so it is multiplied by the zoom before it is taken
    // off: 320 rows at zoom 4 are 1280 pixels. What remains is the bar, which must be at least as
    // tall as the button wants to be.
    EXPECT_GE(TopLevel()->height() - client.bottom * zoom, tools->sizeHint().height()) << "the bar holds its text";
  }
  EXPECT_EQ(bars[0], bars[1]) << "zoom 1 keeps the desktop's size";
  // Zoom 4 is twice zoom 2, so the text should double, with two pixels of slack: a height of 15 at
  // zoom 2 asks for at least 28 here.
  EXPECT_GE(bars[2], 2 * bars[1] - 2);
  EXPECT_EQ(menus[0], menus[1]);
  EXPECT_GE(menus[2], 2 * menus[1] - 2);
}

// A window's tips come from its own query at the pointer's position, so a
// keypad tells each key apart.
TEST_F(MenuBarTest, AWindowAnswersItsTipsByPosition) {
  EXPECT_EQ(HostToolTipForTesting(window_, 5, 5), u"");
  // Answers as a row of ten-pixel keys would. At (25, 5), 25 / 10 is 2, so the area runs from 20
  // to 30 and the text is "part 2"; from y = 10 down there is no tip. One digit is enough for x
  // below 100.
  ASSERT_TRUE(HostSetToolTipQuery(window_, [](HostWindow, int32_t x, int32_t y, HostRect* area) -> std::u16string {
    *area = {x / 10 * 10, 0, x / 10 * 10 + 10, 10};
    return y < 10 ? u"part " + std::u16string(1, static_cast<char16_t>(u'0' + x / 10)) : u"";
  }));
  EXPECT_EQ(HostToolTipForTesting(window_, 5, 5), u"part 0");
  EXPECT_EQ(HostToolTipForTesting(window_, 25, 5), u"part 2");
  EXPECT_EQ(HostToolTipForTesting(window_, 25, 15), u"");
  // A null query takes the old one away, and the window is back to having no tips.
  ASSERT_TRUE(HostSetToolTipQuery(window_, nullptr));
  EXPECT_EQ(HostToolTipForTesting(window_, 5, 5), u"");
}
