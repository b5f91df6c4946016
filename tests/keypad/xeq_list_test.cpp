// The XEQ list the table widgets put on the keypad: a modal scroll table of
// the 67 operations over the XEQ key, picked or dismissed with the pen.
#include <string>

#include "engine/operations.h"
#include "tests/keypad/keypad_fixture.h"
#include "ui/tables/scroll_table.h"

namespace {

constexpr Rect kKeypad1000Bounds{0, 0, 960, 920};

struct Opened {
  ScrollTable* table = nullptr;
  Widget* parent = nullptr;
  uint16_t id = 0, rows = 0, flags = 0;
  Rect bounds{};
  bool visible = false;
};
Opened g_opened;
// Where the pen goes once the list is open: a row, or outside it when -1.
int32_t g_pickRow = -1;

void OnOpen(ScrollTable* t) {
  g_opened = {t, t->parent, t->id, t->rowCount, t->tableFlags, t->bounds, HostIsVisible(t->window)};
  HostPoint at{-5, -5};  // left of and above the list: on the keypad
  if (g_pickRow >= 0) {
    const Rect r = rowRect(t, g_pickRow);
    at = {LogicalToDevice((r.left + r.right) / 2), LogicalToDevice((r.top + r.bottom) / 2)};
  }
  HostPostMessage(t->window, kMsgPenDown, 0, HostPackPoint(at.x, at.y));
  HostPostMessage(t->window, kMsgPenUp, 0, HostPackPoint(at.x, at.y));
}

class XeqListTest : public KeypadTest {
 protected:
  void SetUp() override {
    KeypadTest::SetUp();
    TablesInstall();
    ScrollTableSetModalHookForTesting(OnOpen);
    g_opened = Opened{};
  }
  void TearDown() override {
    ScrollTableSetModalHookForTesting(nullptr);
    KeypadTest::TearDown();
  }
};

TEST_F(XeqListTest, APickPostsTheRowsOperationAndATapOutsidePostsNoOperation) {
  Keypad* k = MakeKeypad(1000, 1, kKeypad1000Bounds);
  HostPumpMessages();
  struct Case {
    int32_t row;
    uint32_t posted;
  };
  const Case cases[] = {{2, kXeqOperations[2]}, {0, kXeqOperations[0]}, {-1, kOpNone}};
  for (const Case& c : cases) {
    PaneHeard().clear();
    g_pickRow = c.row;
    CalcSetShift(kShiftG);
    Tap(keypadKey(k, 1));
    // The list was a framed, tap-selecting index-row table of every
    // operation, under the keypad, over the key.
    ASSERT_NE(g_opened.table, nullptr) << c.row;
    EXPECT_EQ(g_opened.parent, k);
    EXPECT_EQ(g_opened.id, 1100);
    EXPECT_EQ(g_opened.rows, kXeqCount);
    EXPECT_EQ(g_opened.flags,
              kTableFlagIndexRows | kTableFlagTapSelect | kTableFlagFramed | kTableFlagModal);
    EXPECT_TRUE(g_opened.visible);
    EXPECT_EQ(g_opened.bounds, (Rect{172, 168, 444, 708}));
    EXPECT_EQ(PaneHeard(), (Heard{{kEvKeyActivated, c.posted}})) << c.row;
    // Gone afterwards, from the tree and the screen.
    EXPECT_EQ(findChild(k, 0, 1100), nullptr);
    EXPECT_EQ(keypadKeyCount(k), 31u);
  }
  EXPECT_EQ(std::u16string(OperationKeyword(kXeqOperations[2])), u"abs");
}

}  // namespace
