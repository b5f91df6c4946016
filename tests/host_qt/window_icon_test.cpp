// Window icons: the desktop window shows the surface's pixels, magnified
// without smoothing, with or without a command bar.
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QWidget>

#include "host/draw_surface.h"
#include "host/menu_bar.h"
#include "host/window.h"
#include "tests/support/gui_test.h"

namespace {

// Gives a desktop window an icon drawn on a host surface and reads it back through Qt at several
// sizes. The fixture creates the window and a two-coloured 16 x 16 surface, a test passes the
// surface to HostSetWindowIcon, and Shown() renders the icon that the top-level widget then
// carries. The window must keep its caption and stay visible, since Shown() finds it by both.
uintptr_t Plain(HostWindow w, uint32_t type, uint32_t word, uintptr_t lparam) {
  return HostDefaultProc(w, type, word, lparam);
}

QWidget* TopLevel(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) return w;
  return nullptr;
}

class WindowIconTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    static bool registered = false;
    if (!registered) {
      ASSERT_EQ(HostRegisterClass(u"TestIconWindow", Plain, 0, true), kHostErrorNone);
      registered = true;
    }
    window_ = Keep(HostCreateWindow(u"TestIconWindow", u"Icon test", kStyleVisible, 0, 0, 100, 100, nullptr, 0,
                                    nullptr));
    ASSERT_NE(window_, nullptr);
    // 16 x 16: red with a blue 8 x 8 square at the bottom right.
    icon_ = HostCreateBitmap(16, 16);
    ASSERT_NE(icon_, nullptr);
    HostBrush* red = HostCreateSolidBrush(0xFF0000);
    HostBrush* blue = HostCreateSolidBrush(0x0000FF);
    // The order matters: blue is painted over the red, and the other way round the red fill would
    // wipe it out.
    HostFillRect(icon_, {0, 0, 16, 16}, red);
    HostFillRect(icon_, {8, 8, 16, 16}, blue);
    HostDestroyBrush(red);
    HostDestroyBrush(blue);
  }
  void TearDown() override {
    HostDestroyBitmap(icon_);
    GuiTest::TearDown();
  }
  // The icon of the desktop window, drawn at size x size.
  static QImage Shown(int size) {
    QWidget* top = TopLevel(QStringLiteral("Icon test"));
    if (!top) return QImage();
    // The fixed 32-bit format makes pixel() comparable whatever format the pixmap had; the tests
    // mask off the top byte and compare only the colour.
    return top->windowIcon().pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_RGB32);
  }

  HostWindow window_ = nullptr;
  HostSurface* icon_ = nullptr;
};

TEST_F(WindowIconTest, TheDesktopWindowShowsTheSurfacesPixelsAtEverySize) {
  ASSERT_TRUE(HostSetWindowIcon(window_, icon_));
  for (int size : {16, 32, 64}) {
    SCOPED_TRACE(size);
    QImage shown = Shown(size);
    ASSERT_EQ(shown.size(), QSize(size, size));
    // Blue starts at 8 of 16, so at half of any size: at 32, pixel (15, 15) must be pure red and
    // (16, 16) pure blue. Smooth scaling would mix the two there.
    const int edge = size / 2;  // where blue starts; no blended pixel on either side
    EXPECT_EQ(shown.pixel(edge - 1, edge - 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.pixel(edge, edge) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(shown.pixel(size - 1, 0) & 0xFFFFFF, 0xFF0000u);
  }
}

TEST_F(WindowIconTest, AWindowWithABarKeepsItsIcon) {
  // Set before the bar comes, and after.
  ASSERT_TRUE(HostSetWindowIcon(window_, icon_));
  ASSERT_TRUE(HostMenuBarSet(window_, 157, nullptr, 0));
  // Pixel (12, 12) lies inside the blue square, which covers 8 to 15 in both directions.
  EXPECT_EQ(Shown(16).pixel(12, 12) & 0xFFFFFF, 0x0000FFu);
  HostBrush* green = HostCreateSolidBrush(0x00FF00);
  // Repaint the same surface in a colour the first icon lacks, so the check below can only pass
  // with the icon set after the bar came.
  HostFillRect(icon_, {0, 0, 16, 16}, green);
  HostDestroyBrush(green);
  ASSERT_TRUE(HostSetWindowIcon(window_, icon_));
  EXPECT_EQ(Shown(16).pixel(12, 12) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(WindowIconTest, OnlyTopLevelWindowsTakeAnIcon) {
  HostWindow child = HostCreateWindow(u"TestIconWindow", u"", kStyleChild | kStyleVisible, 0, 0, 10, 10, window_, 1,
                                      nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_FALSE(HostSetWindowIcon(child, icon_));
  // A missing surface is refused even for a window that can take an icon.
  EXPECT_FALSE(HostSetWindowIcon(window_, nullptr));
}

}  // namespace
