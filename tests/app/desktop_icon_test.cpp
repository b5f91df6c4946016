// The desktop entry's icon is the application icon (the window's and the
// About box's) magnified four times: the checked-in PNG must not drift from
// the pixel art. Regenerate it with NUMBREL_UPDATE_GOLDEN=1 like the golden
// screenshots.
#include <QColor>
#include <QImage>

#include <cstdlib>
#include <string>

#include "host/draw_surface.h"
#include "tests/support/gui_test.h"
#include "ui/dialogs/dialog_bitmaps.h"

namespace {

constexpr int kMagnification = 4;

class DesktopIconTest : public GuiTest {};

TEST_F(DesktopIconTest, TheDesktopIconIsTheApplicationIconMagnified) {
  const HostSurface* icon = AppIconSurface();
  ASSERT_NE(icon, nullptr);
  const int w = HostSurfaceWidth(icon), h = HostSurfaceHeight(icon);
  QImage want(w * kMagnification, h * kMagnification, QImage::Format_ARGB32);
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      const HostColour c = HostGetPixel(icon, x / kMagnification, y / kMagnification);
      want.setPixel(x, y, c == kAppIconTransparent ? 0u : (0xFF000000u | c));
    }
  const std::string path = std::string(NUMBREL_SOURCE_DIR) + "/resources/desktop/numbrel-pro.png";
  if (std::getenv("NUMBREL_UPDATE_GOLDEN")) {
    ASSERT_TRUE(want.save(QString::fromStdString(path), "PNG"));
    return;
  }
  QImage got(QString::fromStdString(path));
  ASSERT_FALSE(got.isNull()) << "missing " << path;
  got = got.convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(got.size(), want.size());
  int wrong = 0;
  for (int y = 0; y < want.height(); ++y)
    for (int x = 0; x < want.width(); ++x) {
      const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
      // Fully transparent pixels may keep any colour.
      if (qAlpha(a) != qAlpha(b) || (qAlpha(b) != 0 && a != b)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
