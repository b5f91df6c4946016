// Windows over Qt widgets. A window of a registered class is a HostView that
// shows its backing image magnified; a native control is the Qt widget that
// plays it (controls.cpp). Geometry is kept here in device pixels and given to
// Qt multiplied by the zoom.
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMoveEvent>
#include <QPixmap>
#include <QPainter>
#include <QProxyStyle>
#include <QRegion>
#include <QStyleFactory>

#include <algorithm>

#include "host/qt/host_internal.h"

namespace hostqt {
namespace {

// Copies source out of image into *out (grown as needed, kept between
// paints), every pixel repeated zoom times across and down.
void Magnify(const QImage& image, const QRect& source, int zoom, QImage* out) {
  const int width = source.width() * zoom, height = source.height() * zoom;
  if (out->width() < width || out->height() < height || out->format() != image.format())
    *out = QImage(std::max(width, out->width()), std::max(height, out->height()), image.format());
  for (int y = 0; y < source.height(); ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(image.constScanLine(source.top() + y)) + source.left();
    auto* row = reinterpret_cast<uint32_t*>(out->scanLine(y * zoom));
    for (int x = 0; x < source.width(); ++x) std::fill_n(row + x * zoom, zoom, in[x]);
    for (int copy = 1; copy < zoom; ++copy)
      std::copy_n(row, width, reinterpret_cast<uint32_t*>(out->scanLine(y * zoom + copy)));
  }
}

class HostView : public QWidget {
 public:
  HostView(HostWindow window, QWidget* parent) : QWidget(parent), window_(window) {
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    WindowRecord* r = Find(window_);
    if (!r || !r->surface) return;
    QPainter painter(this);
    if (r->surface->image.isNull()) {
      painter.fillRect(event->rect(), Qt::white);  // nothing drawn on it yet
      return;
    }
    const int zoom = Zoom();
    const QRect& dirty = event->rect();
    QRect source(dirty.left() / zoom, dirty.top() / zoom, dirty.width() / zoom + 2, dirty.height() / zoom + 2);
    source &= r->surface->image.rect();
    if (source.isEmpty()) return;
    if (zoom == 1) {
      painter.drawImage(source.topLeft(), r->surface->image, source);
      return;
    }
    // Each device pixel becomes a zoom x zoom square, sharp. Replicating the
    // pixels here and drawing the result unscaled costs a fraction of a
    // scaled drawImage, which is most of a key press's time otherwise. A
    // strip at a time, so the buffer stays small and in the cache.
    const int stripRows = std::max(1, 64 / zoom);
    for (int top = source.top(); top <= source.bottom(); top += stripRows) {
      const QRect strip(source.left(), top, source.width(), std::min(stripRows, source.bottom() + 1 - top));
      Magnify(r->surface->image, strip, zoom, &magnified_);
      painter.drawImage(QPoint(strip.left() * zoom, strip.top() * zoom), magnified_,
                        QRect(0, 0, strip.width() * zoom, strip.height() * zoom));
    }
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ToolTip && ShowToolTip(window_, static_cast<QHelpEvent*>(event))) return true;
    return QWidget::event(event);
  }
  void closeEvent(QCloseEvent* event) override {
    // The window's handler decides; by default the close request destroys it.
    event->ignore();
    HostPostMessage(window_, kMsgClose, 0, 0);
  }
  void moveEvent(QMoveEvent* event) override {
    // A top-level window the desktop moved keeps its device position in step,
    // so windows placed over it (dialogs) find it where it is.
    if (isWindow())
      if (WindowRecord* r = Find(window_)) KeepDevicePosition(r, geometry().topLeft());
    QWidget::moveEvent(event);
  }
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::ActivationChange && isWindow())
      HostPostMessage(window_, kMsgActivate, isActiveWindow() ? 1 : 0, 0);
    // A changed system setting (the locale's separators) reaches top-level
    // windows as a setting change, number 0.
    if (event->type() == QEvent::LocaleChange && isWindow()) HostPostMessage(window_, kMsgSettingChange, 0, 0);
    QWidget::changeEvent(event);
  }

 private:
  HostWindow window_;
  QImage magnified_;
};

int32_t g_zoom = 2;

