// The desktop's room for windows, in device pixels: dialogs and boxes are
// kept inside it, whatever the zoom and wherever the calculator stands.
#include <QGuiApplication>
#include <QScreen>

#include "host/qt/host_internal.h"

using namespace hostqt;

bool HostAvailableArea(HostWindow window, HostRect* area) {
  if (!area) return false;
  QScreen* screen = nullptr;
  if (WindowRecord* r = Find(window); r && r->widget) screen = r->widget->window()->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  const QRect room = screen->availableGeometry();
  const int zoom = Zoom();
  // Whole device pixels inside the room: edges rounded inwards.
  const auto inwards = [zoom](int v) { return v >= 0 ? (v + zoom - 1) / zoom : -(-v / zoom); };
  const auto outwards = [zoom](int v) { return v >= 0 ? v / zoom : -((-v + zoom - 1) / zoom); };
  *area = {inwards(room.left()), inwards(room.top()), outwards(room.right() + 1), outwards(room.bottom() + 1)};
  return area->right > area->left && area->bottom > area->top;
}
