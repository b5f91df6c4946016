// Keys, their operations and labels, and taps through real pen messages.
#include <string>

#include "engine/operations.h"
#include "tests/keypad/keypad_fixture.h"

namespace {

// Keypads are built from their resources and then checked in three ways: by reading the key
// records, by changing them, and by tapping keys with pen messages that pass through the host
// queue. The fixture logs events at two points: the keypad's log is written before its own handler
// runs, and the pane's log shows what was passed up to the parent. The first pump paints the
// keypad and creates its cached image, so tests that look at the image or at pixels pump first.
constexpr Rect kKeypad1000Bounds{0, 0, 960, 920};  // 240 x 230 units of scale class 1

TEST_F(KeypadTest, KeysTakeTheirRecordsOperationsLabelsAndShapeGeometry) {
  Keypad* k = MakeKeypad(1000, 1, kKeypad1000Bounds);
  ASSERT_NE(k, nullptr);
  ASSERT_EQ(keypadKeyCount(k), 31u);
  Key* enter = keypadKey(k, 30);
  EXPECT_EQ(enter->ops[0], 21);
  EXPECT_EQ(enter->ops[1], 159);
  EXPECT_EQ(enter->ops[2], 30);
  EXPECT_EQ(std::u16string(enter->labels[0]), u"ENTER");
  EXPECT_EQ(std::u16string(enter->labels[1]), u"CL \\S");
  // Equal to the unshifted operation, ops[0]; assignKey finds keys by this number.
  EXPECT_EQ(enter->identity, 21);
  EXPECT_EQ(enter->shapeWord, 0x1107);
  // Body (0, 0, 34, 66) at (3, 159), times 4; the extent reaches 9 units up.
  EXPECT_EQ(enter->bounds, (Rect{12, 636, 148, 900}));
  EXPECT_EQ(enter->extent, (Rect{12, 600, 148, 904}));
  // Labels keep their backslash codes as stored; they are not translated when the key is made.
  EXPECT_EQ(std::u16string(keypadKey(k, 4)->labels[0]), u"\\x\\>\\y");
}

TEST_F(KeypadTest, AMissingResourceReportsItself) {
  MakePane();
  Status status = ERR_NONE;
  // Called directly because MakeKeypad expects success. On failure the pane must not be left with
  // a half-made child.
  EXPECT_EQ(createKeypad(pane_, 4242, kKeypad1000Bounds, &status), nullptr);
  EXPECT_EQ(status, ERR_RES_NOT_FOUND);
  EXPECT_EQ(pane_->childCount, 0);
}

TEST_F(KeypadTest, PositionsFallBackToTheUnshiftedSlotWhenTheLayoutHidesThem) {
  Keypad* k = MakeKeypad(1000, 1, kKeypad1000Bounds);
  Key* key = keypadKey(k, 2);
  struct Case {
    uint32_t layout, position;
    int slot;
  };
  // The layout works as two bits: bit 0 opens slot 1 for position 0, and bit 1 opens slot 2 for
  // position 1. Layout 2 with position 0 has bit 0 clear, so it falls back to slot 0, while
  // position 1 goes to slot 2. Position 2 lands in slot 0 under each layout.
  const Case cases[] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 0, 1}, {1, 1, 0}, {1, 2, 0},
                        {2, 0, 0}, {2, 1, 2}, {2, 2, 0}, {3, 0, 1}, {3, 1, 2}, {3, 2, 0}};
  for (const Case& c : cases) {
    key->labelLayout = c.layout;
    // All slots are emptied first, so the check below also catches a write to a second slot.
    for (int i = 0; i < 3; ++i) key->ops[i] = 0;
    setKeyOperation(key, c.position, 0x2705, u"LABEL");
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(key->ops[i], i == c.slot ? 0x2705 : 0) << "layout " << c.layout << " position " << c.position;
  }
  setKeyOperation(key, kKeyPositionMain, 1, u"LONGLABEL");
  EXPECT_EQ(std::u16string(key->labels[0]), u"LONGLAB");  // seven characters
}

TEST_F(KeypadTest, AssignAndResetFindKeysByIdentityAndDropTheImage) {
  Keypad* k = MakeKeypad(1000, 1, kKeypad1000Bounds);
  HostPumpMessages();
  ASSERT_NE(k->image, nullptr);
  // The result is the number of keys changed. No key has identity 200, so it is 0 and the cached
  // image stays.
  EXPECT_EQ(assignKey(k, 200, kKeyPositionMain, 0x2701, u"X"), 0u);
  EXPECT_NE(k->image, nullptr);  // nothing changed
  EXPECT_EQ(assignKey(k, 33, kKeyPositionG, 0x2701, u"MYPROG"), 1u);  // STO
  // The image still showed the old label, so it is dropped and has to be drawn again.
  EXPECT_EQ(k->image, nullptr);
  EXPECT_EQ(keypadKey(k, 2)->ops[2], 0x2701);
  EXPECT_EQ(std::u16string(keypadKey(k, 2)->labels[2]), u"MYPROG");
  // Takes the operations and labels from the resource again, which undoes the assignment.
  resetKeys(k, 1000);
  EXPECT_EQ(keypadKey(k, 2)->ops[2], 61);
  EXPECT_EQ(std::u16string(keypadKey(k, 2)->labels[2]), u"CLSTK");
}