// Check boxes and radio buttons grow with the zoom like their text does;
// the style's own indicators stay at one size whatever the font.
class ZoomedStyle : public QProxyStyle {
 public:
  explicit ZoomedStyle(QStyle* base) : QProxyStyle(base) {}
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
      case PM_IndicatorWidth:
      case PM_IndicatorHeight:
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
        return value * g_zoom;
      default:
        return value;
    }
  }
  // Every command bar makes an overflow button with this picture, and the
  // style loads it from an image file (starting the image readers) at
  // start-up; a drawn chevron costs nothing until it is shown.
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
      return QProxyStyle::standardIcon(icon, option, widget);
    QPixmap pixmap(8, 8);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0x30, 0x30, 0x30));
    for (int x : {1, 4}) {
      if (icon == SP_ToolBarHorizontalExtensionButton) {
        p.drawLine(x, 1, x + 2, 4);
        p.drawLine(x + 2, 4, x, 7);
      } else {
        p.drawLine(1, x, 4, x + 2);
        p.drawLine(4, x + 2, 7, x);
      }
    }
    return QIcon(pixmap);
  }
};

struct Windows {
  std::vector<std::unique_ptr<WindowClass>> classes;
  std::unordered_map<HostWindow, std::unique_ptr<WindowRecord>> records;
  std::unordered_map<const QWidget*, HostWindow> byWidget;
  std::vector<HostWindow> order;  // creation order
  uintptr_t nextHandle = 1;
  uint32_t lastError = 0;
  HostWindow capture = nullptr;
  std::vector<QPointer<QWidget>> graveyard;
  std::vector<QPointer<QWidget>> busy;
};

Windows& W() {
  static Windows w;
  return w;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char16_t>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

const WindowClass* FindClass(std::u16string_view name) {
  for (auto& c : W().classes)
    if (SameName(c->name, name)) return c.get();
  return nullptr;
}

uintptr_t ControlProc(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  return HostDefaultProc(window, type, word, lparam);
}

void AddControlClass(const char16_t* name, ControlKind kind) {
  auto c = std::make_unique<WindowClass>();
  c->name = name;
  c->proc = &ControlProc;
  c->control = kind;
  W().classes.push_back(std::move(c));
}

HostWindow Fail(uint32_t error) {
  W().lastError = error;
  return nullptr;
}

WindowRecord* Live(HostWindow window) {
  WindowRecord* r = Find(window);
  if (!r) W().lastError = kHostErrorInvalidWindow;
  return r;
}

}  // namespace

void PlaceWidget(WindowRecord* r) {
  if (!r->widget || PlaceFramed(r)) return;
  const int zoom = Zoom();
  int height = std::max(0, r->height) * zoom;
  // A combo box's height includes its drop-down list; closed, it is as tall
  // as its text needs.
  if (r->cls->control == ControlKind::kCombo) height = std::min(height, r->widget->sizeHint().height());
  if (r->desktopPlaces)
    r->widget->resize(std::max(0, r->width) * zoom, height);
  else
    r->widget->setGeometry(r->x * zoom, r->y * zoom, std::max(0, r->width) * zoom, height);
  if (!r->excluded.isEmpty()) {
    const QRect& e = r->excluded;
    r->widget->setMask(QRegion(r->widget->rect()) -
                       QRegion(e.left() * zoom, e.top() * zoom, e.width() * zoom, e.height() * zoom));
  }
}

namespace {

// Screen position of a window's client origin. A top-level window with a
// command bar has its client area below the bar, not at the frame's corner.
QPoint ScreenOrigin(const WindowRecord* r) {
  QPoint p(r->x, r->y);
  for (const WindowRecord* up = Find(r->parent); up && (r->style & kStyleChild); up = Find(up->parent)) {
    p += QPoint(up->x, up->y);
    r = up;
  }
  return p + QPoint(0, FramedClientTop(r));
}

}  // namespace

WindowRecord* Find(HostWindow window) {
  auto it = W().records.find(window);
  return it == W().records.end() ? nullptr : it->second.get();
}

WindowRecord* FindByWidget(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    auto it = W().byWidget.find(w);
    if (it != W().byWidget.end()) return Find(it->second);
    // A pop-up menu or dialog that Qt parents to a window is a window of
    // its own: its input is Qt's, not its parent's.
    if (w->isWindow()) break;
  }
  return nullptr;
}

