// The rules that keep a zoomed window on the desktop: the zoom that fits a
// screen's free area, the zoom a resize comes to and where the window then
// goes, and whether a place kept from an earlier run is still on a screen.
#include "host/sys/window_fit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::FitRect;
using host::FitSize;
using host::WindowShape;

// The calculator in its two layouts (240 x 271 and 240 x 241 device pixels),
// a bar 31 pixels tall at zoom 1 that grows with the zoom as its text does,
// and a window manager's frame of one pixel each side, a 20-pixel title and
// a 4-pixel handle.
const int32_t kBar[] = {31, 32, 36, 44, 55, 66};
WindowShape Calculator(int32_t clientHeight) { return {240, clientHeight, kBar, 2, 25}; }

TEST(WindowFitTest, TheSizeAtAZoomHoldsTheClientAreaTheBarAndTheFrame) {
  const WindowShape shape = Calculator(271);
  EXPECT_EQ(host::WindowSizeAtZoom(shape, 1, false).width, 240);
  EXPECT_EQ(host::WindowSizeAtZoom(shape, 1, false).height, 271 + 31);
  EXPECT_EQ(host::WindowSizeAtZoom(shape, 3, true).width, 720 + 2);
  EXPECT_EQ(host::WindowSizeAtZoom(shape, 3, true).height, 813 + 36 + 25);
  // A zoom past the bar's table takes its last height; no bar, no height.
  const int32_t one[] = {30};
  EXPECT_EQ(host::WindowSizeAtZoom({240, 271, one, 0, 0}, 4, false).height, 1084 + 30);
  EXPECT_EQ(host::WindowSizeAtZoom({240, 271, {}, 0, 0}, 2, false).height, 542);
}

// Screens as laptops and monitors have them, with and without a panel, in
// both layouts: the largest zoom whose framed window fits the free area.
TEST(WindowFitTest, TheLargestZoomThatFitsTheFreeArea) {
  struct Case {
    int32_t width, height, clientHeight;
    int32_t zoom;
  } const cases[] = {
      {1600, 1200, 271, 4},  // 1084 + 44 + 25 = 1153; 5 would take 1435
      {1600, 1200, 241, 4},  // 964 + 44 + 25 = 1033; 5 would take 1285
      {1366, 768, 271, 2},   // 542 + 32 + 25 = 599; 3 would take 874
      {1366, 740, 271, 2},   // less a 28-pixel panel
      {1366, 768, 241, 2},   // 482 + 32 + 25 = 539; 3 would take 784
      {1024, 600, 271, 2},   // 599: one pixel to spare
      {1024, 573, 271, 1},   // less a 27-pixel panel: 2 no longer fits
      {1024, 600, 241, 2},
      {1920, 1080, 271, 3},  // 813 + 36 + 25 = 874
      {3840, 2160, 271, 6},  // the largest there is
      {800, 480, 271, 1},
      {200, 200, 271, 1},    // nothing fits: the smallest rather than none
      {700, 2000, 271, 2},   // the width decides: 3 is 722 wide
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::LargestZoomWithin(Calculator(c.clientHeight), {c.width, c.height}, 6), c.zoom)
        << c.width << "x" << c.height << ", client height " << c.clientHeight;
  // Never past the largest zoom asked for.
  EXPECT_EQ(host::LargestZoomWithin(Calculator(271), {3840, 2160}, 4), 4);
}

// A size the desktop asks for (without the frame) comes to the largest zoom
// whose window fits in it, never one that does not fit the screen.
TEST(WindowFitTest, AResizeComesToTheLargestWholeZoomThatFitsIt) {
  const WindowShape shape = Calculator(271);
  struct Case {
    int32_t width, height, fitting;
    int32_t zoom;
  } const cases[] = {
      {480, 574, 4, 2},    // exactly zoom 2
      {479, 574, 4, 1},    // a pixel short of it
      {480, 573, 4, 1},
      {700, 1000, 4, 2},   // wider than 2, not yet 3
      {720, 849, 4, 3},    // exactly 3
      {2000, 2000, 4, 4},  // larger than the screen allows: the fitting zoom
      {2000, 2000, 1, 1},
      {10, 10, 4, 1},      // smaller than anything: the smallest
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::ZoomForRequestedSize(shape, {c.width, c.height}, c.fitting), c.zoom)
        << c.width << "x" << c.height << " fitting " << c.fitting;
}

TEST(WindowFitTest, TheSnappedWindowKeepsTheEdgesTheDesktopKept) {
  const FitRect before{100, 50, 480, 574};
  const FitSize snapped{720, 849};
  struct Case {
    const char* what;
    FitRect requested;
    int32_t x, y;
  } const cases[] = {
      {"the bottom-right corner dragged", {100, 50, 800, 900}, 100, 50},
      {"the top-left corner dragged", {0, 0, 580, 624}, 580 - 720, 624 - 849},
      {"the left edge dragged", {-300, 50, 880, 574}, 580 - 720, 50 + (574 - 849) / 2},
      {"maximised", {0, 0, 1366, 740}, (1366 - 720) / 2, (740 - 849) / 2},
  };
  for (const Case& c : cases) {
    const FitRect r = host::SnappedPlace(before, c.requested, snapped);
    EXPECT_EQ(r.x, c.x) << c.what;
    EXPECT_EQ(r.y, c.y) << c.what;
    EXPECT_EQ(r.width, snapped.width) << c.what;
    EXPECT_EQ(r.height, snapped.height) << c.what;
  }
}

// Two monitors side by side, the left one with a panel at the top.
TEST(WindowFitTest, ASavedPlaceIsKeptOnlyWhileAScreenHoldsIt) {
  const std::vector<FitRect> screens{{0, 28, 1366, 740}, {1366, 0, 1600, 1200}};
  struct Case {
    const char* what;
    FitRect saved;
    int screen;
  } const cases[] = {
      {"on the left screen", {100, 100, 482, 599}, 0},
      {"on the right screen", {1500, 200, 962, 1153}, 1},
      {"across both, its centre on the right", {1000, 100, 962, 599}, 1},
      {"partly off the left edge, its centre on", {-200, 100, 482, 599}, 0},
      {"its centre under the panel", {100, -290, 482, 599}, -1},
      {"on a third screen that is gone", {3200, 100, 482, 599}, -1},
      {"below both", {100, 1300, 482, 599}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(host::ScreenHolding(c.saved, screens), c.screen) << c.what;
  EXPECT_EQ(host::ScreenHolding({100, 100, 482, 599}, {}), -1);
}

TEST(WindowFitTest, AWindowPartlyOffItsScreenIsMovedTheLeastToLieWithinIt) {
  const FitRect area{0, 28, 1366, 740};
  struct Case {
    FitRect window;
    int32_t x, y;
  } const cases[] = {
      {{100, 100, 482, 599}, 100, 100},      // inside: where it is
      {{-50, 100, 482, 599}, 0, 100},        // off the left
      {{1000, 100, 482, 599}, 1366 - 482, 100},  // off the right
      {{100, 0, 482, 599}, 100, 28},         // under the panel
      {{100, 500, 482, 599}, 100, 768 - 599},  // off the bottom
      {{100, 100, 1500, 900}, 0, 28},        // larger than the area: its top-left inside
  };
  for (const Case& c : cases) {
    const FitRect r = host::KeptWithin(c.window, area);
    EXPECT_EQ(r.x, c.x) << c.window.x << "," << c.window.y;
    EXPECT_EQ(r.y, c.y) << c.window.x << "," << c.window.y;
  }
}

}  // namespace
