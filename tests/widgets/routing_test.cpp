// Events from real host windows: the window handlers, command
// reclassification, the pane dispatcher with its focus child, painting, and
// the pen tracker.
#include "host/controls.h"
#include "tests/widgets/widget_test_support.h"
#include "ui/widgets/window_handlers.h"

namespace {

using RoutingTest = WidgetTest;

TEST_F(RoutingTest, CommandsAreReclassifiedByTheControlsClassAndNotice) {
  HostWindow parent = Keep(HostCreateWindow(u"STATIC", u"", 0, 0, 0, 10, 10, nullptr, 0, nullptr));
  // Returned as an integer because a command event carries its control's window in the last field.
  auto control = [&](const char16_t* cls) {
    return reinterpret_cast<uintptr_t>(
        HostCreateWindow(cls, u"", kStyleChild, 0, 0, 5, 5, parent, 1, nullptr));
  };
  const uintptr_t button = control(u"BUTTON"), edit = control(u"Edit"), combo = control(u"COMBOBOX");
  struct Case {
    uint16_t notice;
    uintptr_t window;
    uint16_t type;
  };
  // The same notice means different things by sender: 1 is a menu command from a button or from no
  // window, but a changed selection from a combo box. Notices without a meaning for the class stay
  // plain commands.
  const Case cases[] = {
      {0, button, kEvButtonClicked},      {1, button, kEvMenuCommand},  {5, button, kEvCommand},
      {0x300, edit, kEvEditChanged},      {0x100, edit, kEvEditFocusGained}, {0x200, edit, kEvEditFocusLost},
      {0x400, edit, kEvCommand},          {1, combo, kEvComboChanged},  {3, combo, kEvComboFocusGained},
      {4, combo, kEvComboFocusLost},      {0, 0, kEvMenuCommand},       {1, 0, kEvMenuCommand},
      {2, 0, kEvCommand},
  };
  for (const Case& c : cases) {
    // The control id sits in the low 16 bits and the notice in the high 16, so notice 0x300 from
    // id 1041 (0x411) gives 0x03000411.
    WidgetEvent e{parent, kEvCommand, 1041u | static_cast<uint32_t>(c.notice) << 16, c.window};
    EXPECT_EQ(reclassifyEvent(e), c.type) << c.notice << " " << c.window;
  }
  // Events other than commands come back with their type unchanged.
  WidgetEvent other{parent, kEvChar, 0, 0};
  EXPECT_EQ(reclassifyEvent(other), kEvChar);
}

// The key lies inside the panel, and the handler is the panel's sibling, so a walk up from the key
// does not pass the handler.
TEST_F(RoutingTest, PaneEventsGoToTheFocusChildThenUpToThePane) {
  Pane* pane = Root(NewPane(nullptr, 1, {0, 0, 960, 960}));
  Widget* panel = NewProbe(pane, 2, {0, 0, 480, 480});
  Widget* key = NewProbe(panel, 3, {0, 0, 40, 40});
  Widget* handler = NewProbe(pane, 950, {480, 480, 960, 960});
  uintptr_t result = 0;

  // Without a focus child nothing is called: the walk starts and ends at the pane.
  WidgetEvent typed{pane->window, kEvChar, 'x', 0};
  EXPECT_EQ(paneDispatch(pane, typed, &result), 0u);
  EXPECT_TRUE(ProbeLog().empty());

  pane->focus = key;
  EXPECT_EQ(paneDispatch(pane, typed, &result), 0u);
  // Neither probe answers, so the event climbs from the key to its parent and the dispatch returns
  // 0. The pane ends the walk.
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"3 event 258", "2 event 258"}));

  // A pen down on another widget makes it the focus child and it answers;
  // the walk would have started from the old focus child.
  ProbeLog().clear();
  // 130 * 4 = 520, which is past the panel's edge at 480 and inside the handler.
  WidgetEvent tap{pane->window, kEvPenDown, 0, HostPackPoint(130, 130)};  // logical 520, 520
  EXPECT_EQ(paneDispatch(pane, tap, &result), 1u);
  // The result is the answering widget's id. The log below has one entry, so the old focus child
  // was not asked.
  EXPECT_EQ(result, 950u);
  EXPECT_EQ(pane->focus, handler);
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"950 event 513"}));

  // Losing the focus forgets the focus child.
  WidgetEvent lost{pane->window, kEvFocusLost, 0, 0};
  EXPECT_EQ(paneDispatch(pane, lost, &result), 1u);
  EXPECT_EQ(pane->focus, nullptr);

  // Commands are reclassified before they are offered.
  ProbeLog().clear();
  // The lost focus cleared this, and without a focus child no probe would be offered the command.
  pane->focus = key;
  WidgetEvent menu{pane->window, kEvCommand, 2000u | 1u << 16, 0};
  paneDispatch(pane, menu, &result);
  // Notice 1 without a control window is a menu command, so the key sees that type and not
  // kEvCommand.
  EXPECT_EQ(ProbeLog().front(), "3 event 1028");
}