void KeepDevicePosition(WindowRecord* r, QPoint at) {
  // Rounded down, so a window partly off the screen's left or top edge
  // keeps its device position left of or above it.
  const int zoom = Zoom();
  r->x = at.x() >= 0 ? at.x() / zoom : -((-at.x() + zoom - 1) / zoom);
  r->y = at.y() >= 0 ? at.y() / zoom : -((-at.y() + zoom - 1) / zoom);
}

std::vector<WindowRecord*> AllWindows() {
  std::vector<WindowRecord*> all;
  for (HostWindow h : W().order)
    if (WindowRecord* r = Find(h)) all.push_back(r);
  return all;
}

void Bury(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  W().graveyard.emplace_back(widget);
}

void FlushGraveyard() {
  auto& grave = W().graveyard;
  for (size_t i = 0; i < grave.size();) {
    QWidget* g = grave[i];
    bool inUse = false;
    for (auto& b : W().busy)
      if (b && (b == g || g->isAncestorOf(b))) inUse = true;
    if (g && inUse) {
      ++i;
      continue;
    }
    grave.erase(grave.begin() + static_cast<ptrdiff_t>(i));
    delete g;
  }
}

BusyScope::BusyScope(QWidget* w) { W().busy.emplace_back(w); }
BusyScope::~BusyScope() { W().busy.pop_back(); }

int32_t Zoom() { return g_zoom; }

uintptr_t Send(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  return HostSendMessage(window, type, word, lparam);
}

}  // namespace hostqt

using namespace hostqt;

void HostStart() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "numbrel";
  static char* argv[] = {name, nullptr};
  StartFontWarmUp();
  auto* app = new QApplication(argc, argv);
  // Desktops match the windows to resources/desktop/numbrel-pro.desktop (its
  // name and icon).
  QGuiApplication::setDesktopFileName(QStringLiteral("numbrel-pro"));
  // One style everywhere, so controls look alike on every desktop.
  if (QStyle* style = QStyleFactory::create("Fusion")) app->setStyle(new ZoomedStyle(style));
  AddControlClass(u"BUTTON", ControlKind::kButton);
  AddControlClass(u"STATIC", ControlKind::kStatic);
  AddControlClass(u"EDIT", ControlKind::kEdit);
  AddControlClass(u"COMBOBOX", ControlKind::kCombo);
  AddControlClass(u"SCROLLBAR", ControlKind::kScrollBar);
  AddControlClass(u"SysTabControl32", ControlKind::kTab);
  AddControlClass(u"SysListView32", ControlKind::kList);
  InstallInput();
}

uint32_t HostRegisterClass(const char16_t* name, HostWindowProc proc, int32_t extraBytes, bool background) {
  HostStart();
  if (!name || !proc || extraBytes < 0) return kHostErrorInvalidParameter;
  if (FindClass(name)) return kHostErrorClassExists;
  auto c = std::make_unique<WindowClass>();
  c->name = name;
  c->proc = proc;
  c->extraBytes = extraBytes;
  c->background = background;
  W().classes.push_back(std::move(c));
  return kHostErrorNone;
}