TEST_F(KeypadTest, TheRunStopKeyShowsTheCurrentLabel) {
  Keypad* k = MakeKeypad(1000, 1, kKeypad1000Bounds);
  HostPumpMessages();
  OperationSetProgramStoppedQuery([] { return true; });
  refreshRunStopKey(k);
  // The query is global, so it is set to answer false again before the checks, once the label has
  // been refreshed.
  OperationSetProgramStoppedQuery([] { return false; });
  EXPECT_EQ(std::u16string(keypadKey(k, 28)->labels[0]), u"R/S");
  EXPECT_EQ(k->image, nullptr);  // a later full paint shows the new label too
}

// Taps through the host's pen messages, in every shift state.
TEST_F(KeypadTest, ATapReportsTheOperationOfTheShiftState) {
  Keypad* k = MakeKeypad(1000, 1, kKeypad1000Bounds);
  HostPumpMessages();
  struct Case {
    uint32_t key;
    uint8_t shift;
    uint32_t operation;
  };
  // Key index, shift state, expected operation. The ENTER rows match ops[0] to ops[2] of its
  // record. The g key in shift g is left out because it opens a list, which the next test covers.
  const Case cases[] = {{30, kShiftNone, 21}, {30, kShiftF, 159}, {30, kShiftG, 30},  // ENTER
                        {2, kShiftNone, 33},  {2, kShiftF, 26},   {2, kShiftG, 61},   // STO
                        {1, kShiftNone, 92},  {1, kShiftF, 92},                       // g
                        {26, kShiftG, 114},   {0, kShiftG, 91}};
  for (const Case& c : cases) {
    PaneHeard().clear();
    KeypadHeard().clear();
    CalcSetShift(c.shift);
    Tap(keypadKey(k, c.key));
    // The keypad hears the press on pen down and the activation on the lift; only the activation
    // goes on to the pane.
    EXPECT_EQ(KeypadHeard(), (Heard{{kEvKeyPressed, c.operation}, {kEvKeyActivated, c.operation}}))
        << "key " << c.key << " shift " << int(c.shift);
    EXPECT_EQ(PaneHeard(), (Heard{{kEvKeyActivated, c.operation}})) << "key " << c.key;
    EXPECT_EQ(keypadKey(k, c.key)->flags & kWidgetPressed, 0);
  }
}

// Globals, because the chooser is a lambda without captures and has no other way to hand its
// results back.
int32_t g_chooserCalls = 0;
Rect g_chooserArea{};

TEST_F(KeypadTest, TheGKeyInShiftGOpensTheXeqListInsteadOfReportingXeq) {
  Keypad* k = MakeKeypad(1000, 1, kKeypad1000Bounds);
  HostPumpMessages();
  CalcSetShift(kShiftG);
  Tap(keypadKey(k, 1));  // no list can be made: nothing is posted
  EXPECT_EQ(PaneHeard(), Heard{});

  g_chooserCalls = 0;
  KeypadSetXeqChooser([](Keypad*, const Rect& area) -> int32_t {
    ++g_chooserCalls;
    g_chooserArea = area;
    return 160;  // RAND picked
  });
  Tap(keypadKey(k, 1));
  EXPECT_EQ(g_chooserCalls, 1);
  // The key is 136 wide and 108 high, so the list is 272 by 540: 172 + 272 = 444 and 168 + 540 =
  // 708. Both lie inside the keypad, so nothing is moved.
  EXPECT_EQ(g_chooserArea, (Rect{172, 168, 444, 708}));  // twice as wide, five times as tall
  EXPECT_EQ(PaneHeard(), (Heard{{kEvKeyActivated, 160}}));

  KeypadSetXeqChooser([](Keypad*, const Rect&) -> int32_t { return kOpNone; });  // dismissed
  PaneHeard().clear();
  Tap(keypadKey(k, 1));
  // Dismissing the list still reports an activation, with kOpNone, unlike the case above where no
  // list could be made and nothing was sent.
  EXPECT_EQ(PaneHeard(), (Heard{{kEvKeyActivated, kOpNone}}));
}

