// Bitmap fonts and the text routines, on fixture fonts whose pixels the test
// states: glyph lookup, metrics in logical units, fitting, alignment, label
// centring on whole device pixels, escapes and stacked labels.
#include <string>
#include <vector>

#include "tests/draw/nfnt_fixture.h"
#include "tests/support/gui_test.h"
#include "ui/draw/bitmap_font.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"
#include "ui/draw/text.h"
#include "ui/widgets/geometry.h"

namespace {

constexpr uint8_t kText = 0, kGlyphs = 1;

class TextTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    GeometryReset();
    drawReset();
    releaseFonts();
    ASSERT_EQ(fontLoadBitmap(kText, TextFixture()), ERR_NONE);
    ASSERT_EQ(fontLoadBitmap(kGlyphs, GlyphFixture()), ERR_NONE);
    Status status = ERR_NONE;
    bitmap_ = createOffscreen(32 * 4, 24 * 4, &status);
    ASSERT_NE(bitmap_, nullptr);
    setTarget(bitmap_);
    setTextColour(MakeColour(0, 0, 0));
    setBackColour(MakeColour(0, 0, 255));
  }
  void TearDown() override {
    releaseOffscreen(bitmap_);
    releaseFonts();
    drawReset();
    GuiTest::TearDown();
  }
  // '#' ink (black), 'b' glyph cell background (blue), '.' untouched.
  std::string Row(int32_t y, int32_t from, int32_t to) {
    std::string row;
    for (int32_t x = from; x < to; ++x) {
      HostColour c = HostGetPixel(bitmap_, x, y);
      row += c == kHostBlack ? '#' : c == 0x0000FF ? 'b' : c == kHostWhite ? '.' : '?';
    }
    return row;
  }
  // The leftmost and topmost ink pixel.
  std::pair<int, int> FirstInk(int32_t fromX = 0) {
    for (int32_t x = fromX; x < 32; ++x)
      for (int32_t y = 0; y < 24; ++y)
        if (HostGetPixel(bitmap_, x, y) == kHostBlack) return {x, y};
    return {-1, -1};
  }
  HostSurface* bitmap_ = nullptr;
};

TEST_F(TextTest, GlyphLookupFallsBackToTheMissingGlyph) {
  const BitmapFont* f = fontBitmap(kText);
  ASSERT_NE(f, nullptr);
  struct Case {
    char16_t c;
    int32_t column, width, advance, offset;
  };
  const Case cases[] = {
      {u'A', 0, 3, 4, 0}, {u'B', 3, 2, 3, 1}, {u'D', 5, 1, 2, 0},
      {u'C', 6, 2, 3, 0},  // entry -1
      {u'@', 6, 2, 3, 0},  // below the range
      {u'E', 6, 2, 3, 0},  // above it
      {u'\u20AC', 6, 2, 3, 0},
  };
  for (const Case& c : cases) {
    Glyph g = bitmapFontGlyph(*f, c.c);
    EXPECT_EQ(g.column, c.column) << static_cast<int>(c.c);
    EXPECT_EQ(g.width, c.width) << static_cast<int>(c.c);
    EXPECT_EQ(g.advance, c.advance) << static_cast<int>(c.c);
    EXPECT_EQ(g.offset, c.offset) << static_cast<int>(c.c);
  }
}

TEST_F(TextTest, MalformedFontsAreRefusedAndCannotBeSelected) {
  std::vector<uint8_t> bytes = TextFixture();
  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 3);
  EXPECT_EQ(fontLoadBitmap(2, cut), ERR_FONT_MALFORMED);
  std::vector<uint8_t> backwards = bytes;
  backwards[26 + 6 + 2 * 1 + 1] = 9;  // the second location past the third
  EXPECT_EQ(fontLoadBitmap(2, backwards), ERR_FONT_MALFORMED);
  EXPECT_EQ(fontLoadBitmap(2, std::vector<uint8_t>(10, 0)), ERR_FONT_MALFORMED);
  setFont(kText);
  EXPECT_EQ(setFont(2), kText);
  EXPECT_EQ(currentFont(), kText);
}

TEST_F(TextTest, MetricsAreInLogicalUnits) {
  setFont(kText);
  EXPECT_EQ(fontHeight(), 12);
  EXPECT_EQ(fontAscent(), 12);
  EXPECT_EQ(charWidth(u'A'), 16);
  EXPECT_EQ(charWidth(u'C'), 12);  // the missing glyph's advance
  EXPECT_EQ(textWidth(u"ABD", 3), 36);
}

TEST_F(TextTest, CharactersCopyInkInTheTextColourAndTheirCellInTheBackground) {
  setFont(kText);
  drawChars(u"ABz", 3, 8, 4);  // device 2, 1
  EXPECT_EQ(Row(0, 0, 14), "..............");
  // A at 2; B at 6 drawn from 7 (offset 1); the missing glyph at 9.
  EXPECT_EQ(Row(1, 0, 14), "..#b#..####...");
  EXPECT_EQ(Row(2, 0, 14), "..b#b..#b##...");
  EXPECT_EQ(Row(3, 0, 14), "..#b#..####...");
  EXPECT_EQ(Row(4, 0, 14), "..............");
}