HostWindow HostCreateWindow(const char16_t* className, const char16_t* caption, uint32_t style, int32_t x,
                            int32_t y, int32_t width, int32_t height, HostWindow parent, uint16_t id,
                            void* param) {
  HostStart();
  const WindowClass* cls = className ? FindClass(className) : nullptr;
  if (!cls) return Fail(kHostErrorNoClass);
  WindowRecord* up = nullptr;
  if (parent && !(up = Find(parent))) return Fail(kHostErrorInvalidWindow);
  const bool child = (style & kStyleChild) && up;

  auto owned = std::make_unique<WindowRecord>();
  WindowRecord* r = owned.get();
  r->handle = reinterpret_cast<HostWindow>(W().nextHandle++);
  r->cls = cls;
  r->proc = cls->proc;
  r->parent = up ? parent : nullptr;
  r->extra.assign(static_cast<size_t>(cls->extraBytes), 0);
  r->style = style;
  r->id = child ? id : 0;
  r->text = caption ? caption : u"";
  r->x = x == kHostDefault ? 0 : x;
  r->y = y == kHostDefault ? 0 : y;
  // The offscreen platform (tests, tools) has no window manager: windows
  // stay where the program puts them.
  r->desktopPlaces = !child && x == kHostDefault && QGuiApplication::platformName() != QStringLiteral("offscreen");
  r->width = width == kHostDefault ? (child ? up->width : kScreenWidth) : width;
  r->height = height == kHostDefault ? (child ? up->height : kScreenHeight) : height;

  QWidget* parentWidget = up ? up->widget.data() : nullptr;
  if (cls->control != ControlKind::kNone) {
    r->widget = CreateControl(r, child ? parentWidget : nullptr);
  } else {
    r->widget = new HostView(r->handle, child ? parentWidget : nullptr);
    r->surface = std::make_unique<HostSurface>();
    r->update = QRect(0, 0, r->width, r->height);
    r->erase = true;
  }
  if (!r->widget) return Fail(kHostErrorNoMemory);
  if (!child) {
    // An owned window is a dialog to the desktop: a window manager keeps it
    // above its owner only when it is transient for it, which Qt says for
    // dialogs, not for plain windows.
    Qt::WindowFlags flags = parentWidget ? Qt::Dialog : Qt::Window;
    // A pop-up without a caption draws its own frame, if any.
    if ((style & kStylePopup) && (style & kStyleCaption) != kStyleCaption) flags |= Qt::FramelessWindowHint;
    if (parentWidget)
      r->widget->setParent(parentWidget, flags);
    else if (flags != Qt::Window)
      r->widget->setWindowFlags(flags);
  }
  if (!child) r->widget->setWindowTitle(QString::fromUtf16(r->text.c_str()));
  PlaceWidget(r);

  HostWindow handle = r->handle;
  W().byWidget[r->widget.data()] = handle;
  W().records.emplace(handle, std::move(owned));
  W().order.push_back(handle);
  if (up) up->children.push_back(handle);

  HostCreateRecord create{param, parent, style, id};
  W().lastError = kHostErrorNone;
  if (HostSendMessage(handle, kMsgCreate, 0, reinterpret_cast<uintptr_t>(&create)) == static_cast<uintptr_t>(-1)) {
    // The handler may say why it refused.
    const uint32_t error = W().lastError;
    HostDestroyWindow(handle);
    return Fail(error ? error : kHostErrorInvalidParameter);
  }
  if (WindowRecord* made = Find(handle); made && (style & kStyleVisible)) HostShowWindow(handle, true);
  return handle;
}

// A child view that hides, moves, goes or gives up a rectangle uncovers its
// parent there (the whole child when part is null), where the parent may
// never have painted (covered areas are not painted).
namespace {
void UncoverParent(const WindowRecord* r, const QRect* part = nullptr) {
  if (!r->surface || !(r->style & kStyleVisible) || !(r->style & kStyleChild)) return;
  WindowRecord* up = Find(r->parent);
  if (!up || up->destroying || !up->surface) return;
  const QRect in = (part ? *part : QRect(0, 0, r->width, r->height)).translated(r->x, r->y);
  HostRect area{in.left(), in.top(), in.left() + in.width(), in.top() + in.height()};
  HostInvalidate(up->handle, &area, true);
}
}  // namespace

bool HostDestroyWindow(HostWindow window) {
  WindowRecord* r = Live(window);
  if (!r) return false;
  if (r->destroying) return true;
  UncoverParent(r);
  r->destroying = true;
  HostSendMessage(window, kMsgDestroy, 0, 0);
  // The handler may have destroyed children already; destroy the rest.
  if ((r = Find(window)) != nullptr) {
    std::vector<HostWindow> children = r->children;
    for (HostWindow c : children) HostDestroyWindow(c);
  }
  auto it = W().records.find(window);
  if (it == W().records.end()) return true;
  r = it->second.get();
  if (WindowRecord* up = Find(r->parent)) {
    auto& siblings = up->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
  }
  if (W().capture == window) W().capture = nullptr;
  ForgetWindow(window);
  QWidget* widget = r->widget;
  if (widget) {
    W().byWidget.erase(widget);
    // A child that goes with a live parent is detached now; a subtree goes
    // with its root.
    WindowRecord* up = Find(r->parent);
    if (!up || !up->destroying) {
      widget->hide();
      widget->setParent(nullptr);
      Bury(widget);
    }
  }
  DropMenuBar(window);
  W().order.erase(std::remove(W().order.begin(), W().order.end(), window), W().order.end());
  W().records.erase(it);
  return true;
}

