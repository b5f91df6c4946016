// The radio push button: its state word and messages, the group rule under
// real pen and key messages, its colours, and the drawing objects the buttons
// share.
#include "host/controls.h"
#include "host/message_loop.h"
#include "tests/widgets/widget_test_support.h"
#include "ui/widgets/radio_push_button.h"

namespace {

constexpr uint32_t kGroupStart = kStyleVisible | kStyleGroup | kStyleTabStop;

class RadioPushButtonTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    RadioPushButtonInstall();
  }
  // A row of buttons 20 pixels wide under parent, the first starting a group.
  std::vector<HostWindow> Row(Widget* parent, uint16_t firstId, int count, int32_t top) {
    std::vector<HostWindow> row;
    for (int i = 0; i < count; ++i) {
      Status status = ERR_NONE;
      const Rect r = FromDeviceRect(HostRect{i * 20, top, i * 20 + 20, top + 15});
      Widget* w = createWidget(parent, FourCC("Tab "), static_cast<uint16_t>(firstId + i), &r,
                               i == 0 ? kGroupStart : kStyleVisible, 0, u"B", &status);
      EXPECT_EQ(status, ERR_NONE);
      row.push_back(static_cast<NativeWidget*>(w)->window);
    }
    return row;
  }
  static std::vector<uint32_t> States(const std::vector<HostWindow>& row) {
    std::vector<uint32_t> states;
    for (HostWindow b : row) states.push_back(static_cast<uint32_t>(HostSendMessage(b, kMsgGetState, 0, 0)));
    return states;
  }
  static void Pen(HostWindow b, uint32_t type, int32_t x, int32_t y) {
    HostPostMessage(b, type, 0, HostPackPoint(x, y));
    HostPumpMessages();
  }
  static void Tap(HostWindow b) {
    Pen(b, kMsgPenDown, 10, 7);
    Pen(b, kMsgPenUp, 10, 7);
  }
  static HostColour Pixel(HostWindow b, int32_t x, int32_t y) {
    HostColour c = HostGetPixel(HostWindowSurface(b), x, y);
    HostReleaseWindowSurface(b);
    return c;
  }
  NativeWidget* Parent() { return Root(NewNativeProbe(nullptr, 1, FromDeviceRect(HostRect{0, 0, 200, 100}))); }
};

TEST_F(RadioPushButtonTest, ATapChoosesTheButtonInItsGroupOnly) {
  NativeWidget* parent = Parent();
  const std::vector<HostWindow> formats = Row(parent, 1008, 3, 0);
  const std::vector<HostWindow> angles = Row(parent, 1022, 3, 20);
  RadioSelectInGroup(angles[1]);
  Tap(formats[1]);
  EXPECT_EQ(States(formats), (std::vector<uint32_t>{0, 1, 0}));
  Tap(formats[2]);
  EXPECT_EQ(States(formats), (std::vector<uint32_t>{0, 0, 1}));
  EXPECT_EQ(RadioGroupSelection(formats[0]), 1010);
  EXPECT_EQ(RadioGroupStart(formats[2]), formats[0]);
  // The next group start ends the group: the angles kept their choice.
  EXPECT_EQ(States(angles), (std::vector<uint32_t>{0, 1, 0}));
  EXPECT_EQ(RadioGroupSelection(angles[2]), 1023);
}

TEST_F(RadioPushButtonTest, APenDownOnTheChosenButtonIsIgnored) {
  NativeWidget* parent = Parent();
  const std::vector<HostWindow> row = Row(parent, 1008, 3, 0);
  RadioSelectInGroup(row[0]);
  Pen(row[0], kMsgPenDown, 10, 7);
  EXPECT_FALSE(penTracking());
  Pen(row[0], kMsgPenMove, 50, 50);  // off it: nothing follows the stroke
  Pen(row[0], kMsgPenUp, 50, 50);
  EXPECT_EQ(States(row), (std::vector<uint32_t>{1, 0, 0}));
}

// The pen goes down on the third button with the first chosen, wanders and
// is lifted: only a lift over the button chooses it.
TEST_F(RadioPushButtonTest, OnlyALiftOverTheButtonChoosesIt) {
  struct Stroke {
    std::vector<HostPoint> moves;
    HostPoint lift;
    std::vector<uint32_t> during;  // after the moves
    std::vector<uint32_t> after;
  } const strokes[] = {
      {{}, {10, 7}, {1, 0, 1}, {0, 0, 1}},
      {{{-5, 7}}, {-5, 7}, {1, 0, 0}, {1, 0, 0}},           // dragged off: the previous choice stays
      {{{-5, 7}, {12, 8}}, {12, 8}, {1, 0, 1}, {0, 0, 1}},  // off and back
      {{{12, 8}}, {30, 7}, {1, 0, 1}, {1, 0, 0}},           // lifted outside without a move there
  };
  for (const Stroke& s : strokes) {
    NativeWidget* parent = Parent();
    const std::vector<HostWindow> row = Row(parent, 1008, 3, 0);
    RadioSelectInGroup(row[0]);
    Pen(row[2], kMsgPenDown, 10, 7);
    for (const HostPoint& p : s.moves) Pen(row[2], kMsgPenMove, p.x, p.y);
    EXPECT_EQ(States(row), s.during) << s.lift.x;
    Pen(row[2], kMsgPenUp, s.lift.x, s.lift.y);
    EXPECT_EQ(States(row), s.after) << s.lift.x;
    EXPECT_FALSE(penTracking());
  }
}

