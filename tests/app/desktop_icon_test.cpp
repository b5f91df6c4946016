// The desktop entry's icons are the application icon (the window's and the
// About box's) magnified four and eight times, and drawn as squares in a
// scalable picture: the checked-in files must not drift from the pixel art.
// Regenerate them with NUMBREL_UPDATE_GOLDEN=1 like the golden screenshots.
#include <QColor>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "host/draw_surface.h"
#include "tests/support/gui_test.h"
#include "ui/dialogs/dialog_bitmaps.h"

namespace {

const std::string kDesktopFolder = std::string(NUMBREL_SOURCE_DIR) + "/resources/desktop/";

class DesktopIconTest : public GuiTest {};

TEST_F(DesktopIconTest, TheDesktopIconsAreTheApplicationIconMagnified) {
  const HostSurface* icon = AppIconSurface();
  ASSERT_NE(icon, nullptr);
  const int w = HostSurfaceWidth(icon), h = HostSurfaceHeight(icon);
  const struct {
    int magnification;
    const char* file;
  } cases[] = {{4, "numbrel-pro.png"}, {8, "numbrel-pro-256.png"}};
  for (const auto& c : cases) {
    QImage want(w * c.magnification, h * c.magnification, QImage::Format_ARGB32);
    for (int y = 0; y < want.height(); ++y)
      for (int x = 0; x < want.width(); ++x) {
        const HostColour p = HostGetPixel(icon, x / c.magnification, y / c.magnification);
        want.setPixel(x, y, p == kAppIconTransparent ? 0u : (0xFF000000u | p));
      }
    const std::string path = kDesktopFolder + c.file;
    if (std::getenv("NUMBREL_UPDATE_GOLDEN")) {
      ASSERT_TRUE(want.save(QString::fromStdString(path), "PNG"));
      continue;
    }
    QImage got(QString::fromStdString(path));
    ASSERT_FALSE(got.isNull()) << "missing " << path;
    got = got.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(got.size(), want.size()) << c.file;
    int wrong = 0;
    for (int y = 0; y < want.height(); ++y)
      for (int x = 0; x < want.width(); ++x) {
        const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
        // Fully transparent pixels may keep any colour.
        if (qAlpha(a) != qAlpha(b) || (qAlpha(b) != 0 && a != b)) ++wrong;
      }
    EXPECT_EQ(wrong, 0) << c.file;
  }
}

// The scalable icon: every run of same-coloured pixels in a row is one
// rectangle, drawn with crisp edges so it stays pixel art at any size.
TEST_F(DesktopIconTest, TheScalableIconDrawsTheSamePixels) {
  const HostSurface* icon = AppIconSurface();
  ASSERT_NE(icon, nullptr);
  const int w = HostSurfaceWidth(icon), h = HostSurfaceHeight(icon);
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w * 4 << "\" height=\"" << h * 4
      << "\" viewBox=\"0 0 " << w << ' ' << h << "\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w;) {
      const HostColour p = HostGetPixel(icon, x, y);
      int run = 1;
      while (x + run < w && HostGetPixel(icon, x + run, y) == p) ++run;
      if (p != kAppIconTransparent) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(p & 0xFFFFFF));
        svg << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << run << "\" height=\"1\" fill=\"" << colour
            << "\"/>\n";
      }
      x += run;
    }
  svg << "</svg>\n";
  const std::string path = kDesktopFolder + "numbrel-pro.svg";
  if (std::getenv("NUMBREL_UPDATE_GOLDEN")) {
    std::ofstream(path) << svg.str();
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "missing " << path;
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), svg.str());
}

}  // namespace
