// The pixel primitives of drawing surfaces: each sets exactly the pixels it
// names, in device pixels.
#include <string>
#include <vector>

#include "host/draw_surface.h"
#include "tests/support/gui_test.h"

namespace {

// Draws small shapes on an 8 x 6 bitmap and compares the result pixel by pixel. Picture() turns a
// surface into rows of characters, so an expected image can be read in the source as a drawing.
// The fixture gives each test a new surface, which starts out white, while the clip and the text
// and background colours are state of the surface that stays set for later calls. Brushes, pens,
// fonts and further bitmaps belong to the test that creates them and are destroyed there.
constexpr HostColour kRed = 0xFF0000;
constexpr HostColour kBlue = 0x0000FF;

// The surface as rows of characters: '.' white, '#' black, 'r' red, 'b' blue,
// 'c' cyan (inverted red).
std::vector<std::string> Picture(const HostSurface* s, int32_t w, int32_t h) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < h; ++y) {
    std::string row;
    for (int32_t x = 0; x < w; ++x) {
      HostColour c = HostGetPixel(s, x, y);
      // Any other colour becomes '?', which no expected picture contains, so a blended or slightly
      // wrong pixel fails the comparison.
      row += c == kHostWhite ? '.' : c == kHostBlack ? '#' : c == kRed ? 'r' : c == kBlue ? 'b' : c == 0x00FFFF ? 'c' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

class SurfacesTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    s_ = HostCreateBitmap(8, 6);
    ASSERT_NE(s_, nullptr);
  }
  void TearDown() override {
    HostDestroyBitmap(s_);
    GuiTest::TearDown();
  }
  HostSurface* s_ = nullptr;
};

TEST_F(SurfacesTest, FillsExcludeTheRightAndBottomEdgesAndRespectTheClip) {
  HostBrush* red = HostCreateSolidBrush(kRed);
  // Right and bottom are exclusive: {1, 1, 4, 3} covers columns 1 to 3 of rows 1 and 2.
  HostFillRect(s_, HostRect{1, 1, 4, 3}, red);
  HostRect clip{5, 0, 7, 2};
  // The fill that follows asks for the whole surface, but only columns 5 and 6 of rows 0 and 1 may
  // change.
  HostSetClip(s_, &clip);
  HostFillRect(s_, HostRect{0, 0, 8, 6}, red);
  // A null clip lifts the limit. With the clip still set, the inversion of columns 3 to 5 in rows
  // 2 and 3 would change nothing.
  HostSetClip(s_, nullptr);
  HostInvertRect(s_, HostRect{3, 2, 6, 4});
  HostDestroyBrush(red);
  EXPECT_EQ(Picture(s_, 8, 6), (std::vector<std::string>{".....rr.",  //
                                                         ".rrr.rr.",  //
                                                         ".rrc##..",  //
                                                         "...###..",  //
                                                         "........",  //
                                                         "........"}));
}

TEST_F(SurfacesTest, PolylinesLeaveOutTheirLastPoint) {
  HostPen* pen = HostCreatePen(0, 1, kHostBlack);
  const HostPoint corner[] = {{0, 0}, {4, 0}, {4, 3}};
  // The corner (4, 0) is drawn because the second segment starts there; only the end (4, 3) stays
  // white. The diagonal below likewise sets (0, 5), (1, 4) and (2, 3) but not (3, 2).
  HostPolyline(s_, corner, 3, pen);
  const HostPoint diagonal[] = {{0, 5}, {3, 2}};
  HostPolyline(s_, diagonal, 2, pen);
  HostDestroyPen(pen);
  EXPECT_EQ(Picture(s_, 8, 6), (std::vector<std::string>{"#####...",  //
                                                         "....#...",  //
                                                         "....#...",  //
                                                         "..#.....",  //
                                                         ".#......",  //
                                                         "#......."}));
}