TEST_F(RoutingTest, AFormLoadedEventAttachesItsRootToThePaneWindow) {
  Pane* pane = Root(NewPane(nullptr, 1, {0, 0, 400, 400}));
  // Cleared first, so that the pointer found afterwards can only have come from the message.
  HostSetUserData(pane->window, nullptr);
  // Sent rather than posted, so the handler has run when the call returns. This is the message
  // buildForm posts for a finished form.
  HostSendMessage(pane->window, kEvFormLoaded, 1, reinterpret_cast<uintptr_t>(pane));
  EXPECT_EQ(HostUserData(pane->window), pane);
}

TEST_F(RoutingTest, TheActiveStateFollowsTheActivateEvent) {
  Pane* pane = Root(NewPane(nullptr, 1, {0, 0, 400, 400}));
  uintptr_t result = 0;
  paneDispatch(pane, WidgetEvent{pane->window, kEvActivate, 0, 0}, &result);
  EXPECT_FALSE(pane->flags & kWidgetActive);
  // The high half is set as well, and the pane still counts as active.
  paneDispatch(pane, WidgetEvent{pane->window, kEvActivate, 0x10001, 0}, &result);
  EXPECT_TRUE(pane->flags & kWidgetActive);
}

TEST_F(RoutingTest, PaintRequestsReachVisibleWindowlessChildrenInLogicalUnits) {
  NativeWidget* form = Root(NewNativeProbe(nullptr, 1, {0, 0, 400, 400}));
  NewProbe(form, 2, {0, 0, 200, 200});
  Widget* hidden = NewProbe(form, 3, {0, 0, 200, 200});
  NewProbe(form, 4, {300, 300, 400, 400});
  // The 1 hides at once. A deferred hide would leave the visible bit set and the probe would still
  // be painted.
  hidden->ops->hide(hidden, 1);
  // Lets the paint requests left from creation run, so the log then holds just those caused by
  // redraw.
  HostPumpMessages();
  ProbeLog().clear();
  // Multiples of 4 survive the trip to pixels and back: 40, 40, 80, 120 becomes 10, 10, 20, 30.
  // Widget 4 starts at 300, outside the area.
  Rect area{40, 40, 80, 120};
  redraw(form, &area);
  HostPumpMessages();
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"2 paint 40,40,80,120"}));
}

TEST_F(RoutingTest, ACloseRequestDestroysTheWindowAndTheWidgetTree) {
  NativeWidget* form = NewNativeProbe(nullptr, 1, {0, 0, 400, 400});
  NewProbe(form, 2, {});
  NativeWidget* inner = NewNativeProbe(form, 3, {0, 0, 100, 100});
  // The handles are copied now because the records holding them are gone after the close.
  HostWindow window = form->window, innerWindow = inner->window;
  HostPumpMessages();
  ProbeLog().clear();
  form->ops->close(form);
  HostPumpMessages();
  EXPECT_FALSE(HostIsWindow(window));
  EXPECT_FALSE(HostIsWindow(innerWindow));
  // Each widget destroyed once, the parent's subtree before the child window's turn.
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"1 event 16", "1 event 2", "1 destroy", "2 destroy", "3 destroy"}));
}

