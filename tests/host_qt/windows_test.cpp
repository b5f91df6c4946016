// Windows, messages, loops and timers of the Qt host, driven through the
// host interfaces (Qt only to stand in for the desktop).
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPaintEvent>
#include <QRegion>
#include <QWindow>
#include <QWidget>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "host/draw_surface.h"
#include "host/menu_bar.h"
#include "host/message_loop.h"
#include "host/qt/host_internal.h"
#include "host/window.h"
#include "tests/support/gui_test.h"

namespace {

struct Seen {
  HostWindow window;
  uint32_t type, word;
  uintptr_t lparam;
  void* createParam = nullptr;  // read while the creation record exists
};
// A window procedure is a plain function with no context argument, so it shares the log with the
// tests through this function-local static.
std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

uintptr_t Recorder(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
  // The creation record lives on the creating call's stack: its parameter is
  // taken now, not read after the call has returned.
  void* createParam = type == kMsgCreate ? reinterpret_cast<HostCreateRecord*>(lparam)->param : nullptr;
  Log().push_back({w, type, word, lparam, createParam});
  if (type == kMsgPaint) return HostDefaultProc(w, type, word, lparam);
  if (type == kMsgClose) return HostDefaultProc(w, type, word, lparam);
  return 0;
}

// Returns the types logged for one window in order of arrival, as a copy that later messages do
// not change.
std::vector<uint32_t> TypesFor(HostWindow w) {
  std::vector<uint32_t> types;
  // Activation and focus come and go with the desktop; they are left out.
  for (const Seen& s : Log())
    if (s.window == w && s.type != kMsgActivate && s.type != kMsgSetFocus && s.type != kMsgKillFocus)
      types.push_back(s.type);
  return types;
}

class WindowsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // The class registration outlives a single test, and registering the same name again gives
    // kHostErrorClassExists, so this happens only once per process. The flag is set after the
    // assertion, so a failed registration is tried again by the next test.
    static bool registered = false;
    if (!registered) {
      ASSERT_EQ(HostRegisterClass(u"TestRecorder", Recorder, 8, true), kHostErrorNone);
      registered = true;
    }
    Log().clear();
  }
  // The position 10, 20 and the title matter to the tests: child screen coordinates are worked out
  // from the first, and windows are looked up by the second.
  HostWindow Top(int32_t w = 100, int32_t h = 80) {
    return Keep(HostCreateWindow(u"TestRecorder", u"Top", kStyleVisible, 10, 20, w, h, nullptr, 0, nullptr));
  }
  // Position is relative to the parent and the size is fixed at 30 x 20. The address of marker_
  // travels as the creation parameter.
  HostWindow Child(HostWindow parent, uint16_t id, int32_t x, int32_t y) {
    return HostCreateWindow(u"TestRecorder", u"", kStyleChild | kStyleVisible, x, y, 30, 20, parent, id, &marker_);
  }
  // Only its address is used, as a pointer the tests can recognise; the value plays no part.
  int marker_ = 0;
};

