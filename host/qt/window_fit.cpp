// A zoomed window on the desktop: the free area of the screen it is on (less
// panels), the frame the window manager draws round it, sizes the desktop
// asks for snapped to whole zoom steps, and a place kept from an earlier run.
// The decisions are host/sys/window_fit.h's; this is where Qt tells the sizes.
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "host/qt/host_internal.h"
#include "host/sys/window_fit.h"

namespace hostqt {
namespace {

// Resizes and moves come in bursts while a frame is dragged; the window is
// snapped once the desktop has been still this long.
constexpr int kSettleMs = 150;
// A desktop that will not take the snapped size (a tiling window manager)
// is left alone after this many tries in a row.
constexpr int kSnapTries = 3;

host::FitRect Fit(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

std::vector<host::FitRect> FreeAreas() {
  std::vector<host::FitRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas.push_back(Fit(screen->availableGeometry()));
  return areas;
}

// The frame the desktop last drew round a window; until it has framed one,
// a title bar as the style draws one and thin borders.
QMargins& KnownFrame() {
  static QMargins frame = [] {
    const int title = QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) : 20;
    return QMargins(2, title + 2, 2, 4);
  }();
  return frame;
}

// The window's frame; *measured says whether the desktop has drawn it yet.
QMargins FrameOf(const QWidget* outer, bool* measured = nullptr) {
  if (measured) *measured = false;
  if (outer && outer->isVisible()) {
    const QRect f = outer->frameGeometry(), g = outer->geometry();
    const QMargins m(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    if (!m.isNull()) {
      KnownFrame() = m;
      if (measured) *measured = true;
    }
  }
  return KnownFrame();
}

struct Shape {
  std::vector<int32_t> bars;
  host::WindowShape shape;
};

// A window with a command bar: the bar's height at each zoom as the frame
// lays it out. Measuring a bar sets up the desktop's font at that zoom's
// size (a fraction of a millisecond each, at start-up), so no zoom above the
// one shown is measured once the window outgrows room at it, bar or not: no
// larger zoom can fit, and the zooms past the end take the last height.
Shape ShapeOf(int32_t deviceWidth, int32_t deviceHeight, bool bar, const QMargins& frame, int32_t maxZoom,
              host::FitSize room) {
  Shape s;
  const int32_t frameWidth = frame.left() + frame.right(), frameHeight = frame.top() + frame.bottom();
  if (bar)
    for (int32_t zoom = 1; zoom <= maxZoom; ++zoom) {
      if (zoom > Zoom() &&
          (deviceWidth * zoom + frameWidth > room.width || deviceHeight * zoom + frameHeight > room.height))
        break;
      s.bars.push_back(BarPixelHeight(zoom));
    }
  s.shape = {deviceWidth, deviceHeight, s.bars, frame.left() + frame.right(), frame.top() + frame.bottom()};
  return s;
}

host::FitSize AreaSize(const QRect& area) { return {area.width(), area.height()}; }

QRect FreeAreaOf(const QWidget* outer) {
  const QScreen* screen = outer ? outer->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect();
}

struct Steps {
  int32_t maxZoom = 1;
  QPointer<QWidget> outer;
  QTimer* timer = nullptr;
  QRect settled;  // the client rectangle the window last settled at
  int tries = 0;
  bool fitOnce = false;  // the zoom was a guess at the frame: the largest that fits, once it is drawn
};

std::unordered_map<HostWindow, Steps>& AllSteps() {
  static std::unordered_map<HostWindow, Steps> steps;
  return steps;
}

void Settle(HostWindow window);

class StepsFilter : public QObject {
 public:
  StepsFilter(HostWindow window, QObject* parent) : QObject(parent), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::WindowStateChange:
      case QEvent::ScreenChangeInternal: {
        auto it = AllSteps().find(window_);
        if (it != AllSteps().end() && it->second.outer == watched && it->second.timer) it->second.timer->start();
        break;
      }
      default:
        break;
    }
    return false;
  }

