// Window icons from drawing surfaces. Icons are pixel art: the desktop gets
// magnified copies, so it never has to smooth a small one up.
#include <QIcon>
#include <QPixmap>

#include "host/draw_surface.h"
#include "host/qt/host_internal.h"

using namespace hostqt;

namespace {

// Each pixel scale x scale times: what a nearest-neighbour scaling gives,
// without a painter.
QImage Replicated(const QImage& pixels, int scale) {
  if (scale == 1) return pixels;
  QImage out(pixels.width() * scale, pixels.height() * scale, pixels.format());
  for (int y = 0; y < out.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(pixels.constScanLine(y / scale));
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) row[x] = in[x / scale];
  }
  return out;
}

}  // namespace

bool HostSetWindowIcon(HostWindow window, const HostSurface* image, const HostColour* transparent) {
  WindowRecord* r = Find(window);
  if (!r || !r->widget || ((r->style & kStyleChild) && r->parent) || !image || image->image.isNull()) {
    HostSetLastError(r ? kHostErrorInvalidParameter : kHostErrorInvalidWindow);
    return false;
  }
  QImage pixels = image->image.convertToFormat(QImage::Format_ARGB32);
  if (transparent) {
    const QRgb key = qRgb(*transparent >> 16 & 0xFF, *transparent >> 8 & 0xFF, *transparent & 0xFF);
    for (int y = 0; y < pixels.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
      for (int x = 0; x < pixels.width(); ++x)
        if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF)) row[x] = 0;
    }
  }
  QIcon icon;
  // Replicated by hand: a first scaled() sets up transformed drawing, over a
  // millisecond at start-up.
  for (int scale : {1, 2, 4}) icon.addPixmap(QPixmap::fromImage(Replicated(pixels, scale)));
  // A window with a bar lives in a frame; the frame takes the icon now, and
  // a frame made later copies it from the window's widget.
  r->widget->setWindowIcon(icon);
  OuterWidget(r)->setWindowIcon(icon);
  return true;
}
