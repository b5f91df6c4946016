// Window icons from drawing surfaces. Icons are pixel art: the desktop gets
// magnified copies, so it never has to smooth a small one up.
#include <QIcon>
#include <QPixmap>

#include "host/draw_surface.h"
#include "host/qt/host_internal.h"

using namespace hostqt;

bool HostSetWindowIcon(HostWindow window, const HostSurface* image) {
  WindowRecord* r = Find(window);
  if (!r || !r->widget || ((r->style & kStyleChild) && r->parent) || !image || image->image.isNull()) {
    HostSetLastError(r ? kHostErrorInvalidParameter : kHostErrorInvalidWindow);
    return false;
  }
  QIcon icon;
  for (int scale : {1, 2, 4})
    icon.addPixmap(QPixmap::fromImage(image->image.scaled(image->image.size() * scale, Qt::IgnoreAspectRatio,
                                                          Qt::FastTransformation)));
  // A window with a bar lives in a frame; the frame takes the icon now, and
  // a frame made later copies it from the window's widget.
  r->widget->setWindowIcon(icon);
  OuterWidget(r)->setWindowIcon(icon);
  return true;
}
