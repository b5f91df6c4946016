// The XEQ list in the running calculator: g, then the g key again (XEQ),
// opens the list over the keypad; a picked operation runs on the stack.
#include <string>

#include "engine/operations.h"
#include "platform/prefs.h"  // FourCC
#include "tests/app/app_fixture.h"
#include "ui/tables/scroll_table.h"

namespace {

constexpr uint16_t kG = 92, kSqrt = 108;

int32_t IndexOf(uint16_t op) {
  for (uint32_t i = 0; i < kXeqCount; ++i)
    if (kXeqOperations[i] == op) return static_cast<int32_t>(i);
  return -1;
}

// What the test does once the list is open; the pen messages it posts are
// handled by the list's own loop.
enum class Pick { kSqrtByPen, kAbsByKeys, kNothing };
Pick g_pick = Pick::kNothing;
int32_t g_openedRows = 0;
bool g_focused = false;

void PostTap(HostWindow window, int32_t x, int32_t y) {
  HostPostMessage(window, kMsgPenDown, 0, HostPackPoint(x, y));
  HostPostMessage(window, kMsgPenUp, 0, HostPackPoint(x, y));
}

void OnOpen(ScrollTable* t) {
  g_openedRows = t->rowCount;
  g_focused = HostFocus() == t->window;  // typed keys go to the list
  if (g_pick == Pick::kNothing) {
    PostTap(t->window, -20, -20);  // above and left of the list: dismissed
    return;
  }
  if (g_pick == Pick::kAbsByKeys) {
    // To whichever window has the keyboard, as typed keys go.
    for (uint32_t key : {kKeyEnd, kKeyHome, kKeyDown, kKeyDown, kKeyReturn})
      HostPostMessage(HostFocus(), kMsgKeyDown, key, 0);
    return;
  }
  // Turn the wheel to the end, then tap sqrt where it will then be.
  for (int i = 0; i < 30; ++i) HostPostMessage(t->window, kMsgWheel, static_cast<uint16_t>(-120), 0);
  const int32_t top = t->rowCount - t->visibleRows;
  const int32_t h = drawnRowHeight(t);
  const int32_t y = OnePixel() + (IndexOf(kSqrt) - top) * h + h / 2;
  PostTap(t->window, LogicalToDevice(RectWidth(rowsArea(t)) / 2), LogicalToDevice(y));
}

class XeqListAppTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    ScrollTableSetModalHookForTesting(OnOpen);
    g_openedRows = 0;
  }
  void TearDown() override {
    ScrollTableSetModalHookForTesting(nullptr);
    AppTest::TearDown();
  }
  // g, then the key that carries g (XEQ in shift g).
  void OpenXeqList() {
    int slot = 0;
    Key* g = KeyFor(kG, &slot);
    ASSERT_NE(g, nullptr);
    Tap(g);
    Tap(g);
  }
};

TEST_F(XeqListAppTest, SqrtPickedFromTheListRunsOnX) {
  Start();
  ASSERT_GE(IndexOf(kSqrt), 0);
  EXPECT_EQ(OperationKeyword(kSqrt), u"sqrt");
  Type(u"144");
  g_pick = Pick::kSqrtByPen;
  OpenXeqList();
  EXPECT_EQ(g_openedRows, static_cast<int32_t>(kXeqCount));
  EXPECT_EQ(XText(), u"12");
  EXPECT_EQ(CalcGetShift(), kShiftNone);
  EXPECT_EQ(findChild(TheKeypad(), FourCC("SLst"), 0), nullptr);  // the list is gone
}

TEST_F(XeqListAppTest, ATapOutsideTheListDoesNothing) {
  Start();
  Type(u"2\r3");
  g_pick = Pick::kNothing;
  OpenXeqList();
  EXPECT_EQ(g_openedRows, static_cast<int32_t>(kXeqCount));
  EXPECT_TRUE(g_focused);
  EXPECT_EQ(XText(), u"3");
  EXPECT_EQ(CalcGetLevel(1), 2);
  EXPECT_EQ(CalcGetShift(), kShiftNone);  // the g shift was used up
  EXPECT_EQ(findChild(TheKeypad(), FourCC("SLst"), 0), nullptr);
  // The keypad works as before.
  Press(93);
  EXPECT_EQ(XText(), u"5");
}

TEST_F(XeqListAppTest, KeysMoveThroughTheListAndEnterCarriesOut) {
  Start();
  Type(u"7c");  // -7
  g_pick = Pick::kAbsByKeys;
  OpenXeqList();
  EXPECT_EQ(OperationKeyword(kXeqOperations[2]), u"abs");
  EXPECT_EQ(XText(), u"7");
  EXPECT_EQ(findChild(TheKeypad(), FourCC("SLst"), 0), nullptr);
}

}  // namespace