TEST_F(RoutingTest, DestroyingANativeWidgetDetachesEveryWindowOfItsSubtree) {
  NativeWidget* form = NewNativeProbe(nullptr, 1, {0, 0, 400, 400});
  NativeWidget* inner = NewNativeProbe(form, 2, {0, 0, 100, 100});
  HostWindow window = form->window, innerWindow = inner->window;
  // Destroys the records but not the windows. A window still pointing at its record would hand its
  // next message to freed memory.
  form->ops->destroy(form, 1);
  EXPECT_EQ(HostUserData(window), nullptr);
  EXPECT_EQ(HostUserData(innerWindow), nullptr);
  // The windows outlive the records; destroying them reaches no widget.
  ProbeLog().clear();
  HostDestroyWindow(window);
  EXPECT_TRUE(ProbeLog().empty());
}

struct PenCall {
  uint16_t type;
  bool inside;
};
// The tracker's callback has no context argument, so calls collect in a static list that must be
// cleared before each stroke.
std::vector<PenCall>& PenCalls() {
  static std::vector<PenCall> calls;
  return calls;
}
void RecordPen(const WidgetEvent& e, Widget*, const Rect&, bool inside) { PenCalls().push_back({e.type, inside}); }

TEST_F(RoutingTest, ThePenTrackerReportsCrossingsAndALiftInsideOnly) {
  NativeWidget* form = Root(NewNativeProbe(nullptr, 1, {0, 0, 400, 400}));
  Widget* key = NewProbe(form, 2, {40, 40, 80, 80});
  const Rect r{40, 40, 80, 80};
  // Takes logical units and packs window pixels, so 48 is sent as 12.
  auto pen = [&](uint16_t type, int32_t x, int32_t y) {
    trackPen(WidgetEvent{form->window, type, 0, HostPackPoint(x / 4, y / 4)}, r, key, RecordPen);
  };
  // In, moves inside (nothing), out, out again (nothing), back in, lift inside.
  PenCalls().clear();
  pen(kEvPenDown, 48, 48);
  // The capture keeps moves outside the window coming to it until the lift.
  EXPECT_EQ(HostCapture(), form->window);
  pen(kEvPenMove, 52, 52);
  pen(kEvPenMove, 100, 52);
  pen(kEvPenMove, 120, 52);
  pen(kEvPenMove, 60, 60);
  pen(kEvPenUp, 60, 60);
  EXPECT_EQ(HostCapture(), nullptr);
  std::vector<std::pair<uint16_t, bool>> got;
  for (const PenCall& c : PenCalls()) got.emplace_back(c.type, c.inside);
  // Six events give four calls: a move is reported when it crosses the edge, so those to 52 and
  // 120 add nothing.
  EXPECT_EQ(got, (std::vector<std::pair<uint16_t, bool>>{
                     {kEvPenDown, true}, {kEvPenMove, false}, {kEvPenMove, true}, {kEvPenUp, true}}));

  // A stroke that ends outside after leaving gets no final call, and moves
  // without a stroke are ignored.
  PenCalls().clear();
  pen(kEvPenMove, 48, 48);
  pen(kEvPenDown, 48, 48);
  pen(kEvPenMove, 200, 200);
  pen(kEvPenUp, 200, 200);
  // This lift is inside the rectangle, but the stroke already ended at 200, so it is ignored.
  pen(kEvPenUp, 48, 48);
  got.clear();
  for (const PenCall& c : PenCalls()) got.emplace_back(c.type, c.inside);
  EXPECT_EQ(got, (std::vector<std::pair<uint16_t, bool>>{{kEvPenDown, true}, {kEvPenMove, false}}));
  EXPECT_FALSE(penTracking());
}

TEST_F(RoutingTest, PenMessagesFromTheHostReachThePaneScaledByTheScreenFactor) {
  Pane* pane = Root(NewPane(nullptr, 1, {0, 0, 960, 960}));
  NewProbe(pane, 960, {400, 400, 480, 480});
  HostPumpMessages();
  ProbeLog().clear();
  // 105 * 4 = 420 and 110 * 4 = 440, inside the probe. Being posted, the message goes through the
  // window's handler when pumped, instead of straight to paneDispatch.
  HostPostMessage(pane->window, kMsgPenDown, 0, HostPackPoint(105, 110));
  HostPumpMessages();
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"960 event 513"}));
}

}  // namespace
