// The shape interpreter on an offscreen bitmap: which words run, where the
// rectangles land, and the eight-entry shape cache.
#include "ui/skin/shape_program.h"

#include <string>
#include <vector>

#include "platform/resources.h"
#include "resources/shape_notation.h"
#include "tests/support/gui_test.h"
#include "ui/draw/draw.h"
#include "ui/skin/colour_scheme.h"
#include "ui/skin/shape_cache.h"

namespace {

// A scheme whose colour i is (10 + i, 0, 0), so pixels tell which colour
// drew them, except 3 (white, light), 4 (the grey of luminance exactly 128)
// and 5 (black, dark).
std::vector<SkinColour> TestScheme() {
  std::vector<SkinColour> t(kSchemeEntries);
  for (uint8_t i = 0; i < kSchemeEntries; ++i) t[i] = {i, static_cast<uint8_t>(10 + i), 0, 0};
  t[3] = {0, 255, 255, 255};  // light
  t[4] = {0, 129, 129, 129};  // neither
  t[5] = {0, 0, 0, 0};        // dark
  return t;
}

class ShapeProgramTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    GeometryReset();
    drawReset();
    LayoutSetScaleClass(1);  // factor 4: one resource unit is one device pixel
    scheme_ = TestScheme();
    surface_ = HostCreateBitmap(40, 40);
    ASSERT_NE(surface_, nullptr);
    setTarget(surface_);
  }
  void TearDown() override {
    setTarget(nullptr);
    HostDestroyBitmap(surface_);
    GeometryReset();
    GuiTest::TearDown();
  }
  // Runs the program on origin rectangle O = device (10, 10)-(20, 20).
  void Run(const std::vector<int16_t>& program, bool pressed = false, const ShapeKey* key = nullptr) {
    runShapeProgram(program.data(), Rect{40, 40, 80, 80}, scheme_.data(), key, pressed);
  }
  // The red channel at a device pixel: 10 + the colour index that drew it.
  int Red(int x, int y) { return static_cast<int>(HostGetPixel(surface_, x, y) >> 16); }
  std::vector<SkinColour> scheme_;
  HostSurface* surface_ = nullptr;
};

// Fill a one-pixel marker at column x in colour c.
#define MARK(c, x) FG(c), FILL(x - 10, -10, -9, -9)

TEST_F(ShapeProgramTest, ConditionsRunOneBranchAndSkipNestedBlocksWhole) {
  struct Case {
    const char* name;
    std::vector<int16_t> program;
    bool pressed;
    std::string marks;  // for columns 0-7: the colour index drawn there, '.' for none
  };
  const std::vector<Case> cases = {
      {"true without else", {IF_PRESSED, MARK(1, 0), ENDIF, MARK(2, 1), END}, true, "12......"},
      {"false without else skips past its end-if",
       {IF_PRESSED, MARK(1, 0), ENDIF, MARK(2, 1), END}, false, ".2......"},
      {"false runs the else part", {IF_PRESSED, MARK(1, 0), ELSE, MARK(2, 1), ENDIF, MARK(6, 2), END}, false,
       ".26....."},
      {"true skips the else part", {IF_PRESSED, MARK(1, 0), ELSE, MARK(2, 1), ENDIF, MARK(6, 2), END}, true,
       "1.6....."},
      {"a skipped part passes over nested blocks and their else",
       {IF_PRESSED, IF_NOT_PRESSED, MARK(1, 0), ELSE, MARK(2, 1), ENDIF, MARK(9, 2), ELSE, MARK(6, 3),
        IF_NOT_PRESSED, MARK(7, 4), ENDIF, ENDIF, MARK(8, 5), END},
       false, "...678.."},
      {"a skipped else passes over nested blocks",
       {IF_NOT_PRESSED, MARK(1, 0), ELSE, IF_PRESSED, MARK(2, 1), ELSE, MARK(9, 2), ENDIF, ENDIF, MARK(6, 3), END},
       false, "1..6...."},
      {"colour 128 is neither light nor dark",
       {IF_LIGHT(4), MARK(1, 0), ENDIF, IF_DARK(4), MARK(2, 1), ENDIF, IF_LIGHT(3), MARK(6, 2), ENDIF,
        IF_DARK(5), MARK(7, 3), ENDIF, END},
       false, "..67...."},
      {"a stray end-if and unknown words are ignored", {ENDIF, 10, 99, MARK(1, 0), END}, false, "1......."},
      {"the end word stops a skip", {IF_PRESSED, MARK(1, 0), END, MARK(2, 1), END}, false, "........"},
      {"the end word stops the program", {MARK(1, 0), END, MARK(2, 1), END}, false, "1......."},
  };
  for (const Case& c : cases) {
    setForeColour(MakeColour(255, 255, 255));
    fillRect(Rect{0, 0, 160, 160});
    Run(c.program, c.pressed);
    std::string got;
    for (int x = 0; x < 8; ++x) {
      const int red = Red(x, 0);
      got += red == 255 ? '.' : static_cast<char>('0' + red - 10);
    }
    EXPECT_EQ(got, c.marks) << c.name;
  }
}