TEST_F(RadioPushButtonTest, SetStateRepaintsAtOnceInTheSystemColours) {
  NativeWidget* parent = Parent();
  const std::vector<HostWindow> row = Row(parent, 1008, 2, 0);
  HostPumpMessages();
  const HostColour face = HostGetSystemColour(HostSystemColour::kButtonFace);
  const HostColour highlight = HostGetSystemColour(HostSystemColour::kHighlight);
  const HostColour shadow = HostGetSystemColour(HostSystemColour::kDarkShadow);
  ASSERT_NE(face, highlight);
  EXPECT_EQ(Pixel(row[1], 10, 13), face);
  EXPECT_EQ(Pixel(row[1], 0, 0), shadow);
  EXPECT_EQ(Pixel(row[1], 19, 14), shadow);
  HostSendMessage(row[1], kMsgSetState, 1, 0);  // no pumping: painted already
  EXPECT_EQ(HostSendMessage(row[1], kMsgGetState, 0, 0), 1u);
  EXPECT_EQ(Pixel(row[1], 10, 13), highlight);
  EXPECT_EQ(Pixel(row[1], 0, 0), shadow);
  HostSendMessage(row[1], kMsgSetState, 0, 0);
  EXPECT_EQ(Pixel(row[1], 10, 13), face);
}

TEST_F(RadioPushButtonTest, ArrowKeysWalkTheGroupAndSpaceChooses) {
  NativeWidget* parent = Parent();
  const std::vector<HostWindow> row = Row(parent, 1008, 3, 0);
  RadioSelectInGroup(row[0]);
  HostSetFocus(row[0]);
  const struct {
    uint32_t key;
    std::vector<uint32_t> states;
  } steps[] = {{kKeyRight, {0, 1, 0}}, {kKeyDown, {0, 0, 1}}, {kKeyRight, {0, 0, 1}},  // the end stays
               {kKeyLeft, {0, 1, 0}},  {kKeyUp, {1, 0, 0}},   {kKeyLeft, {1, 0, 0}}};
  // Each key goes to the button the one before chose.
  HostWindow focused = row[0];
  for (const auto& s : steps) {
    HostPostMessage(focused, kMsgKeyDown, s.key, 0);
    HostPumpMessages();
    EXPECT_EQ(States(row), s.states) << s.key;
    for (size_t i = 0; i < row.size(); ++i)
      if (s.states[i]) focused = row[i];
  }
  HostPumpMessages();
  EXPECT_EQ(HostFocus(), row[0]);
  HostSendMessage(row[0], kMsgSetState, 0, 0);
  HostSetFocus(row[2]);
  HostPostMessage(row[2], kMsgKeyDown, kKeySpace, 0);
  HostPumpMessages();
  EXPECT_EQ(States(row), (std::vector<uint32_t>{0, 0, 1}));
}

// The brushes and pen are shared: closing one button (or one form's buttons)
// must leave the others drawing, and the last one takes them away.
TEST_F(RadioPushButtonTest, TheSharedDrawingObjectsGoWithTheLastButton) {
  NativeWidget* first = Parent();
  NativeWidget* second = Parent();
  const std::vector<HostWindow> a = Row(first, 1008, 2, 0);
  const std::vector<HostWindow> b = Row(second, 1022, 2, 0);
  const uint32_t before = RadioPushButtonCount();
  EXPECT_TRUE(RadioPushButtonObjectsHeld());
  // Something drawn meanwhile leaves a brush in the drawing service's cache.
  HostSurface* bitmap = HostCreateBitmap(4, 4);
  HostSurface* previous = setTarget(bitmap);
  setForeColour(MakeColour(10, 20, 30));
  fillRect(FromDeviceRect(HostRect{0, 0, 4, 4}));
  setTarget(previous);
  HostDestroyBitmap(bitmap);
  ASSERT_GT(drawCachedBrushes(), 0u);
  HostDestroyWindow(a[0]);
  EXPECT_EQ(RadioPushButtonCount(), before - 1);
  EXPECT_TRUE(RadioPushButtonObjectsHeld());
  HostSendMessage(b[1], kMsgSetState, 1, 0);
  EXPECT_EQ(Pixel(b[1], 10, 13), HostGetSystemColour(HostSystemColour::kHighlight));
  HostDestroyWindow(a[1]);
  EXPECT_TRUE(RadioPushButtonObjectsHeld());
  EXPECT_GT(drawCachedBrushes(), 0u);
  HostSendMessage(b[0], kMsgSetState, 1, 0);
  EXPECT_EQ(Pixel(b[0], 10, 13), HostGetSystemColour(HostSystemColour::kHighlight));
  HostDestroyWindow(b[0]);
  HostDestroyWindow(b[1]);
  EXPECT_EQ(RadioPushButtonCount(), 0u);
  EXPECT_FALSE(RadioPushButtonObjectsHeld());
  EXPECT_EQ(drawCachedBrushes(), 0u);
}

}  // namespace