TEST_F(SurfacesTest, PatternsAlignToTheOriginAndTakeTheTextAndBackgroundColours) {
  const uint8_t stripes[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
  HostBrush* brush = HostCreatePatternBrush(stripes);
  HostSetTextColour(s_, kRed);
  HostSetBackColour(s_, kBlue);
  // The pattern is a checkerboard counted from the surface's origin: where x + y is even the text
  // colour appears, elsewhere the background colour. So (1, 1) is red, (2, 1) blue and (1, 2)
  // blue.
  HostFillRect(s_, HostRect{1, 1, 5, 3}, brush);
  HostDestroyBrush(brush);
  EXPECT_EQ(Picture(s_, 8, 3), (std::vector<std::string>{"........",  //
                                                         ".rbrb...",  //
                                                         ".brbr..."}));
}

TEST_F(SurfacesTest, CopiesKeepInvertOrColourisePixels) {
  HostSurface* glyph = HostCreateBitmap(3, 2);
  // The source is white but for a black pixel at (1, 0) and a red one at (2, 1), so each copy mode
  // meets white, black and a colour.
  HostSetPixel(glyph, 1, 0, kHostBlack);
  HostSetPixel(glyph, 2, 1, kRed);
  HostBlit(s_, 0, 0, 3, 2, glyph, 0, 0, HostBlitMode::kCopy);
  HostBlit(s_, 4, 0, 3, 2, glyph, 0, 0, HostBlitMode::kInvert);
  HostSetTextColour(s_, kRed);
  HostSetBackColour(s_, kBlue);
  // Colourising gives black pixels the text colour and the others the background colour. The first
  // row turns into "brb", and in the second the red source pixel becomes blue just as the white
  // ones do.
  HostBlit(s_, 0, 3, 3, 2, glyph, 0, 0, HostBlitMode::kColourise);
  // Starts at column 6 with a width of 3, so only source columns 1 and 2 land on the surface; the
  // third would fall on column 8.
  HostBlit(s_, 6, 3, 3, 2, glyph, 1, 0, HostBlitMode::kColourise);  // clipped at the edge
  HostDestroyBitmap(glyph);
  EXPECT_EQ(Picture(s_, 8, 5)[0], ".#..#.#.");
  EXPECT_EQ(Picture(s_, 8, 5)[3], "brb...rb");
  EXPECT_EQ(Picture(s_, 8, 5)[4], "bbb...bb");
  EXPECT_EQ(HostGetPixel(s_, 6, 1), 0x00FFFFu);  // red inverted
}

// A copy takes only what lies in the source, in the target and in its clip;
// within one surface it copies left to right, a pixel at a time.
TEST_F(SurfacesTest, CopiesKeepToTheSourceTheTargetAndTheClip) {
  HostSurface* glyph = HostCreateBitmap(3, 2);
  HostBrush* red = HostCreateSolidBrush(kRed);
  HostFillRect(glyph, HostRect{0, 0, 3, 2}, red);
  HostDestroyBrush(red);
  // Only target pixels (0, 0) and (1, 0) exist here; they take source pixels (1, 1) and (2, 1).
  HostBlit(s_, -1, -1, 3, 2, glyph, 0, 0, HostBlitMode::kCopy);  // off the top left corner
  // From source column 1 only 2 x 2 pixels remain, so the copy stops there and column 7 and row 2
  // stay white.
  HostBlit(s_, 5, 0, 4, 3, glyph, 1, 0, HostBlitMode::kCopy);    // wider and taller than the source's rest
  HostRect clip{2, 3, 4, 4};
  HostSetClip(s_, &clip);
  HostBlit(s_, 1, 3, 3, 2, glyph, 0, 0, HostBlitMode::kCopy);
  HostSetClip(s_, nullptr);
  HostSetPixel(s_, 0, 5, kRed);
  // Source and target overlap, shifted by one. Each step reads the pixel the step before has just
  // written, so the single red pixel spreads to the end of the row; a copy through a buffer would
  // give only "rr".
  HostBlit(s_, 1, 5, 7, 1, s_, 0, 5, HostBlitMode::kCopy);
  HostDestroyBitmap(glyph);
  EXPECT_EQ(Picture(s_, 8, 6), (std::vector<std::string>{"rr...rr.",  //
                                                         ".....rr.",  //
                                                         "........",  //
                                                         "..rr....",  //
                                                         "........",  //
                                                         "rrrrrrrr"}));
}

TEST_F(SurfacesTest, BitmapResourcesAreCopiesFoundById) {
  EXPECT_EQ(HostLoadBitmap(3526), nullptr);
  EXPECT_EQ(HostLastError(), kHostErrorNoResource);
  HostSetPixel(s_, 2, 2, kRed);
  HostAddBitmapResource(60000, s_);
  HostSurface* loaded = HostLoadBitmap(60000);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(HostSurfaceWidth(loaded), 8);
  EXPECT_EQ(HostGetPixel(loaded, 2, 2), kRed);
  // The loaded surface is the caller's to destroy; s_ is a separate one, which TearDown destroys.
  HostDestroyBitmap(loaded);
}

TEST_F(SurfacesTest, PlatformTextIsDrawnInExactlyTwoColours) {
  HostFont* font = HostCreateFont(u"Arial", 12, 400, false, false);
  ASSERT_NE(font, nullptr);
  EXPECT_GE(HostFontHeight(font), 12);
  EXPECT_GT(HostFontAscent(font), 0);
  const int32_t width = HostTextWidth(font, u"Skin:", 5);
  EXPECT_GT(width, 15);
  HostSurface* big = HostCreateBitmap(60, 20);
  HostSetTextColour(big, kRed);
  HostSetBackColour(big, kBlue);
  HostDrawText(big, font, 2, 1, u"Skin:", 5);
  int red = 0, blue = 0, other = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 60; ++x) {
      HostColour c = HostGetPixel(big, x, y);
      red += c == kRed;
      blue += c == kBlue;
      // Smoothed glyph edges would be mixtures of red and blue and would count here. White is let
      // through because the surface around the text cell keeps it.
      other += c != kRed && c != kBlue && c != kHostWhite;
      // The cell is filled exactly: nothing left of x or above y.
      if (x < 2 || y < 1 || x >= 2 + width || y >= 1 + HostFontHeight(font)) {
        EXPECT_EQ(c, kHostWhite);
      }
    }
  EXPECT_GT(red, 10);
  EXPECT_GT(blue, 10);
  EXPECT_EQ(other, 0);
  // The face name is matched without regard to case.
  HostFont* again = HostCreateFont(u"arial", 12, 400, false, false);
  EXPECT_EQ(HostTextWidth(again, u"Skin:", 5), width);
  HostDestroyFont(again);
  HostDestroyFont(font);
  HostDestroyBitmap(big);
}

}  // namespace