bool HostIsWindow(HostWindow window) { return Find(window) != nullptr; }

void HostSetUserData(HostWindow window, void* data) {
  if (WindowRecord* r = Live(window)) r->userData = data;
}
void* HostUserData(HostWindow window) {
  WindowRecord* r = Find(window);
  return r ? r->userData : nullptr;
}

uint32_t HostGetExtra(HostWindow window, int32_t offset) {
  WindowRecord* r = Live(window);
  if (!r || offset < 0 || static_cast<size_t>(offset) + 4 > r->extra.size()) return 0;
  const uint8_t* p = r->extra.data() + offset;
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void HostSetExtra(HostWindow window, int32_t offset, uint32_t value) {
  WindowRecord* r = Live(window);
  if (!r || offset < 0 || static_cast<size_t>(offset) + 4 > r->extra.size()) return;
  uint8_t* p = r->extra.data() + offset;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

HostWindow HostParent(HostWindow window) {
  WindowRecord* r = Find(window);
  return r ? r->parent : nullptr;
}
uint16_t HostControlId(HostWindow window) {
  WindowRecord* r = Find(window);
  return r ? r->id : 0;
}
HostWindow HostChildById(HostWindow parent, uint16_t id) {
  WindowRecord* r = Find(parent);
  if (!r) return nullptr;
  for (HostWindow c : r->children)
    if (WindowRecord* cr = Find(c); cr && cr->id == id) return c;
  return nullptr;
}
void HostForEachChild(HostWindow parent, void (*visit)(HostWindow, void*), void* context) {
  WindowRecord* r = Find(parent);
  if (!r || !visit) return;
  std::vector<HostWindow> children = r->children;
  for (HostWindow c : children)
    if (Find(c)) visit(c, context);
}
uint32_t HostStyle(HostWindow window) {
  WindowRecord* r = Find(window);
  return r ? r->style : 0;
}

HostWindowProc HostSetWindowProc(HostWindow window, HostWindowProc proc) {
  WindowRecord* r = Live(window);
  if (!r || !proc) return nullptr;
  HostWindowProc previous = r->proc;
  r->proc = proc;
  return previous;
}

bool HostShowWindow(HostWindow window, bool show) {
  WindowRecord* r = Live(window);
  if (!r || !r->widget) return false;
  bool was = (r->style & kStyleVisible) != 0;
  QWidget* outer = OuterWidget(r);
  if (show) {
    r->style |= kStyleVisible;
    outer->show();
    if (outer->isWindow()) {
      // A platform may put a new command bar frame elsewhere than asked
      // without a move event (the offscreen one keeps the frame's edge on
      // the screen): where its client area is, dialogs are placed from.
      if (outer != r->widget.data()) KeepDevicePosition(r, outer->mapToGlobal(QPoint(0, 0)));
      // The offscreen platform (tests, tools) has no stacking order.
      if (QGuiApplication::platformName() != QStringLiteral("offscreen")) outer->raise();
      outer->activateWindow();
    }
  } else {
    UncoverParent(r);
    r->style &= ~kStyleVisible;
    outer->hide();
  }
  return was;
}

bool HostIsVisible(HostWindow window) {
  WindowRecord* r = Find(window);
  return r && (r->style & kStyleVisible);
}

bool HostMoveWindow(HostWindow window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint) {
  WindowRecord* r = Live(window);
  if (!r) return false;
  bool resized = width != r->width || height != r->height;
  // A top-level window's position is its client area's, as HostWindowRect
  // gives it: below its command bar.
  const int32_t top = (r->style & kStyleChild) && r->parent ? y : y - FramedClientTop(r);
  if (x != r->x || top != r->y || resized) UncoverParent(r);
  if (x != r->x || top != r->y) r->desktopPlaces = false;
  r->x = x;
  r->y = top;
  r->width = width;
  r->height = height;
  PlaceWidget(r);
  if (r->surface && resized) ResizeSurface(r);
  if (resized) HostSendMessage(window, kMsgSize, 0, HostPackPoint(width, height));
  if (repaint) HostInvalidate(window, nullptr, true);
  return true;
}

void HostBringToFront(HostWindow window) {
  WindowRecord* r = Find(window);
  if (!r || !r->widget) return;
  QWidget* outer = OuterWidget(r);
  if (!outer->isWindow()) {
    outer->raise();
    return;
  }
  // The offscreen platform (tests, tools) has no stacking order.
  if (QGuiApplication::platformName() != QStringLiteral("offscreen")) outer->raise();
  if (outer->isVisible()) outer->activateWindow();
}

bool HostSetWindowModal(HostWindow window, bool modal) {
  WindowRecord* r = Live(window);
  if (!r || !r->widget || ((r->style & kStyleChild) && r->parent)) {
    if (r) HostSetLastError(kHostErrorInvalidParameter);
    return false;
  }
  // Application-modal rather than modal to the owner: the loop that runs it
  // takes no input for any other window either.
  OuterWidget(r)->setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
  return true;
}

bool HostWindowRect(HostWindow window, HostRect* rect) {
  WindowRecord* r = Live(window);
  if (!r || !rect) return false;
  QPoint origin = ScreenOrigin(r);
  *rect = {origin.x(), origin.y(), origin.x() + r->width, origin.y() + r->height};
  return true;
}

bool HostClientRect(HostWindow window, HostRect* rect) {
  WindowRecord* r = Live(window);
  if (!r || !rect) return false;
  *rect = {0, 0, r->width, r->height};
  return true;
}

bool HostScreenToClient(HostWindow window, HostPoint* point) {
  WindowRecord* r = Live(window);
  if (!r || !point) return false;
  QPoint origin = ScreenOrigin(r);
  point->x -= origin.x();
  point->y -= origin.y();
  return true;
}

bool HostClientToScreen(HostWindow window, HostPoint* point) {
  WindowRecord* r = Live(window);
  if (!r || !point) return false;
  QPoint origin = ScreenOrigin(r);
  point->x += origin.x();
  point->y += origin.y();
  return true;
}

namespace {

std::u16string TitleOf(const WindowRecord* r) {
  return r->titleNote.empty() ? r->text : r->text + u" \u2014 " + r->titleNote;
}

void ApplyTitle(WindowRecord* r) {
  if (r->widget && OuterWidget(r)->isWindow()) OuterWidget(r)->setWindowTitle(QString::fromStdU16String(TitleOf(r)));
}

size_t CopyOut(const std::u16string& text, char16_t* buffer, size_t capacity) {
  if (buffer && capacity) {
    const size_t n = std::min(capacity - 1, text.size());
    std::copy_n(text.begin(), n, buffer);
    buffer[n] = 0;
  }
  return text.size();
}

}  // namespace

bool HostSetText(HostWindow window, const char16_t* text) {
  WindowRecord* r = Live(window);
  if (!r) return false;
  r->text = text ? text : u"";
  if (r->cls->control != ControlKind::kNone)
    ApplyControlText(r);
  else
    ApplyTitle(r);
  return true;
}

bool HostSetTitleNote(HostWindow window, const char16_t* note) {
  WindowRecord* r = Live(window);
  if (!r || r->cls->control != ControlKind::kNone) return false;
  r->titleNote = note ? note : u"";
  ApplyTitle(r);
  return true;
}

size_t HostWindowTitle(HostWindow window, char16_t* buffer, size_t capacity) {
  WindowRecord* r = Live(window);
  return CopyOut(r ? TitleOf(r) : std::u16string(), buffer, capacity);
}

bool HostSetToolTip(HostWindow window, const char16_t* tip) {
  WindowRecord* r = Live(window);
  if (!r || !r->widget) return false;
  r->widget->setToolTip(QString::fromUtf16(tip ? tip : u""));
  return true;
}

size_t HostGetToolTip(HostWindow window, char16_t* buffer, size_t capacity) {
  WindowRecord* r = Live(window);
  return CopyOut(r && r->widget ? r->widget->toolTip().toStdU16String() : std::u16string(), buffer, capacity);
}

size_t HostGetText(HostWindow window, char16_t* buffer, size_t capacity) {
  WindowRecord* r = Live(window);
  if (!r) {
    if (buffer && capacity) buffer[0] = 0;
    return 0;
  }
  if (r->cls->control != ControlKind::kNone) {
    r->text = ControlText(r);
  }
  if (buffer && capacity) {
    size_t n = std::min(capacity - 1, r->text.size());
    std::copy_n(r->text.begin(), n, buffer);
    buffer[n] = 0;
  }
  return r->text.size();
}

size_t HostClassName(HostWindow window, char16_t* buffer, size_t capacity) {
  WindowRecord* r = Live(window);
  if (!r) {
    if (buffer && capacity) buffer[0] = 0;
    return 0;
  }
  const std::u16string& name = r->cls->name;
  size_t n = capacity ? std::min(capacity - 1, name.size()) : 0;
  if (buffer && capacity) {
    std::copy_n(name.begin(), n, buffer);
    buffer[n] = 0;
  }
  return n;
}

HostWindow HostFindWindow(const char16_t* className, const char16_t* caption) {
  for (WindowRecord* r : AllWindows()) {
    if (r->style & kStyleChild && r->parent) continue;
    if (className && !SameName(r->cls->name, className)) continue;
    if (caption && r->text != caption) continue;
    return r->handle;
  }
  return nullptr;
}

HostWindow HostSetFocus(HostWindow window) {
  HostWindow previous = HostFocus();
  if (!window) {
    if (QWidget* f = QApplication::focusWidget()) f->clearFocus();
    return previous;
  }
  WindowRecord* r = Live(window);
  if (!r || !r->widget) return nullptr;
  QWidget* top = r->widget->window();
  if (top && !top->isActiveWindow()) top->activateWindow();
  r->widget->setFocus(Qt::OtherFocusReason);
  return previous;
}

HostWindow HostFocus() {
  WindowRecord* r = FindByWidget(QApplication::focusWidget());
  return r ? r->handle : nullptr;
}

HostWindow HostSetCapture(HostWindow window) {
  HostWindow previous = W().capture;
  W().capture = Find(window) ? window : nullptr;
  return previous;
}
void HostReleaseCapture() { W().capture = nullptr; }
HostWindow HostCapture() { return Find(W().capture) ? W().capture : nullptr; }

uintptr_t HostDefaultProc(HostWindow window, uint32_t type, uint32_t word, uintptr_t lparam) {
  WindowRecord* r = Find(window);
  if (!r) return 0;
  switch (type) {
    case kMsgClose:
      HostDestroyWindow(window);
      return 0;
    case kMsgPaint:
      if (r->surface) {
        // Painting nothing still empties the update area.
        HostRect ignored;
        HostBeginPaint(window, &ignored);
        HostEndPaint(window);
      }
      return 0;
    case kMsgEraseBackground:
      return 0;
    default:
      break;
  }
  if (r->cls->control != ControlKind::kNone) return ControlDefault(r, type, word, lparam);
  return 0;
}

uint32_t HostLastError() { return W().lastError; }
void HostSetLastError(uint32_t error) { W().lastError = error; }

bool HostExcludeRect(HostWindow window, const HostRect& rect) {
  WindowRecord* r = Live(window);
  if (!r) return false;
  r->excluded = QRect(rect.left, rect.top, std::max(0, rect.right - rect.left), std::max(0, rect.bottom - rect.top));
  if (r->excluded.isEmpty() && r->widget) r->widget->clearMask();
  PlaceWidget(r);
  if (!r->excluded.isEmpty()) UncoverParent(r, &r->excluded);
  return true;
}

void HostSetZoom(int32_t zoom) {
  const int32_t was = g_zoom;
  g_zoom = std::clamp(zoom, 1, 8);
  if (g_zoom == was) return;
  for (WindowRecord* r : AllWindows()) {
    const bool topLevel = !((r->style & kStyleChild) && r->parent);
    // A top-level window stays where it is on the screen.
    if (topLevel) {
      r->x = r->x * was / g_zoom;
      r->y = r->y * was / g_zoom;
    }
    if (r->cls->control != ControlKind::kNone) RezoomControl(r, was, g_zoom);
  }
  for (WindowRecord* r : AllWindows()) {
    PlaceWidget(r);
    if (r->widget) r->widget->update();
  }
}
int32_t HostZoom() { return g_zoom; }