TEST_F(TextTest, FittingStopsAtLineFeedsDropsTrailingBlanksAndShortens) {
  setFont(kText);
  struct Case {
    std::u16string text;
    int32_t width;
    uint32_t count;
    int32_t fittedWidth;
    bool truncated;
  };
  const Case cases[] = {
      {u"ABD", 100, 3, 36, false}, {u"ABD", 28, 2, 28, true}, {u"AB  ", 1000, 2, 28, true},
      {u"A\tB", 1000, 3, 40, false}, {u"A\nB", 1000, 1, 16, true}, {u"ABD", 15, 0, 0, true},
  };
  for (const Case& c : cases) {
    int32_t width = c.width;
    uint32_t count = static_cast<uint32_t>(c.text.size());
    EXPECT_EQ(fitText(c.text.c_str(), &width, &count), c.truncated);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(width, c.fittedWidth);
  }
}

TEST_F(TextTest, TextInARectangleIsAlignedAndTheRestErased) {
  setFont(kText);
  const Rect r{0, 0, 80, 12};  // device 20 x 3; "AB" is 7 device pixels
  drawTextInRect(u"AB", 2, r, 0);
  EXPECT_EQ(Row(1, 0, 20), "b#b..#bbbbbbbbbbbbbb");
  // 52 free: 26 on the left (device 6). Columns the text leaves alone keep
  // what was there.
  drawTextInRect(u"AB", 2, r, 1);
  EXPECT_EQ(Row(1, 0, 20), "bbbbbbb#bbb#bbbbbbbb");
  drawTextInRect(u"AB", 2, r, 2);
  EXPECT_EQ(Row(1, 0, 20), "bbbbbbbbbbbbbb#bbb#b");
  eraseRect(Rect{0, 0, 128, 96});
  drawTextInRect(u"AB", 2, Rect{0, 0, 8, 12}, 0);  // nothing fits: nothing drawn
  EXPECT_EQ(Row(1, 0, 4), "bbbb");
}

TEST_F(TextTest, LabelsAreCentredOnWholeDevicePixelsAsTheFormulaGives) {
  setFont(kText);
  // "AD" is 6 device pixels. In 13 (an odd 7 free) the formula rounds the half
  // pixel up: the label starts at 4. In 12 it starts at 3.
  struct Case {
    int32_t width, height;
    std::pair<int, int> ink;
  };
  const Case cases[] = {{52, 24, {4, 2}}, {48, 24, {3, 2}}, {48, 20, {3, 1}}, {16, 24, {0, 2}}};
  for (const Case& c : cases) {
    eraseRect(Rect{0, 0, 128, 96});
    drawLabel(kText, kGlyphs, u"AD", Rect{0, 0, c.width, c.height});
    EXPECT_EQ(FirstInk(), c.ink) << c.width << "x" << c.height;
  }
  EXPECT_EQ(currentFont(), kText);  // the previous font comes back
  EXPECT_EQ(labelWidth(kText, kGlyphs, u"AD"), 24);
}

TEST_F(TextTest, EscapedCharactersComeFromTheGlyphFontWithTheirOwnTop) {
  setFont(kGlyphs);
  // "A" then glyph "x": 16 + 16 - 1 = 31 wide. In 80 x 40 the start is
  // 4 * ((80 + 4 - 31) / 2 / 4) = 24 (device 6); text tops at device 4, glyph tops at 3.
  EXPECT_EQ(labelWidth(kText, kGlyphs, u"A\\x"), 31);
  drawLabel(kText, kGlyphs, u"A\\x", Rect{0, 0, 80, 40});
  EXPECT_EQ(FirstInk(), (std::pair<int, int>{6, 4}));
  EXPECT_EQ(FirstInk(9), (std::pair<int, int>{10, 3}));
  EXPECT_EQ(Row(7, 10, 13), "#b#");  // the glyph's last row
  EXPECT_EQ(currentFont(), kGlyphs);
  // A backslash at the end is a character of the text font (the missing glyph here).
  eraseRect(Rect{0, 0, 128, 96});
  drawLabel(kText, kGlyphs, u"D\\", Rect{0, 0, 40, 12});
  EXPECT_EQ(FirstInk(), (std::pair<int, int>{3, 0}));
}

