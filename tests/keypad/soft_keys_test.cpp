// The soft-key row and its pages, and the page bar that chooses them.
#include <string>

#include "engine/operations.h"
#include "tests/keypad/keypad_fixture.h"
#include "ui/keypad/page_bar.h"
#include "ui/keypad/soft_row.h"

namespace {

constexpr Rect kRowBounds{0, 168, 960, 282};  // layout 1400: 0, 28, 160, 19
constexpr Rect kBarBounds{474, 0, 960, 66};    // layout 1400: 79, 0, 81, 11

class SoftKeysTest : public KeypadTest {
 protected:
  SoftRow* MakeRow() {
    LayoutSetScaleClass(0);
    Status status = ERR_NONE;
    SoftRow* row = createSoftRow(MakePane(), 1500, kRowBounds, &status);
    EXPECT_EQ(status, ERR_NONE);
    return row;
  }
  PageBar* MakeBar() {
    LayoutSetScaleClass(0);
    Status status = ERR_NONE;
    PageBar* bar = createPageBar(pane_ ? pane_ : MakePane(), 1300, kBarBounds, &status);
    EXPECT_EQ(status, ERR_NONE);
    return bar;
  }
};

TEST_F(SoftKeysTest, TheRowStartsOnPageFourAndShowsPagesByNumber) {
  SoftRow* row = MakeRow();
  ASSERT_NE(row, nullptr);
  Keypad* k = softRowKeypad(row);
  EXPECT_EQ(row->page, 4);
  for (uint32_t i = 0; i < kSoftKeys; ++i) {
    EXPECT_EQ(keypadKey(k, i)->ops[0], kSoftPageOperations[4][i]);
    EXPECT_EQ(std::u16string(keypadKey(k, i)->labels[0]), OperationLabel(kSoftPageOperations[4][i]).substr(0, 7));
  }
  HostPumpMessages();
  HostSurface* image = k->image;
  ASSERT_NE(image, nullptr);
  showSoftPage(row, 4);  // the page showing: nothing changes or repaints
  EXPECT_EQ(k->image, image);

  showSoftPage(row, 3);
  EXPECT_EQ(k->image, nullptr);
  EXPECT_EQ(std::u16string(keypadKey(k, 0)->labels[0]), u"SIN");
  EXPECT_EQ(keypadKey(k, 11)->ops[0], 120);

  // The user pages hold no operation until one is set.
  showSoftPage(row, 6);
  for (uint32_t i = 0; i < kSoftKeys; ++i) EXPECT_EQ(keypadKey(k, i)->ops[0], kOpNone);
  setSoftUserOperation(row, 7, 11, 125);
  showSoftPage(row, 7);
  EXPECT_EQ(keypadKey(k, 11)->ops[0], 125);
  EXPECT_EQ(keypadKey(k, 10)->ops[0], kOpNone);
  HostPumpMessages();
  EXPECT_NE(k->image, nullptr);  // the keypad's own window was repainted
}

TEST_F(SoftKeysTest, ASoftKeyTapReachesTheCalculatorPane) {
  SoftRow* row = MakeRow();
  HostPumpMessages();
  CalcSetShift(kShiftF);  // soft keys show one operation in every shift state
  Tap(keypadKey(softRowKeypad(row), 2));
  EXPECT_EQ(PaneHeard(), (Heard{{kEvKeyActivated, 108}}));  // page 4: square root
}

TEST_F(SoftKeysTest, TheBarSelectsOneButtonAndSteps) {
  PageBar* bar = MakeBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->childCount, 8);
  EXPECT_EQ(selectedButtonId(bar), 1305);
  EXPECT_NE(barButton(bar, 4)->flags & kWidgetPressed, 0);
  EXPECT_EQ(barButton(bar, 0)->bounds, (Rect{474, 0, 540, 66}));

  EXPECT_EQ(selectBarButton(bar, barButton(bar, 4)), 0u);
  EXPECT_EQ(selectBarButton(bar, barButton(bar, 7)), 1u);
  EXPECT_EQ(barButton(bar, 4)->flags & kWidgetPressed, 0);
  stepBarSelection(bar, 1);
  EXPECT_EQ(selectedButtonId(bar), 1301);
  stepBarSelection(bar, -1);
  EXPECT_EQ(selectedButtonId(bar), 1308);
  stepBarSelection(bar, 10);
  EXPECT_EQ(selectedButtonId(bar), 1302);
}

TEST_F(SoftKeysTest, TappingAnotherButtonSelectsItAndTellsThePane) {
  PageBar* bar = MakeBar();
  HostPumpMessages();
  BarButtonWidget* b = barButton(bar, 1);  // 1302
  const int32_t x = (b->bounds.left + b->bounds.right) / 2, y = (b->bounds.top + b->bounds.bottom) / 2;
  Pen(pane_->window, kMsgPenDown, x, y);
  Pen(pane_->window, kMsgPenUp, x, y);
  EXPECT_EQ(selectedButtonId(bar), 1302);
  EXPECT_EQ(PaneHeard(), (Heard{{kEvBarPressed, 0}, {kEvBarActivated, 0}}));

  // The selected button stays down: another tap on it does nothing.
  PaneHeard().clear();
  Pen(pane_->window, kMsgPenDown, x, y);
  Pen(pane_->window, kMsgPenUp, x, y);
  EXPECT_EQ(PaneHeard(), Heard{});
  EXPECT_EQ(selectedButtonId(bar), 1302);
  EXPECT_NE(b->flags & kWidgetPressed, 0);
}

TEST_F(SoftKeysTest, TheComponentFactoryBuildsLayout1400) {
  KeypadInstallClasses();
  ASSERT_EQ(buildLayout(MakePane(), 1400, 0, 0), ERR_CLASS_NOT_AVAILABLE);  // the display is not ours
  // The bar came first in the layout and was built before the display failed.
  Widget* bar = findChild(pane_, kResBar, 1300);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(selectedButtonId(static_cast<PageBar*>(bar)), 1305);
}

}  // namespace
