// Drawing into windows: a paint request gives the update rectangle in logical
// units and limits drawing to it; drawing outside a paint request lands in
// the window's backing image at once.
#include "platform/prefs.h"  // FourCC
#include "tests/support/gui_test.h"
#include "ui/draw/draw.h"
#include "ui/widgets/widget.h"

namespace {

constexpr ColourValue kRed = MakeColour(255, 0, 0);

// A plain widget that fills its whole bounds red when painted.
void FillRed(Widget* w, const Rect& update) {
  setForeColour(kRed);
  fillRect(w->bounds);
  kWidgetOps.paint(w, update);
}

class WindowPaintTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    GeometryReset();
    drawReset();
    Status status = ERR_NONE;
    Rect bounds{0, 0, 160, 160};  // 40 x 40 device pixels
    form_ = newNativeWidget(nullptr, FourCC("NatV"), 1, &bounds, kStyleVisible, 0, u"Paint", &status);
    ASSERT_EQ(status, ERR_NONE);
    static const WidgetOps ops = [] {
      WidgetOps o = kWidgetOps;
      o.paint = FillRed;
      return o;
    }();
    Rect inner{40, 40, 120, 120};  // device 10 to 30
    filler_ = static_cast<Widget*>(WidgetAlloc(sizeof(Widget)));
    initWidget(filler_, &ops, form_, FourCC("fill"), 2, &inner);
  }
  void TearDown() override {
    HostWindow window = form_->window;
    form_->ops->destroy(form_, 1);
    HostDestroyWindow(window);
    drawReset();
    GuiTest::TearDown();
  }
  HostColour Pixel(int32_t x, int32_t y) { return HostGetPixel(HostWindowSurface(form_->window), x, y); }
  NativeWidget* form_ = nullptr;
  Widget* filler_ = nullptr;
};

TEST_F(WindowPaintTest, APaintRequestDrawsOnlyInsideItsUpdateArea) {
  HostPumpMessages();  // the first paint covers the whole window
  EXPECT_EQ(Pixel(9, 9), kHostWhite);
  EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(29, 29), 0xFF0000u);
  EXPECT_EQ(Pixel(30, 30), kHostWhite);

  // Wipe the window outside a paint request, then mark a quarter of the
  // filler: only that quarter is drawn again, though the filler fills it all.
  setTarget(getWindowSurface(form_->window));
  setForeColour(MakeColour(255, 255, 255));
  fillRect(Rect{0, 0, 160, 160});
  setTarget(nullptr);
  releaseWindowSurface(form_->window);
  Rect part{40, 40, 80, 80};
  filler_->ops->invalidate(filler_, &part);
  HostPumpMessages();
  EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
  EXPECT_EQ(Pixel(19, 19), 0xFF0000u);
  EXPECT_EQ(Pixel(20, 20), kHostWhite);
  EXPECT_EQ(Pixel(25, 12), kHostWhite);
  EXPECT_EQ(currentTarget(), nullptr);  // the target before the paint is back
}

TEST_F(WindowPaintTest, DrawingOutsideAPaintRequestReachesTheWindowAtOnce) {
  filler_->ops->hide(filler_, 1);
  HostPumpMessages();
  HostSurface* surface = getWindowSurface(form_->window);
  ASSERT_NE(surface, nullptr);
  setTarget(surface);
  setForeColour(MakeColour(0, 0, 255));
  fillRect(Rect{0, 0, 8, 8});
  setTarget(nullptr);
  releaseWindowSurface(form_->window);
  EXPECT_EQ(Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(Pixel(1, 1), 0x0000FFu);
  EXPECT_EQ(Pixel(2, 2), kHostWhite);
  HostRect pending;
  EXPECT_FALSE(HostUpdateRect(form_->window, &pending));  // nothing asks for a repaint
}

}  // namespace
