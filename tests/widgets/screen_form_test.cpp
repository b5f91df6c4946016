// The plumbing the full-screen forms share: making one shows the done button,
// its going hides it after the form's own tear-down, its bar comes with the
// done button, and only the form being followed hears its height change, by
// how much it changed.
#include "ui/widgets/screen_form.h"

#include "host/controls.h"
#include "tests/widgets/widget_test_support.h"

namespace {

struct Hooks {
  void (*setMenuBar)(uint16_t) = nullptr;
  void (*setDoneButton)(bool) = nullptr;
};
Hooks g_hooks;

uint32_t FormHandle(Widget* w, const WidgetEvent& event, uintptr_t* result) {
  return kPaneOps.handleEvent(w, event, result);
}
void FormTearDown(Widget* w) { ProbeLog().push_back(std::to_string(w->id) + " tear down"); }
void FormHeightChanged(Pane* form, int32_t change) {
  ProbeLog().push_back(std::to_string(form->id) + " height " + std::to_string(change));
}

ScreenForm g_form{ScreenFormParts{.tag = FourCC("EDIT"),
                                  .handleEvent = FormHandle,
                                  .tearDown = FormTearDown,
                                  .heightChanged = FormHeightChanged,
                                  .setMenuBar = &g_hooks.setMenuBar,
                                  .setDoneButton = &g_hooks.setDoneButton,
                                  .menuBar = 131}};

class ScreenFormTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    g_hooks.setMenuBar = [](uint16_t bar) { ProbeLog().push_back("bar " + std::to_string(bar)); };
    g_hooks.setDoneButton = [](bool shown) { ProbeLog().push_back(shown ? "done shown" : "done hidden"); };
    screen_ = Root(NewNativeProbe(nullptr, 1, {0, 0, 960, 1084}));
  }
  void TearDown() override {
    g_hooks = Hooks{};
    WidgetTest::TearDown();
  }
  Pane* Make(uint16_t id) {
    Status status = ERR_NONE;
    const Rect bounds{0, 0, 960, 960};
    Pane* form = g_form.MakePane(screen_, id, &bounds, kStyleVisible, 0, u"Form", &status);
    EXPECT_EQ(status, ERR_NONE);
    return form;
  }
  static void SetHeight(Pane* form, int32_t height) { form->ops->setFrame(form, 0, 0, 960, height); }
  NativeWidget* screen_ = nullptr;
};

TEST_F(ScreenFormTest, TheDoneButtonShowsWithTheFormAndGoesAfterItsTearDown) {
  Pane* form = Make(5301);
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"done shown"}));
  ProbeLog().clear();
  g_form.ShowBar();
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"bar 131", "done shown"}));
  ProbeLog().clear();
  removeChild(screen_, form);
  form->ops->destroy(form, 1);
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"5301 tear down", "done hidden"}));

  // Hooks the shell has not set yet are skipped.
  g_hooks = Hooks{};
  Make(5302);
  g_form.ShowBar();
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"5301 tear down", "done hidden"}));
}

TEST_F(ScreenFormTest, OnlyTheFollowedFormHearsItsHeightChangeAndByHowMuch) {
  Pane* first = Make(5301);
  ProbeLog().clear();
  SetHeight(first, 1000);  // not followed yet: its layout is not built
  EXPECT_TRUE(ProbeLog().empty());

  g_form.TrackHeight(first);
  SetHeight(first, 1100);
  SetHeight(first, 1100);  // no change, nothing to take up
  first->ops->setBounds(first, Rect{0, 0, 960, 1060});
  SetHeight(first, 0);  // no height to lay out: the next one starts afresh
  SetHeight(first, 900);
  SetHeight(first, 960);
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"5301 height 100", "5301 height -40", "5301 height 60"}));
  Rect b;
  first->ops->getBounds(first, &b);
  EXPECT_EQ(RectHeight(b), 960);  // the base's setFrame still ran

  // A second form of the kind is not followed until it says so; the first
  // is forgotten once it goes.
  Pane* second = Make(5302);
  ProbeLog().clear();
  SetHeight(second, 1200);
  removeChild(screen_, first);
  first->ops->destroy(first, 1);
  ProbeLog().clear();
  g_form.TrackHeight(second);
  SetHeight(second, 1000);
  EXPECT_EQ(ProbeLog(), (std::vector<std::string>{"5302 height -200"}));
}

TEST_F(ScreenFormTest, ListsGrowAndWhatLiesUnderThemMovesByTheChange) {
  Pane* form = Make(5301);
  Widget* list = NewProbe(form, 10, {0, 100, 400, 700});
  Widget* other = NewProbe(form, 11, {400, 100, 960, 700});
  Widget* below = NewProbe(form, 12, {0, 720, 400, 800});
  ScreenFormGrow(form, FourCC("Prob"), {10, 99}, 120);  // 99 is not there
  ScreenFormMoveDown(form, FourCC("Prob"), {12}, 120);
  Rect b;
  list->ops->getBounds(list, &b);
  EXPECT_EQ(b, (Rect{0, 100, 400, 820}));
  other->ops->getBounds(other, &b);
  EXPECT_EQ(b, (Rect{400, 100, 960, 700}));
  below->ops->getBounds(below, &b);
  EXPECT_EQ(b, (Rect{0, 840, 400, 920}));
  ScreenFormGrow(form, FourCC("Prob"), {10}, -2000);  // never below nothing
  list->ops->getBounds(list, &b);
  EXPECT_EQ(b, (Rect{0, 100, 400, 100}));
}

TEST_F(ScreenFormTest, ControlsInTheRangeMoveByTheChangeInDevicePixels) {
  Pane* form = Make(5301);
  const HostWindow inside = HostCreateWindow(u"STATIC", u"In", kStyleChild | kStyleVisible, 10, 180, 50, 18,
                                             form->window, 5312, nullptr);
  const HostWindow outside = HostCreateWindow(u"STATIC", u"Out", kStyleChild | kStyleVisible, 10, 200, 50, 18,
                                              form->window, 5400, nullptr);
  ASSERT_TRUE(inside && outside);
  ScreenFormMoveControls(form, 5310, 5330, DeviceToLogical(12));
  HostRect r;
  ASSERT_TRUE(HostWindowRect(inside, &r));
  HostPoint at{r.left, r.top};
  HostScreenToClient(form->window, &at);
  EXPECT_EQ(at.x, 10);
  EXPECT_EQ(at.y, 192);
  EXPECT_EQ(r.bottom - r.top, 18);
  ASSERT_TRUE(HostWindowRect(outside, &r));
  at = {r.left, r.top};
  HostScreenToClient(form->window, &at);
  EXPECT_EQ(at.y, 200);
}

}  // namespace
