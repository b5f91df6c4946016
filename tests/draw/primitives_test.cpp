// The drawing service's primitives set exactly the pixels they state, after
// converting logical units (4 to a device pixel on this screen).
#include <string>
#include <vector>

#include "tests/support/gui_test.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/widgets/geometry.h"

namespace {

// Draws small shapes on an offscreen bitmap and reads the pixels back to check exact coverage,
// edges, clipping, copying and the caches of drawing objects. Coordinates passed to the drawing
// calls are logical, while those read back are device pixels, so 4 logical units make one pixel.
// The fixture gives each test its own bitmap as the drawing target, with black on white selected.
// Helpers turn the result into a text row or a list of pixels that are not white.
constexpr ColourValue kRed = MakeColour(255, 0, 0);
constexpr ColourValue kBlue = MakeColour(0, 0, 255);

class PrimitivesTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    GeometryReset();
    drawReset();
    Status status = ERR_NONE;
    bitmap_ = createOffscreen(24 * 4, 24 * 4, &status);
    // Stops before a failed bitmap could become the target; the test body is then skipped.
    ASSERT_EQ(status, ERR_NONE);
    setTarget(bitmap_);
    setForeColour(MakeColour(0, 0, 0));
    // White background makes eraseRect restore what Set counts as untouched, so tests can clear
    // the bitmap between cases.
    setBackColour(MakeColour(255, 255, 255));
  }
  void TearDown() override {
    releaseOffscreen(bitmap_);
    drawReset();
    GuiTest::TearDown();
  }
  // Device pixels as text: '#' black, 'r' red, 'b' blue, '.' white.
  std::string Row(int32_t y, int32_t from, int32_t to) {
    std::string row;
    for (int32_t x = from; x < to; ++x) {
      HostColour c = HostGetPixel(bitmap_, x, y);
      // A colour outside these four becomes '?', so a wrong shade fails the string comparison
      // instead of passing as blank.
      row += c == kHostBlack ? '#' : c == 0xFF0000 ? 'r' : c == 0x0000FF ? 'b' : c == kHostWhite ? '.' : '?';
    }
    return row;
  }
  // Scans row by row from the top, left to right. Callers compare whole vectors, so expected
  // pixels must be listed in that order, whichever way the shape was drawn.
  std::vector<std::pair<int, int>> Set(int32_t w = 24, int32_t h = 24) {
    std::vector<std::pair<int, int>> set;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (HostGetPixel(bitmap_, x, y) != kHostWhite) set.emplace_back(x, y);
    return set;
  }
  // Starts null because googletest runs TearDown even when SetUp stops early.
  HostSurface* bitmap_ = nullptr;
};

TEST_F(PrimitivesTest, ColourValuesCarryRedGreenAndBlueAboveTheIndexByte) {
  // The 0x99 goes into the low byte and must not reach the host colour.
  EXPECT_EQ(ToHostColour(MakeColour(0x12, 0x34, 0x56) | 0x99), 0x123456u);
}

TEST_F(PrimitivesTest, FillAndEraseCoverTheRectangleWithoutItsRightAndBottomEdges) {
  setForeColour(kRed);
  setBackColour(kBlue);
  fillRect(Rect{4, 4, 16, 12});    // device 1,1 to 4,3
  eraseRect(Rect{8, 8, 12, 20});   // device 2,2 to 3,5
  EXPECT_EQ(Row(0, 0, 6), "......");
  EXPECT_EQ(Row(1, 0, 6), ".rrr..");
  EXPECT_EQ(Row(2, 0, 6), ".rbr..");
  EXPECT_EQ(Row(4, 0, 6), "..b...");
  EXPECT_EQ(Row(5, 0, 6), "......");
}

