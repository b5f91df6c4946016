// Tips of windows whose parts say different things (the keypad's keys): the
// window is asked at the pointer's position, and the tip stays while the
// pointer is inside the part it belongs to.
#include <QHelpEvent>
#include <QToolTip>

#include <cmath>

#include "host/qt/host_internal.h"

namespace hostqt {

bool ShowToolTip(HostWindow window, QHelpEvent* event) {
  WindowRecord* r = Find(window);
  if (!r || !r->toolTip || !r->widget) return false;
  const int zoom = Zoom();
  HostRect area{};
  const std::u16string text = r->toolTip(window, static_cast<int32_t>(std::floor(event->pos().x() / double(zoom))),
                                         static_cast<int32_t>(std::floor(event->pos().y() / double(zoom))), &area);
  if (text.empty()) {
    QToolTip::hideText();
    event->ignore();
    return true;
  }
  const QRect part(area.left * zoom, area.top * zoom, (area.right - area.left) * zoom,
                   (area.bottom - area.top) * zoom);
  QToolTip::showText(event->globalPos(), QString::fromStdU16String(text), r->widget, part);
  return true;
}

}  // namespace hostqt

using namespace hostqt;

bool HostSetToolTipQuery(HostWindow window, HostToolTipQuery query) {
  WindowRecord* r = Find(window);
  if (!r) return false;
  r->toolTip = query;
  return true;
}

std::u16string HostToolTipForTesting(HostWindow window, int32_t x, int32_t y) {
  WindowRecord* r = Find(window);
  if (!r || !r->toolTip) return {};
  HostRect area{};
  return r->toolTip(window, x, y, &area);
}