TEST_F(ShapeProgramTest, AreaOperandsAreOffsetsFromTheCornersAndLabelOperandsFromTheOrigin) {
  const Rect o{40, 40, 80, 80};
  const int16_t whole[4] = {0, 0, 0, 0}, grown[4] = {-1, -1, 2, 2}, inset[4] = {1, 1, -2, -2};
  EXPECT_EQ(ShapeAreaRect(whole, o, 40, 40, 4), o);
  EXPECT_EQ(ShapeAreaRect(grown, o, 40, 40, 4), (Rect{36, 36, 84, 84}));
  EXPECT_EQ(ShapeAreaRect(inset, o, 40, 40, 4), (Rect{44, 44, 76, 76}));
  EXPECT_EQ(ShapeAreaRect(whole, o, 50, 30, 4), (Rect{50, 30, 90, 70}));  // moved with the current origin
  const int16_t label[4] = {1, 2, 30, 13};
  EXPECT_EQ(ShapeLabelRect(label, 40, 40, 4), (Rect{44, 48, 164, 100}));
  EXPECT_EQ(ShapeLabelRect(label, 40, 40, 6), (Rect{46, 52, 226, 130}));  // class 0 multiplies by 6

  // On the bitmap: FILL -1,-1,2,2 covers device 9..20; FRAME 0,0,0,0 draws
  // on O's first column and the column just past it.
  Run({FG(1), FILL(-1, -1, 2, 2), FG(2), FRAME(0, 0, 0, 0), END});
  EXPECT_EQ(Red(8, 15), 255);
  EXPECT_EQ(Red(9, 15), 11);
  EXPECT_EQ(Red(10, 15), 12);
  EXPECT_EQ(Red(11, 15), 11);
  EXPECT_EQ(Red(19, 15), 11);
  EXPECT_EQ(Red(20, 15), 12);
  EXPECT_EQ(Red(21, 15), 255);
}

TEST_F(ShapeProgramTest, ColourSpecsPickTheKeysColourAndShades) {
  EXPECT_EQ(ShapeColourIndex(7, 3), 7u);
  EXPECT_EQ(ShapeColourIndex(K, 3), 3u);
  EXPECT_EQ(ShapeColourIndex(K_LIGHT, 3), 16u);
  EXPECT_EQ(ShapeColourIndex(K_DARK, 3), 29u);
  EXPECT_EQ(ShapeColourIndex(kShapeLighter | 12, 0), 25u);
  EXPECT_EQ(ShapeColourIndex(kShapeShadeMask | 2, 0), 2u);  // both shade bits: no shade

  // A key's own colour and the dark test on it.
  const ShapeKey dark{0x1005, 0, {u"", u"", u""}};
  Run({IF_DARK(K), FG(K_LIGHT), FILL(0, 0, 0, 0), ELSE, FG(1), FILL(0, 0, 0, 0), ENDIF, END}, false, &dark);
  EXPECT_EQ(Red(15, 15), 10 + 13 + 5);
}

TEST_F(ShapeProgramTest, AnOffscreenGroupIsCopiedToItsPlaceForAKeyAndIgnoredWithout) {
  const std::vector<int16_t> program = {kShapeGroup, 2, 3, 4, 4, FG(1), FILL(0, 0, -6, -6), kShapeGroupEnd,
                                        FG(2), FILL(9, 9, 0, 0), END};
  const ShapeKey key{0x1001, 0, {u"", u"", u""}};
  Run(program, false, &key);
  // The group drew O's 4 x 4 corner in its bitmap, copied to O + (2, 3).
  EXPECT_EQ(Red(11, 12), 255);
  EXPECT_EQ(Red(12, 13), 11);
  EXPECT_EQ(Red(15, 16), 11);
  EXPECT_EQ(Red(16, 17), 255);
  EXPECT_EQ(Red(19, 19), 12);  // after the group the origin is O's corner again

  setForeColour(MakeColour(255, 255, 255));
  fillRect(Rect{0, 0, 160, 160});
  Run(program);  // no key: the group words do nothing, the fill lands on O
  EXPECT_EQ(Red(10, 10), 11);
  EXPECT_EQ(Red(19, 19), 12);
}

TEST_F(ShapeProgramTest, TheCacheHoldsEightShapesAndNeverReusesOneInUse) {
  shapeCacheReset();
  const uint16_t ids[] = {4096, 4352, 4608, 4864, 5120, 5376, 5632};
  std::vector<const void*> held;
  for (uint16_t id : ids) held.push_back(getShape(kResShape, id));
  for (const void* d : held) EXPECT_NE(d, nullptr);
  EXPECT_EQ(getShape(kResShape, 4096), held[0]);  // found again, newest first
  EXPECT_EQ(getShape(kResShape, 4242), nullptr);  // not a shape
  held.push_back(getShape(kResKeypad, 1000));
  EXPECT_EQ(shapeCacheInUse(), 8u);
  EXPECT_EQ(getShape(kResKeypad, 1400), nullptr);  // all eight in use

  EXPECT_EQ(releaseShape(held[2]), ERR_NONE);
  EXPECT_EQ(releaseShape(&ids), ERR_RES_NOT_FOUND);
  EXPECT_NE(getShape(kResKeypad, 1400), nullptr);  // took the released entry
  EXPECT_EQ(shapeCacheFilled(), 8u);

  for (const void* d : held) releaseShape(d);
  flushShapes();
  EXPECT_EQ(shapeCacheFilled(), 1u);  // the keypad 1400 entry is still in use
  shapeCacheReset();
}

}  // namespace