TEST_F(PrimitivesTest, AFrameLiesOnTheFirstColumnAndRowAndJustPastTheOthers) {
  frameRect(Rect{40, 40, 80, 80});  // device 10, 10, 20, 20
  for (int32_t i = 10; i <= 20; ++i) {
    EXPECT_EQ(HostGetPixel(bitmap_, i, 10), kHostBlack) << i;
    EXPECT_EQ(HostGetPixel(bitmap_, i, 20), kHostBlack) << i;
    EXPECT_EQ(HostGetPixel(bitmap_, 10, i), kHostBlack) << i;
    EXPECT_EQ(HostGetPixel(bitmap_, 20, i), kHostBlack) << i;
  }
  // An 11 by 11 outline has 4 * 11 - 4 = 40 pixels, the corners being counted once.
  EXPECT_EQ(Set().size(), 40u);  // nothing else
}

TEST_F(PrimitivesTest, StraightLinesIncludeTheirEndPointAndOthersLeaveItOut) {
  struct Case {
    Rect line;  // x1, y1, x2, y2 in logical units
    std::vector<std::pair<int, int>> pixels;
  };
  // Horizontal and vertical lines reach their end in both directions: 0 to 12 gives pixels 0 to 3.
  // The diagonal stops at 2,2, without 3,3. A line of no length still sets one pixel.
  const Case cases[] = {
      {{0, 0, 12, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{12, 4, 0, 4}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
      {{8, 16, 8, 4}, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
      {{0, 0, 12, 12}, {{0, 0}, {1, 1}, {2, 2}}},
      {{4, 4, 4, 4}, {{1, 1}}},
  };
  for (const Case& c : cases) {
    eraseRect(Rect{0, 0, 96, 96});
    drawLine(c.line.left, c.line.top, c.line.right, c.line.bottom);
    EXPECT_EQ(Set(), c.pixels) << c.line.left << "," << c.line.top << " to " << c.line.right << "," << c.line.bottom;
  }
}

TEST_F(PrimitivesTest, DottedLinesSetEveryOtherPixelFromTheFirstPointShortOfTheSecond) {
  struct Case {
    Rect line;
    std::vector<std::pair<int, int>> pixels;
  };
  // From device 0 to 4 pixels 1 and 3 are set, and the reverse direction gives the same two. A
  // line one pixel long therefore sets nothing, and a diagonal comes out solid, as with drawLine.
  const Case cases[] = {
      {{0, 0, 0, 16}, {{0, 1}, {0, 3}}},
      {{0, 16, 0, 0}, {{0, 1}, {0, 3}}},
      {{0, 8, 20, 8}, {{1, 2}, {3, 2}}},
      {{0, 0, 0, 4}, {}},
      {{0, 0, 12, 12}, {{0, 0}, {1, 1}, {2, 2}}},
  };
  for (const Case& c : cases) {
    eraseRect(Rect{0, 0, 96, 96});
    drawDottedLine(c.line.left, c.line.top, c.line.right, c.line.bottom);
    EXPECT_EQ(Set(), c.pixels) << c.line.left << "," << c.line.top << " to " << c.line.right << "," << c.line.bottom;
  }
}

TEST_F(PrimitivesTest, InversionAndItsInsetFormWorkInDevicePixels) {
  invertRect(Rect{0, 0, 8, 4});  // device 0,0 to 2,1
  EXPECT_EQ(Row(0, 0, 4), "##..");
  // Shrinking by one logical unit: 41 and 79 truncate to 10 and 19.
  invertRectInset(Rect{40, 40, 80, 80});
  EXPECT_EQ(HostGetPixel(bitmap_, 10, 10), kHostBlack);
  EXPECT_EQ(HostGetPixel(bitmap_, 18, 18), kHostBlack);
  // The inset right edge, 19, is exclusive, so 18 is the last inverted column. A plain invertRect
  // of this rectangle would also cover 19.
  EXPECT_EQ(HostGetPixel(bitmap_, 19, 18), kHostWhite);
}

TEST_F(PrimitivesTest, PatternsTakeTheForegroundForSetBitsAndTheBackgroundForClearOnes) {
  const uint8_t grey[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  setForeColour(kRed);
  setBackColour(kBlue);
  setPattern(grey);
  fillPattern(Rect{4, 0, 20, 8});  // device 1,0 to 5,2
  // The pattern is aligned to the bitmap, not to the rectangle's corner: 0xAA has its top bit set
  // for column 0, so column 1, where the fill starts, takes the clear bit and is blue.
  EXPECT_EQ(Row(0, 0, 6), ".brbr.");
  EXPECT_EQ(Row(1, 0, 6), ".rbrb.");
}

TEST_F(PrimitivesTest, ClippingLimitsDrawingUntilCleared) {
  setForeColour(kRed);
  clipTo(Rect{8, 0, 16, 4});
  fillRect(Rect{0, 0, 24, 4});
  clearClip();
  // Lies wholly outside the earlier clip of columns 2 and 3 in row 0, so it shows only if
  // clearClip worked.
  fillRect(Rect{0, 4, 8, 8});
  EXPECT_EQ(Row(0, 0, 6), "..rr..");
  EXPECT_EQ(Row(1, 0, 6), "rr....");
}

TEST_F(PrimitivesTest, OffscreenBitmapsCopyUnchanged) {
  Status status = ERR_NONE;
  HostSurface* off = createOffscreen(16, 16, &status);
  ASSERT_NE(off, nullptr);
  HostSurface* previous = setTarget(off);
  EXPECT_EQ(previous, bitmap_);
  setForeColour(kRed);
  fillRect(Rect{4, 4, 8, 8});
  // Drawing returns to the main bitmap before the copy, and off is released only once it is no
  // longer the target.
  setTarget(bitmap_);
  copyBitmap(off, Rect{0, 0, 12, 8}, 40, 0);  // device 3x2 to 10,0
  releaseOffscreen(off);
  EXPECT_EQ(Row(0, 9, 14), ".....");
  // The red pixel at 1,1 of the source lands at 10 + 1 = 11, the third character of a row starting
  // at 9.
  EXPECT_EQ(Row(1, 9, 14), "..r..");
  EXPECT_EQ(createOffscreen(0, 16, &status), nullptr);
  EXPECT_NE(status, ERR_NONE);
  drawBitmap(64000, 0, 0);  // missing: nothing drawn
  // The one pixel is the copied red one, so the missing bitmap added nothing.
  EXPECT_EQ(Set().size(), 1u);
}

TEST_F(PrimitivesTest, BrushAndPenCachesHoldSixteenAndThirtyTwoAndCanBeEmptied) {
  for (uint8_t i = 0; i < 20; ++i) {
    setForeColour(MakeColour(i, 0, 0));
    fillRect(Rect{0, 0, 4, 4});
    frameRect(Rect{0, 0, 8, 8});
  }
  EXPECT_EQ(drawCachedBrushes(), 16u);
  // Twenty colours overflow the 16 brushes but fit the 32 pens. The exact count needs a pen cache
  // that was empty at the start.
  EXPECT_EQ(drawCachedPens(), 20u);
  // Past the cache the colour is still right.
  EXPECT_EQ(HostGetPixel(bitmap_, 0, 0), 0x130000u);
  for (uint8_t i = 20; i < 40; ++i) {
    setForeColour(MakeColour(i, 0, 0));
    drawLine(0, 0, 4, 0);
  }
  // Twenty more colours make 40 in all, so the pen count stops at its limit.
  EXPECT_EQ(drawCachedPens(), 32u);
  // The line includes its end, pixel 1, drawn in the last colour: 39 is 0x27.
  EXPECT_EQ(HostGetPixel(bitmap_, 1, 0), 0x270000u);
  releaseDrawingObjects();
  EXPECT_EQ(drawCachedBrushes(), 0u);
  EXPECT_EQ(drawCachedPens(), 0u);
  // Drawing after the release must create its objects again.
  setForeColour(kBlue);
  fillRect(Rect{0, 0, 4, 4});
  EXPECT_EQ(HostGetPixel(bitmap_, 0, 0), 0x0000FFu);
}

}  // namespace
