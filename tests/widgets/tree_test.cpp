// The widget tree: children arrays, lookups, show and hide, hit testing.
#include "tests/widgets/widget_test_support.h"

namespace {

using TreeTest = WidgetTest;

TEST_F(TreeTest, CoordinatesScaleAsSignedValuesExceptTheDefaultPosition) {
  struct Case {
    int32_t logical, device;
  };
  // Division truncates toward zero: 43 / 4 = 10 and -3 / 4 = 0, where an arithmetic shift would
  // give -1. The default position is a marker and passes through unscaled.
  const Case toDevice[] = {{40, 10}, {43, 10}, {-8, -2}, {-3, 0}, {kHostDefault, kHostDefault}};
  for (const Case& c : toDevice) EXPECT_EQ(LogicalToDevice(c.logical), c.device) << c.logical;
  EXPECT_EQ(DeviceToLogical(-2), -8);
  EXPECT_EQ(DeviceToLogical(kHostDefault), kHostDefault);
  EXPECT_EQ(ResourceToLogical(-8, 0), -48);
  // Right is (60 + 33) * 4 = 372 and bottom (40 + 15) * 4 = 220.
  EXPECT_EQ(ResourceRect(60, 40, 33, 15, 1), (Rect{240, 160, 372, 220}));
  EXPECT_EQ(ScaleFactor(4), 0);
  ScreenSetScaleClass(2);
  // Class 2 divides by 3: 40 / 3 = 13.
  EXPECT_EQ(LogicalToDevice(40), 13);
  // The scale class is shared by all conversions, so leaving it at 2 would upset tests that count
  // on 4 units per pixel.
  GeometryReset();
}

TEST_F(TreeTest, ChildrenArraysDoubleFromOneAndJumpToTheLargestCapacity) {
  Widget* root = Root(NewProbe(nullptr, 1, {0, 0, 100, 100}));
  std::vector<uint16_t> capacities;
  for (int i = 0; i < 5; ++i) {
    NewProbe(root, static_cast<uint16_t>(10 + i), {});
    capacities.push_back(root->childCapacity);
  }
  // Capacity is read after each add and grows when the array is full: the third child takes it
  // from 2 to 4, the fifth from 4 to 8.
  EXPECT_EQ(capacities, (std::vector<uint16_t>{1, 2, 4, 4, 8}));
  EXPECT_EQ(reserveChildren(root, 6), ERR_NONE);  // smaller: kept
  EXPECT_EQ(root->childCapacity, 8);
  EXPECT_EQ(reserveChildren(root, 11), ERR_NONE);  // exactly
  EXPECT_EQ(root->childCapacity, 11);
  // Past 0x3FFF entries the array goes straight to 0x7FFF.
  Widget* big = Root(NewProbe(nullptr, 2, {}));
  ASSERT_EQ(reserveChildren(big, 0x3FFF), ERR_NONE);
  // One record is added over and over; addChild does not refuse duplicates. It lives on the stack,
  // so it must not be left for the tree to destroy.
  Widget dummy{};
  for (int i = 0; i < 0x3FFF; ++i) ASSERT_EQ(addChild(big, &dummy), ERR_NONE);
  EXPECT_EQ(big->childCapacity, 0x3FFF);
  ASSERT_EQ(addChild(big, &dummy), ERR_NONE);
  // Plain doubling would have given 0x7FFE.
  EXPECT_EQ(big->childCapacity, 0x7FFF);
  big->childCount = 0;  // the dummies are not owned
}

TEST_F(TreeTest, ChildrenKeepCreationOrderThroughRemovalAndLookups) {
  Widget* root = Root(NewProbe(nullptr, 1, {}));
  Widget* a = NewProbe(root, 5, {});
  Status status = ERR_NONE;
  // Shares id 6 with the next probe but has another tag, so an id alone finds this one and a tag
  // is needed to reach the other.
  Widget* b = newWidget(root, FourCC("Fold"), 6, nullptr, &status);
  Widget* c = NewProbe(root, 6, {});
  Widget* grandchild = NewProbe(a, 7, {});
  // Zero for both tag and id matches anything, which gives the first child.
  EXPECT_EQ(findChild(root, 0, 0), a);
  EXPECT_EQ(findChild(root, 0, 6), b);
  EXPECT_EQ(findChild(root, FourCC("Prob"), 6), c);
  EXPECT_EQ(findChild(root, 0, 7), nullptr);  // direct children only
  EXPECT_EQ(indexOfChild(root, c), 2);
  // 0xFFFF means not found.
  EXPECT_EQ(indexOfChild(root, grandchild), 0xFFFF);
  EXPECT_EQ(removeChild(root, grandchild), ERR_NOT_A_CHILD);
  // Removal closes the gap but does not destroy the widget, which is attached again below.
  EXPECT_EQ(removeChild(root, b), ERR_NONE);
  EXPECT_EQ(indexOfChild(root, c), 1);
  EXPECT_EQ(root->childCount, 2);
  // Unlike findChild, this searches below the direct children: id 7 is a grandchild. It returns 1
  // on success and 0 when the id is missing.
  EXPECT_EQ(attachUnder(root, b, 7), 1u);
  EXPECT_EQ(b->parent, grandchild);
  Widget* orphan = NewProbe(nullptr, 8, {});
  EXPECT_EQ(attachUnder(root, orphan, 99), 0u);
  // The failed attach left the orphan without a parent, so it has to be destroyed by hand.
  orphan->ops->destroy(orphan, 1);
  EXPECT_EQ(root->flags, kWidgetInitialFlags);
}

TEST_F(TreeTest, HideIsDeferredOnlyForAVisibleWidget) {
  struct Case {
    uint16_t flagsBefore;
    uint32_t immediate;
    uint16_t flagsAfter;
  };
  // The remaining initial bits are kept in each case to show that hiding leaves them alone.
  const uint16_t v = kWidgetVisible, p = kWidgetHidePending, rest = kWidgetInitialFlags & ~kWidgetVisible;
  const Case cases[] = {
      {static_cast<uint16_t>(rest | v), 0, static_cast<uint16_t>(rest | v | p)},  // deferred
      {static_cast<uint16_t>(rest | v), 1, rest},                                  // at once
      {rest, 0, rest},                                                             // already hidden
      {static_cast<uint16_t>(rest | p), 0, rest},                                  // hidden, pending cleared
  };
  Widget* w = Root(NewProbe(nullptr, 1, {}));
  for (const Case& c : cases) {
    w->flags = c.flagsBefore;
    w->ops->hide(w, c.immediate);
    EXPECT_EQ(w->flags, c.flagsAfter) << c.flagsBefore << " " << c.immediate;
  }
  // The widget is hidden after the last case, so the visible bit seen next comes from show.
  w->ops->show(w);
  EXPECT_EQ(w->flags & (v | p), v);
}

TEST_F(TreeTest, HitTestingFindsTheDeepestWidgetAndLooksThroughHiddenOnesUnlessActive) {
  Widget* root = Root(NewProbe(nullptr, 1, {0, 0, 400, 400}));
  Widget* panel = NewProbe(root, 2, {100, 100, 300, 300});
  Widget* key = NewProbe(panel, 3, {120, 120, 160, 160});
  Widget* later = NewProbe(root, 4, {100, 100, 200, 200});
  EXPECT_EQ(hitTest(root, 130, 130), key);
  // 119 is just left of the key, which starts at 120, but within both the panel and its later
  // sibling.
  EXPECT_EQ(hitTest(root, 119, 130), panel);  // first child in creation order wins over later
  EXPECT_EQ(hitTest(root, 160, 130), panel);  // right edge excluded
  EXPECT_EQ(hitTest(root, 50, 50), root);
  EXPECT_EQ(hitTest(root, 400, 10), nullptr);
  (void)later;

  // Hidden and inactive: passed over, so the later sibling is found.
  panel->flags = static_cast<uint16_t>(panel->flags & ~(kWidgetVisible | kWidgetActive | kWidgetInitial16));
  EXPECT_EQ(hitTest(root, 130, 130), later);
  // Hidden but active: still hit.
  panel->flags |= kWidgetActive;
  // The panel's visible bit is still clear; the active bit alone lets the search enter it and
  // reach the key.
  EXPECT_EQ(hitTest(root, 130, 130), key);
}

TEST_F(TreeTest, NativeWidgetsMapPointsIntoTheirOwnClientSpace) {
  NativeWidget* top = Root(NewNativeProbe(nullptr, 1, {0, 0, 960, 960}));
  NativeWidget* inner = NewNativeProbe(top, 2, {400, 400, 800, 800});
  Widget* key = NewProbe(inner, 3, {0, 0, 40, 40});
  Rect bounds;
  inner->ops->getBounds(inner, &bounds);
  EXPECT_EQ(bounds, (Rect{400, 400, 800, 800}));
  Rect content;
  inner->ops->getContentRect(inner, &content);
  // Bounds are in the parent's space, while the content rectangle starts at 0, 0 in the widget's
  // own.
  EXPECT_EQ(content, (Rect{0, 0, 400, 400}));
  // Inside the inner window the point becomes 420 - 400 = 20, which lies within the key's 0 to 40.
  EXPECT_EQ(hitTest(top, 420, 420), key);
  EXPECT_EQ(hitTest(top, 399, 420), top);
  int32_t w = -1, h = -1;
  inner->ops->getSize(inner, 0, &w, &h);
  EXPECT_EQ(w, 400);
  // A widget without a window reports that of the native widget it sits in.
  EXPECT_EQ(key->ops->nativeWindow(key), inner->window);
}

}  // namespace