TEST(XeqList, TheAreaStaysInsideTheKeypad) {
  const Rect c{0, 0, 960, 920};
  EXPECT_EQ(XeqListRect(Rect{100, 100, 200, 200}, c), (Rect{100, 100, 300, 600}));
  // A list of 200 x 500 at 800, 600 would end at 1000, 1100. It moves left by 40 and up by 180 to
  // end at 960, 920.
  EXPECT_EQ(XeqListRect(Rect{800, 600, 900, 700}, c), (Rect{760, 420, 960, 920}));   // moved left and up
  // At 1200 x 1500 no move could make it fit, so it stays at the origin and runs past the right
  // and bottom edges.
  EXPECT_EQ(XeqListRect(Rect{0, 0, 600, 300}, c), (Rect{0, 0, 1200, 1500}));         // too big: kept at 0
  EXPECT_EQ(kXeqOperations[0], 163);
  EXPECT_EQ(kXeqOperations[kXeqCount - 1], 105);
}

TEST_F(KeypadTest, StrokesThatLeaveTheKey) {
  Keypad* k = MakeKeypad(1000, 1, kKeypad1000Bounds);
  HostPumpMessages();
  Key* key = keypadKey(k, 13);  // 7
  const int32_t x = (key->bounds.left + key->bounds.right) / 2, y = (key->bounds.top + key->bounds.bottom) / 2;

  // Down, out, lifted outside: pressed, then released; only "pressed" is heard.
  Pen(k->window, kMsgPenDown, x, y);
  EXPECT_NE(key->flags & kWidgetPressed, 0);
  // 400 logical units are 100 device pixels, which is clear of the key.
  Pen(k->window, kMsgPenMove, x + 400, y);
  EXPECT_EQ(key->flags & kWidgetPressed, 0);
  Pen(k->window, kMsgPenUp, x + 400, y);
  EXPECT_EQ(KeypadHeard(), (Heard{{kEvKeyPressed, 7}}));
  EXPECT_EQ(PaneHeard(), Heard{});

  // Out and back before the lift: activated.
  KeypadHeard().clear();
  Pen(k->window, kMsgPenDown, x, y);
  Pen(k->window, kMsgPenMove, x + 400, y);
  Pen(k->window, kMsgPenMove, x, y);
  EXPECT_NE(key->flags & kWidgetPressed, 0);
  Pen(k->window, kMsgPenUp, x, y);
  EXPECT_EQ(KeypadHeard(), (Heard{{kEvKeyPressed, 7}, {kEvKeyActivated, 7}}));
  EXPECT_EQ(PaneHeard(), (Heard{{kEvKeyActivated, 7}}));

  // Lifted outside with no move in between: released outside.
  KeypadHeard().clear();
  Pen(k->window, kMsgPenDown, x, y);
  Pen(k->window, kMsgPenUp, x + 400, y);
  // With no move seen, the key was still pressed at the lift, so the keypad hears a second event,
  // kEvFormOpened with the key's operation, instead of an activation.
  EXPECT_EQ(KeypadHeard(), (Heard{{kEvKeyPressed, 7}, {kEvFormOpened, 7}}));
  EXPECT_EQ(key->flags & kWidgetPressed, 0);
}

TEST_F(KeypadTest, ThePressedKeyIsDrawnOnTheWindowAndTheImageIsKept) {
  Keypad* k = MakeKeypad(1000, 1, kKeypad1000Bounds);
  HostPumpMessages();
  HostSurface* image = k->image;
  ASSERT_NE(image, nullptr);
  Key* key = keypadKey(k, 13);
  HostSurface* window = HostWindowSurface(k->window);
  // Device pixels: dividing the sum of the edges by 8 halves it for the centre and divides by 4
  // for the scale. The row is two pixels below the key's top.
  const int32_t px = (key->bounds.left + key->bounds.right) / 8, py = key->bounds.top / 4 + 2;
  const HostColour before = HostGetPixel(window, px, py);
  const int32_t x = (key->bounds.left + key->bounds.right) / 2, y = (key->bounds.top + key->bounds.bottom) / 2;
  Pen(k->window, kMsgPenDown, x, y);
  EXPECT_EQ(HostGetPixel(window, px, py), before ^ 0xFFFFFFu);  // inverted
  // The press is drawn straight on the window, so the cached image keeps the normal look.
  EXPECT_EQ(HostGetPixel(image, px, py), before);
  Pen(k->window, kMsgPenUp, x, y);
  EXPECT_EQ(HostGetPixel(window, px, py), before);
  // The same pointer as before, so the stroke did not cause the image to be rebuilt.
  EXPECT_EQ(k->image, image);
}

}  // namespace