TEST_F(TextTest, StackedLabelsCentreEachCharacterAndTheColumn) {
  // Heights with one pixel between: 12 + 4, 20 + 4, 12 + 4 = 56 in 80:
  // the column starts at 4 * ((80 + 4 - 56) / 2 / 4) = 12 (device 3).
  drawStackedLabel(kText, kGlyphs, u"A\\xD", Rect{0, 0, 40, 80});
  EXPECT_EQ(Row(3, 0, 10), "...#b#....");   // A at device 3
  EXPECT_EQ(Row(7, 0, 10), "...#b#....");   // x at device 3, top 7
  EXPECT_EQ(Row(13, 0, 10), "....#.....");  // D at device 4, top 13
  EXPECT_EQ(Row(16, 0, 10), "..........");
  // Taller than the rectangle: from the top, and nothing past the bottom.
  eraseRect(Rect{0, 0, 128, 96});
  drawStackedLabel(kText, kGlyphs, u"AAAA", Rect{0, 0, 40, 20});
  EXPECT_EQ(Row(0, 0, 10), "bbb#b#bbbb");
  EXPECT_EQ(Row(4, 0, 10), "bbb#b#bbbb");
  EXPECT_EQ(Row(5, 0, 10), "bbbbbbbbbb");
}

// The screen's bitmap fonts are built from their resources on first use; a
// font loaded before that first use replaces the screen's, and a later
// loadFonts brings the screen's back.
TEST_F(TextTest, AFontLoadedBeforeTheScreensFontIsUsedReplacesIt) {
  BitmapFont fixture{};
  ASSERT_EQ(bitmapFontBuild(GlyphFixture(), &fixture), ERR_NONE);
  loadFonts();
  ASSERT_NE(fontBitmap(1), nullptr);
  const int32_t screens = fontBitmap(1)->rectHeight;
  ASSERT_NE(screens, fixture.rectHeight);

  loadFonts();
  ASSERT_EQ(fontLoadBitmap(1, GlyphFixture()), ERR_NONE);
  ASSERT_NE(fontBitmap(1), nullptr);
  EXPECT_EQ(fontBitmap(1)->rectHeight, fixture.rectHeight);
  EXPECT_NE(fontBitmap(0), nullptr);  // the others still come from the resources

  loadFonts();
  ASSERT_NE(fontBitmap(1), nullptr);
  EXPECT_EQ(fontBitmap(1)->rectHeight, screens);
  releaseFonts();
  EXPECT_EQ(fontBitmap(1), nullptr);
  bitmapFontRelease(&fixture);
}

TEST_F(TextTest, PlatformFontsLoadForTheScreenAndDrawThroughTheSameCalls) {
  loadFonts();
  for (uint8_t n = 6; n < 10; ++n) EXPECT_TRUE(fontLoaded(n)) << static_cast<int>(n);
  EXPECT_NE(fontPlatformHandle(9), nullptr);
  setFont(6);
  EXPECT_GE(fontHeight(), 48);  // at least the 12 pixel character height
  EXPECT_GT(textWidth(u"Skin:", 5), 0);
  setTextColour(MakeColour(255, 0, 0));
  drawChars(u"8", 1, 0, 0);
  int red = 0;
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 12; ++x) red += HostGetPixel(bitmap_, x, y) == 0xFF0000;
  EXPECT_GT(red, 5);
  setFont(9);
  const int32_t tahoma = fontHeight();
  setFont(8);
  EXPECT_LT(fontHeight(), tahoma);
}

TEST_F(TextTest, TheSmallLabelFontIsDrawnWithThePixelsOfTheSmallTextFont) {
  loadFonts();
  ASSERT_EQ(fontResourceId(8, ScreenScaleClass()), fontResourceId(0, ScreenScaleClass()));
  EXPECT_NE(fontPlatformHandle(8), nullptr) << "native controls still get the face";
  auto drawn = [&](uint8_t font) {
    eraseRect(Rect{0, 0, 32 * 4, 24 * 4});
    setFont(font);
    drawChars(u"COG0Q", 5, 0, 0);
    std::vector<std::string> rows;
    for (int32_t y = 0; y < 24; ++y) rows.push_back(Row(y, 0, 32));
    return std::make_pair(textWidth(u"COG0Q", 5), rows);
  };
  const auto small = drawn(0);
  EXPECT_GT(small.first, 0);
  EXPECT_EQ(drawn(8), small);
  setFont(8);
  EXPECT_EQ(fontHeight(), 7 * OnePixel());
  // What the pixel art lacks (a set named "Größe") is drawn with the face,
  // not as the missing glyph.
  EXPECT_EQ(textWidth(u"\u00F6", 1), DeviceToLogical(HostTextWidth(fontPlatformHandle(8), u"\u00F6", 1)));
  auto umlaut = [&](uint8_t font) {
    setFont(font);
    eraseRect(Rect{0, 0, 32 * 4, 24 * 4});
    drawChars(u"\u00F6", 1, 0, 4);
    std::string rows;
    for (int32_t y = 0; y < 12; ++y) rows += Row(y, 0, 8) + "/";
    return rows;
  };
  const std::string withFace = umlaut(8);
  EXPECT_NE(withFace, umlaut(0)) << "font 0 alone draws its missing glyph";
  EXPECT_NE(withFace.find('#'), std::string::npos);
}

}  // namespace