 private:
  HostWindow window_;
};

void Settle(HostWindow window) {
  auto it = AllSteps().find(window);
  WindowRecord* r = Find(window);
  if (it == AllSteps().end() || !r || r->destroying || !r->widget) return;
  Steps& steps = it->second;
  QWidget* outer = OuterWidget(r);
  if (outer != steps.outer || !outer->isVisible() || outer->isMinimized() || outer->isFullScreen()) return;
  // A maximised window cannot take another size: it becomes a normal one at
  // the zoom that fits the room it had.
  if (outer->isMaximized()) {
    const QRect room = outer->geometry();
    outer->showNormal();
    outer->setGeometry(room);
  }
  bool measured = false;
  const QMargins frame = FrameOf(outer, &measured);
  const QRect area = FreeAreaOf(outer);
  const Shape s = ShapeOf(r->width, r->height, FramedClientTop(r) > 0, frame, steps.maxZoom, AreaSize(area));
  const int32_t fitting = host::LargestZoomWithin(s.shape, AreaSize(area), steps.maxZoom);
  const QRect now = outer->geometry();
  const host::FitSize placed = host::WindowSizeAtZoom(s.shape, Zoom(), false);
  const bool asked = now.width() != placed.width || now.height() != placed.height;
  int32_t zoom = asked ? host::ZoomForRequestedSize(s.shape, {now.width(), now.height()}, fitting)
                       : std::min(Zoom(), fitting);
  if (measured && steps.fitOnce) {
    steps.fitOnce = false;
    if (!asked) zoom = fitting;
  }
  if (!asked && zoom == Zoom()) {
    steps.settled = now;
    steps.tries = 0;
    return;
  }
  if (++steps.tries > kSnapTries) return;
  const host::FitSize snapped = host::WindowSizeAtZoom(s.shape, zoom, false);
  const QRect before = steps.settled.isValid() ? steps.settled : now;
  host::FitRect place = asked ? host::SnappedPlace(Fit(before), Fit(now), snapped)
                              : host::FitRect{now.x(), now.y(), snapped.width, snapped.height};
  // The snapped window, frame and all, lies on its screen.
  const host::FitRect framed = host::KeptWithin(
      {place.x - frame.left(), place.y - frame.top(), snapped.width + frame.left() + frame.right(),
       snapped.height + frame.top() + frame.bottom()},
      Fit(area));
  if (zoom != Zoom()) {
    HostSetZoom(zoom);
    HostPostMessage(window, kMsgZoomChanged, static_cast<uint32_t>(zoom), 0);
  } else {
    PlaceWidget(r);
  }
  outer->move(framed.x, framed.y);
  KeepDevicePosition(r, QPoint(framed.x + frame.left(), framed.y + frame.top()));
  steps.settled = QRect(framed.x + frame.left(), framed.y + frame.top(), snapped.width, snapped.height);
}

}  // namespace
}  // namespace hostqt

using namespace hostqt;

int32_t HostLargestZoomFitting(HostWindow window, int32_t maxZoom) {
  HostStart();
  WindowRecord* r = Find(window);
  if (!r || !r->widget) return 1;
  const QWidget* outer = OuterWidget(r);
  const host::FitSize room = AreaSize(FreeAreaOf(outer));
  const Shape s = ShapeOf(r->width, r->height, FramedClientTop(r) > 0, FrameOf(outer), maxZoom, room);
  return host::LargestZoomWithin(s.shape, room, maxZoom);
}

int32_t HostLargestZoomFittingAt(const HostRect* near, int32_t deviceWidth, int32_t deviceHeight, int32_t maxZoom) {
  HostStart();
  const std::vector<host::FitRect> areas = FreeAreas();
  int screen = near ? host::ScreenHolding({near->left, near->top, near->right - near->left, near->bottom - near->top},
                                          areas)
                    : -1;
  QRect area;
  if (screen >= 0)
    area = QGuiApplication::screens()[screen]->availableGeometry();
  else if (const QScreen* primary = QGuiApplication::primaryScreen())
    area = primary->availableGeometry();
  if (area.isEmpty()) return 1;
  const Shape s = ShapeOf(deviceWidth, deviceHeight, true, FrameOf(nullptr), maxZoom, AreaSize(area));
  return host::LargestZoomWithin(s.shape, AreaSize(area), maxZoom);
}

bool HostWindowPlacement(HostWindow window, HostRect* placement) {
  WindowRecord* r = Find(window);
  if (!r || !r->widget || !placement) return false;
  const QWidget* outer = OuterWidget(r);
  if (!outer->isWindow() || !outer->isVisible()) return false;
  const QRect f = outer->frameGeometry();
  *placement = {f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
  return true;
}

bool HostRestorePlacement(HostWindow window, const HostRect& placement) {
  WindowRecord* r = Find(window);
  if (!r || !r->widget) return false;
  QWidget* outer = OuterWidget(r);
  if (!outer->isWindow()) return false;
  const std::vector<host::FitRect> areas = FreeAreas();
  const int screen = host::ScreenHolding(
      {placement.left, placement.top, placement.right - placement.left, placement.bottom - placement.top}, areas);
  if (screen < 0) return false;
  const QMargins frame = FrameOf(outer);
  const host::FitRect framed =
      host::KeptWithin({placement.left, placement.top, outer->width() + frame.left() + frame.right(),
                        outer->height() + frame.top() + frame.bottom()},
                       areas[static_cast<size_t>(screen)]);
  // The frame's corner: the desktop puts the client area inside it.
  outer->move(framed.x, framed.y);
  KeepDevicePosition(r, QPoint(framed.x + frame.left(), framed.y + frame.top()));
  return true;
}

void HostSetZoomSteps(HostWindow window, int32_t maxZoom, bool fitOnce) {
  WindowRecord* r = Find(window);
  if (!r || !r->widget) return;
  QWidget* outer = OuterWidget(r);
  Steps& steps = AllSteps()[window];
  steps.maxZoom = std::max(1, maxZoom);
  steps.fitOnce = fitOnce;
  if (steps.outer == outer) return;
  steps.outer = outer;
  steps.settled = QRect();
  auto* timer = new QTimer(outer);
  timer->setSingleShot(true);
  timer->setInterval(kSettleMs);
  QObject::connect(timer, &QTimer::timeout, [window] { Settle(window); });
  // The record goes with the window.
  QObject::connect(outer, &QObject::destroyed, [window, outer] {
    auto it = AllSteps().find(window);
    if (it != AllSteps().end() && (it->second.outer.isNull() || it->second.outer == outer)) AllSteps().erase(it);
  });
  steps.timer = timer;
  outer->installEventFilter(new StepsFilter(window, outer));
  if (outer->isVisible()) timer->start();
}