TEST_F(WindowsTest, ClassesAreRegisteredOnceByNameIgnoringCase) {
  // Differs only in case from the name SetUp registered.
  EXPECT_EQ(HostRegisterClass(u"testrecorder", Recorder, 0, true), kHostErrorClassExists);
  EXPECT_EQ(HostCreateWindow(u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(HostLastError(), kHostErrorNoClass);
  HostWindow w = Top();
  // Room for seven characters and the terminator, so the twelve letters of TestRecorder do not
  // fit.
  char16_t name[8];
  EXPECT_EQ(HostClassName(w, name, 8), 7u);  // cut to the buffer
  EXPECT_EQ(std::u16string(name), u"TestRec");
  EXPECT_EQ(HostFindWindow(u"TESTRECORDER", u"Top"), w);
}

TEST_F(WindowsTest, ChildrenCarryIdsUserDataExtraBytesAndTheirCreationParameter) {
  HostWindow top = Top();
  HostWindow child = Child(top, 42, 5, 6);
  ASSERT_NE(child, nullptr);
  ASSERT_FALSE(Log().empty());
  const Seen& created = Log().back();
  EXPECT_EQ(created.type, kMsgCreate);
  EXPECT_EQ(created.createParam, &marker_);

  EXPECT_EQ(HostParent(child), top);
  EXPECT_EQ(HostControlId(child), 42);
  EXPECT_EQ(HostChildById(top, 42), child);
  EXPECT_EQ(HostUserData(child), nullptr);
  HostSetUserData(child, &marker_);
  EXPECT_EQ(HostUserData(child), &marker_);
  HostSetExtra(child, 4, 0xCAFEF00D);
  EXPECT_EQ(HostGetExtra(child, 4), 0xCAFEF00Du);
  EXPECT_EQ(HostGetExtra(child, 6), 0u);  // past the class's 8 bytes

  HostRect r;
  ASSERT_TRUE(HostWindowRect(child, &r));
  EXPECT_EQ(r.left, 15);  // screen position: the parent's 10 + 5
  EXPECT_EQ(r.top, 26);
  ASSERT_TRUE(HostClientRect(child, &r));
  EXPECT_EQ(r.right, 30);
  EXPECT_EQ(r.bottom, 20);
  HostPoint p{20, 30};
  HostScreenToClient(child, &p);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 4);
  HostMoveWindow(child, 1, 2, 3, 4, false);
  ASSERT_TRUE(HostWindowRect(child, &r));
  EXPECT_EQ(r.left, 11);
  EXPECT_EQ(r.right - r.left, 3);
}

TEST_F(WindowsTest, DestroyingTellsTheWindowBeforeItsChildrenAndInvalidatesEveryHandle) {
  HostWindow top = Top();
  HostWindow a = Child(top, 1, 0, 0);
  // The parent is a, not top, which makes this a three-level chain and shows that destruction runs
  // down through grandchildren.
  HostWindow b = Child(a, 2, 0, 0);
  Log().clear();
  EXPECT_TRUE(HostDestroyWindow(top));
  std::vector<HostWindow> order;
  for (const Seen& s : Log())
    if (s.type == kMsgDestroy) order.push_back(s.window);
  EXPECT_EQ(order, (std::vector<HostWindow>{top, a, b}));
  for (HostWindow w : {top, a, b}) EXPECT_FALSE(HostIsWindow(w));
  // Dead handles are harmless to use here: posting reports failure and sending returns 0.
  EXPECT_FALSE(HostPostMessage(a, kMsgUser, 0, 0));
  EXPECT_EQ(HostSendMessage(b, kMsgUser, 0, 0), 0u);
  HostPumpMessages();  // buried widgets go; nothing reaches the dead windows
}

TEST_F(WindowsTest, PostedMessagesComeInOrderAndPaintOnlyWhenNothingElseWaits) {
  HostWindow w = Top();
  HostPumpMessages();  // the first paint of the new window
  Log().clear();
  HostRect dirty{2, 3, 7, 9};
  // Invalidated before the two posts, yet the paint is expected last: it is not queued in order
  // but delivered once the posted messages are done.
  HostInvalidate(w, &dirty, false);
  HostPostMessage(w, kMsgUser + 1, 1, 0);
  HostPostMessage(w, kMsgUser + 2, 2, 0);
  HostPumpMessages();
  EXPECT_EQ(TypesFor(w), (std::vector<uint32_t>{kMsgUser + 1, kMsgUser + 2, kMsgPaint}));
  HostRect left;
  EXPECT_FALSE(HostUpdateRect(w, &left));  // painted: nothing waits any more
}

// The areas Qt asks a widget to paint, in widget pixels.
class PaintAreas : public QObject {
 public:
  // Collects the union over all paints since it was last reset, so it does not matter whether Qt
  // paints in one go or several.
  QRegion seen;

 protected:
  // Returning false lets the event go on to the widget, so watching does not stop the painting.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) seen += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

// The desktop is shown again only what was drawn: a pressed key (drawn
// outside a paint) or a changed display line repaints that much, not the
// whole window.
TEST_F(WindowsTest, OnlyWhatWasDrawnIsShownAgain) {
  HostWindow w = Top(100, 80);
  HostPumpMessages();
  PaintAreas areas;
  // Installed after the first pump, so the whole-window paint of a new window is not counted.
  hostqt::Find(w)->widget->installEventFilter(&areas);

  HostSurface* s = HostWindowSurface(w);
  HostBrush* red = HostCreateSolidBrush(0xFF0000);
  HostFillRect(s, HostRect{10, 10, 20, 15}, red);
  HostSetPixel(s, 50, 60, 0xFF0000);
  HostReleaseWindowSurface(w);
  HostDestroyBrush(red);
  HostPumpMessages();
  // The fill covers widget pixels 20,20 to 40,30 and the single pixel covers 100,120 to 102,122.
  // The box around both starts at 20,20 and is 102 - 20 = 82 wide and 122 - 20 = 102 high.
  EXPECT_EQ(areas.seen.boundingRect(), QRect(20, 20, 82, 102));  // zoom 2: 10,10 up to 50,60
  EXPECT_TRUE(areas.seen.contains(QRect(20, 20, 20, 10)));

  areas.seen = QRegion();
  HostRect dirty{30, 40, 35, 50};
  HostInvalidate(w, &dirty, true);
  HostPumpMessages();
  // At zoom 2 the rectangle 30,40 to 35,50 becomes 60,80 to 70,100, which is 10 wide and 20 high.
  EXPECT_EQ(areas.seen.boundingRect(), QRect(60, 80, 10, 20));
  hostqt::Find(w)->widget->removeEventFilter(&areas);
}

TEST_F(WindowsTest, HiddenWindowsKeepTheirUpdateAreaUntilShown) {
  // Style 0 leaves out kStyleVisible, so the window starts hidden.
  HostWindow w = Keep(HostCreateWindow(u"TestRecorder", u"", 0, 0, 0, 50, 50, nullptr, 0, nullptr));
  HostPumpMessages();
  EXPECT_TRUE(TypesFor(w) == std::vector<uint32_t>{kMsgCreate});
  HostRect pending;
  // The pump delivered no paint, but the area is still recorded as waiting.
  EXPECT_TRUE(HostUpdateRect(w, &pending));
  HostShowWindow(w, true);
  HostPumpMessages();
  // Only the last message is compared, so whatever showing the window sends before the paint does
  // not matter.
  EXPECT_EQ(TypesFor(w).back(), kMsgPaint);
}


TEST_F(WindowsTest, UpdateWindowPaintsAtOnceAndSendBypassesTheQueue) {
  HostWindow w = Top();
  HostPumpMessages();
  Log().clear();
  HostPostMessage(w, kMsgUser, 0, 0);
  HostInvalidate(w, nullptr, false);
  HostUpdateWindow(w);
  HostSendMessage(w, kMsgUser + 5, 0, 0);
  // The posted kMsgUser is absent although it came first: both the forced paint and the sent
  // message reach the procedure inside the call, while the posted one waits for the pump below.
  EXPECT_EQ(TypesFor(w), (std::vector<uint32_t>{kMsgPaint, kMsgUser + 5}));
  HostPumpMessages();
  EXPECT_EQ(TypesFor(w).back(), kMsgUser);
}

int g_repaints = 0;
// The new area is added after the default handling of the current paint, so it is still waiting
// when the handler returns.
uintptr_t Repainter(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
  if (type != kMsgPaint) return 0;
  ++g_repaints;
  HostDefaultProc(w, type, word, lparam);
  HostRect corner{1, 1, 5, 5};
  HostInvalidate(w, &corner, false);  // wants painting again at once
  return 0;
}

// A screen about to appear is painted at once, children included, ahead of
// what is queued; hidden windows wait for their showing, and a handler that
// invalidates itself while painting is painted once, not forever.
TEST_F(WindowsTest, UpdateWindowsPaintsEveryShownWindowOnceAheadOfTheQueue) {
  static bool registered = false;
  if (!registered) {
    ASSERT_EQ(HostRegisterClass(u"TestRepainter", Repainter, 0, true), kHostErrorNone);
    registered = true;
  }
  HostWindow top = Top();
  HostWindow child = Child(top, 7, 5, 5);
  HostWindow hidden = Keep(HostCreateWindow(u"TestRecorder", u"", 0, 0, 0, 50, 50, nullptr, 0, nullptr));
  HostWindow again = Keep(HostCreateWindow(u"TestRepainter", u"", kStyleVisible, 0, 0, 40, 40, nullptr, 0, nullptr));
  // No pump has run yet, so the first paints of the visible windows are still waiting along with
  // this message.
  HostPostMessage(top, kMsgUser, 0, 0);
  g_repaints = 0;
  HostUpdateWindows();
  // The log still starts with the creation message, and kMsgUser is missing because updating does
  // not touch the queue.
  EXPECT_EQ(TypesFor(top), (std::vector<uint32_t>{kMsgCreate, kMsgPaint}));
  EXPECT_EQ(TypesFor(child), (std::vector<uint32_t>{kMsgCreate, kMsgPaint}));
  EXPECT_EQ(TypesFor(hidden), (std::vector<uint32_t>{kMsgCreate}));
  EXPECT_EQ(g_repaints, 1);
  HostRect pending;
  EXPECT_FALSE(HostUpdateRect(top, &pending));
  EXPECT_TRUE(HostUpdateRect(hidden, &pending));
  EXPECT_TRUE(HostUpdateRect(again, &pending));  // its own request stays for the loop
  // Each paint of this window asks for another, so it is destroyed before the pump, which would
  // otherwise keep finding a paint to deliver.
  HostDestroyWindow(again);
  HostPumpMessages();
  EXPECT_EQ(TypesFor(top).back(), kMsgUser);
}

// Counts from the last time the log was cleared, so a test clears the log to start from zero.
int PaintsOf(HostWindow w) {
  const std::vector<uint32_t> types = TypesFor(w);
  return static_cast<int>(std::count(types.begin(), types.end(), kMsgPaint));
}

// What child views cover nobody sees: a window under them all is not
// painted until a child hides, moves, goes or gives up a rectangle, and then
// only there.
TEST_F(WindowsTest, AWindowCoveredByItsChildViewsIsPaintedOnlyWhereUncovered) {
  // The two children, 0 to 30 and 30 to 60, together cover the full 60 x 40 client area.
  HostWindow top = Top(60, 40);
  HostWindow left = HostCreateWindow(u"TestRecorder", u"", kStyleChild | kStyleVisible, 0, 0, 30, 40, top, 1, nullptr);
  HostWindow right = HostCreateWindow(u"TestRecorder", u"", kStyleChild | kStyleVisible, 30, 0, 30, 40, top, 2, nullptr);
  HostPumpMessages();
  EXPECT_EQ(PaintsOf(top), 0);
  EXPECT_EQ(PaintsOf(left), 1);
  EXPECT_EQ(PaintsOf(right), 1);
  HostRect pending;
  EXPECT_FALSE(HostUpdateRect(top, &pending));

  // An invalidation under the children is dropped too.
  HostInvalidate(top, nullptr, true);
  HostPumpMessages();
  EXPECT_EQ(PaintsOf(top), 0);

  // A hidden child uncovers its rectangle, and the parent paints just that.
  HostShowWindow(right, false);
  EXPECT_TRUE(HostUpdateRect(top, &pending));
  // Exactly the rectangle of the hidden right child.
  EXPECT_EQ(pending.left, 30);
  EXPECT_EQ(pending.right, 60);
  HostPumpMessages();
  // The log has not been cleared since the windows were made, so this is the first paint the
  // parent has had at all.
  EXPECT_EQ(PaintsOf(top), 1);

  // A rectangle a child gives up shows the parent through.
  HostShowWindow(right, true);
  HostPumpMessages();
  Log().clear();
  HostExcludeRect(left, HostRect{5, 5, 10, 10});
  HostPumpMessages();
  EXPECT_EQ(PaintsOf(top), 1);

  // So does a child that moves away or goes.
  Log().clear();
  // The child's right edge stays at 35 + 25 = 60, so only the strip from 30 to 35 is uncovered.
  HostMoveWindow(right, 35, 0, 25, 40, false);
  HostPumpMessages();
  EXPECT_EQ(PaintsOf(top), 1);
  Log().clear();
  HostDestroyWindow(left);
  HostPumpMessages();
  EXPECT_EQ(PaintsOf(top), 1);
}

TEST_F(WindowsTest, KeyDownsBecomeCharactersAndAcceleratorsWorkInNestedLoops) {
  HostWindow w = Top();
  HostPumpMessages();
  Log().clear();
  HostSetAccelerators(w, kAppAccelerators, std::size(kAppAccelerators));
  HostPostMessage(w, kMsgUser, 0, 0);  // the nested loop below runs while handling it

  // A nested loop of its own, as a modal form runs: fetch, then process.
  HostMessage m;
  ASSERT_TRUE(HostGetMessage(&m));
  // The message is fetched but never dispatched, which is why kMsgUser is missing from the list
  // compared at the end.
  ASSERT_EQ(m.type, kMsgUser);
  // The character to type, 'a', travels with the key down, and processing it queues the kMsgChar
  // that the next pump delivers.
  HostMessage typed{w, kMsgKeyDown, 'A', 0, 0, 'a', 0};
  HostProcessMessage(typed);
  HostPumpMessages();  // the character comes next
  // Control+Q carries its control character 0x11, but as an accelerator it must arrive only as a
  // command, with neither the key down nor the character.
  HostMessage chord{w, kMsgKeyDown, 'Q', 0, kModControl, 0x11, 0};
  HostProcessMessage(chord);
  HostPumpMessages();
  // Takes the table away again so that it does not act on keys in later tests.
  HostSetAccelerators(nullptr, nullptr, 0);

  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (const Seen& s : Log())
    if (s.type != kMsgActivate && s.type != kMsgSetFocus && s.type != kMsgKillFocus) got.emplace_back(s.type, s.word);
  // The command word holds 2000 in its low 16 bits and 1 in its high 16 bits.
  EXPECT_EQ(got, (std::vector<std::pair<uint32_t, uint32_t>>{
                     {kMsgKeyDown, 'A'}, {kMsgChar, 'a'}, {kMsgCommand, 2000u | 1u << 16}}));
}

TEST_F(WindowsTest, DesktopKeysCarryTheirModifiersToTheKeyAndTheCharacter) {
  HostWindow w = Top();
  HostPumpMessages();
  QWidget* top = nullptr;
  // The key events must go to the Qt widget itself, which is found by the title given in Top.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->windowTitle() == QStringLiteral("Top")) top = widget;
  ASSERT_NE(top, nullptr);
  // Qt reports Shift+Tab as a key of its own, Key_Backtab, which must come back as Tab with the
  // Shift modifier. Keys without text produce a key down alone.
  struct Case {
    const char* what;
    int qtKey;
    Qt::KeyboardModifiers held;
    QString text;
    uint32_t key, modifiers;
    char16_t typed;  // 0: no character follows
  } const cases[] = {
      {"keypad decimal key typing a comma", Qt::Key_Comma, Qt::KeypadModifier, QStringLiteral(","), kKeyComma,
       kModKeypad, u','},
      {"keypad 7", Qt::Key_7, Qt::KeypadModifier, QStringLiteral("7"), '7', kModKeypad, u'7'},
      {"Shift+F3", Qt::Key_F3, Qt::ShiftModifier, QString(), kKeyF1 + 2, kModShift, 0},
      {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, QString(), kKeyTab, kModShift, 0},
      {"Insert", Qt::Key_Insert, Qt::NoModifier, QString(), kKeyInsert, 0, 0},
      {"Ctrl+comma", Qt::Key_Comma, Qt::ControlModifier, QStringLiteral(","), kKeyComma, kModControl, u','},
  };
  for (const Case& c : cases) {
    Log().clear();
    QKeyEvent press(QEvent::KeyPress, c.qtKey, c.held, c.text);
    QApplication::sendEvent(top, &press);
    HostPumpMessages();
    std::vector<Seen> keys;
    for (const Seen& s : Log())
      if (s.window == w && (s.type == kMsgKeyDown || s.type == kMsgChar)) keys.push_back(s);
    // An assertion rather than an expectation, because the lines below index into the vector.
    ASSERT_EQ(keys.size(), c.typed ? 2u : 1u) << c.what;
    EXPECT_EQ(keys[0].type, kMsgKeyDown) << c.what;
    EXPECT_EQ(keys[0].word, c.key) << c.what;
    EXPECT_EQ(keys[0].lparam, c.modifiers) << c.what;
    if (!c.typed) continue;
    EXPECT_EQ(keys[1].type, kMsgChar) << c.what;
    EXPECT_EQ(keys[1].word, c.typed) << c.what;
    EXPECT_EQ(keys[1].lparam, c.modifiers) << c.what;
  }
}

TEST_F(WindowsTest, ALocaleChangeReachesTopLevelWindowsAsASettingChange) {
  HostWindow w = Top();
  HostPumpMessages();
  Log().clear();
  // Changing the default locale does not itself notify the widgets, so the event is sent by hand
  // below.
  QLocale::setDefault(QLocale(QLocale::German));
  QEvent change(QEvent::LocaleChange);
  for (QWidget* top : QApplication::topLevelWidgets()) QApplication::sendEvent(top, &change);
  HostPumpMessages();
  // The default locale belongs to the whole process, so it is set to C before later tests run.
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(TypesFor(w), std::vector<uint32_t>{kMsgSettingChange});
}

TEST_F(WindowsTest, TheQuitMessageEndsTheLoopWithItsCode) {
  Top();
  HostPostQuit(7);
  // The quit is already waiting when the loop starts; the loop returns only because of it, with
  // the posted code.
  EXPECT_EQ(HostRunMessageLoop(), 7);
}

TEST_F(WindowsTest, TimersQueueOneMessageAtATimeUntilKilled) {
  HostWindow w = Top();
  HostPumpMessages();
  Log().clear();
  ASSERT_TRUE(HostSetTimer(w, 1000, 5));
  HostMessage m;
  // Other messages may come first, so they are dispatched until the timer's turns up; its word is
  // the timer's id.
  do {
    ASSERT_TRUE(HostGetMessage(&m));
    HostDispatchMessage(m);
  } while (m.type != kMsgTimer);
  EXPECT_EQ(m.word, 1000u);
  EXPECT_TRUE(HostKillTimer(w, 1000));
  // The first call removed the timer, so there is nothing left to kill.
  EXPECT_FALSE(HostKillTimer(w, 1000));
}

TEST_F(WindowsTest, CloseRequestsDestroyTheWindowByDefault) {
  HostWindow w = Top();
  // The recorder passes the close request to the default procedure, and that is what destroys the
  // window.
  HostPostMessage(w, kMsgClose, 0, 0);
  HostPumpMessages();
  EXPECT_FALSE(HostIsWindow(w));
}

TEST_F(WindowsTest, OwnedWindowsStayAboveTheirOwnerAndAModalOneTakesAllInput) {
  HostWindow owner = Top(240, 200);
  // With a command bar, as the main window has one: the desktop window is the frame.
  const HostBarButton ok[] = {{HostBarButtonKind::kText, 5, u"Go", nullptr, 0, false, nullptr, 0}};
  ASSERT_TRUE(HostMenuBarSet(owner, 1, ok, std::size(ok)));
  HostWindow box = HostCreateWindow(u"TestRecorder", u"Box", kStylePopup, 30, 40, 100, 60, owner, 0, nullptr);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(HostSetWindowModal(box, true));
  HostShowWindow(box, true);
  QWidget* boxWidget = hostqt::Find(box)->widget;
  QWidget* ownerWindow = hostqt::OuterWidget(hostqt::Find(owner));
  ASSERT_TRUE(boxWidget->windowHandle());
  // Window managers keep a dialog transient for a window above it.
  EXPECT_EQ(boxWidget->windowType(), Qt::Dialog);
  EXPECT_EQ(boxWidget->windowHandle()->transientParent(), ownerWindow->windowHandle());
  EXPECT_EQ(QApplication::activeModalWidget(), boxWidget);
  HostDestroyWindow(box);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Only top-level windows are modal ones.
  HostWindow child = Child(owner, 3, 0, 0);
  EXPECT_FALSE(HostSetWindowModal(child, true));
}

TEST_F(WindowsTest, ARequeuedMessageComesNextAndAcceleratorsAreKnownWithoutBeingSent) {
  HostWindow w = Top();
  HostPumpMessages();
  Log().clear();
  HostPostMessage(w, kMsgUser, 1, 0);
  HostPostMessage(w, kMsgUser, 2, 0);
  HostMessage first;
  ASSERT_TRUE(HostGetMessage(&first));
  ASSERT_EQ(first.word, 1u);
  HostRequeueMessage(first);
  HostMessage m;
  ASSERT_TRUE(HostPeekMessage(&m, true));
  EXPECT_EQ(m.word, 1u);
  ASSERT_TRUE(HostPeekMessage(&m, true));
  EXPECT_EQ(m.word, 2u);

  HostSetAccelerators(w, kAppAccelerators, std::size(kAppAccelerators));
  EXPECT_TRUE(HostIsAccelerator(HostMessage{w, kMsgKeyDown, 'Q', kModControl, kModControl, 0x11, 0}));
  EXPECT_FALSE(HostIsAccelerator(HostMessage{w, kMsgKeyDown, 'Q', 0, 0, 'q', 0}));
  EXPECT_FALSE(HostIsAccelerator(HostMessage{w, kMsgKeyUp, 'Q', kModControl, kModControl, 0, 0}));
  HostSetAccelerators(nullptr, nullptr, 0);
  EXPECT_TRUE(TypesFor(w).empty()) << "nothing was sent";
}

}  // namespace
