// Backing images, offscreen bitmaps and the pixel primitives. Rectangles,
// lines, patterns and copies are done pixel by pixel so that each sets
// exactly the pixels it names; Qt paints only text and the magnified view.
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "host/qt/host_internal.h"

namespace hostqt {
namespace {

// A host colour has no alpha; the image's pixels get a full one, and Colour takes it off again.
QRgb Rgb(HostColour c) { return 0xFF000000u | (c & 0xFFFFFF); }
HostColour Colour(QRgb q) { return q & 0xFFFFFF; }

// Host rectangles leave out their right and bottom edges, while QRect's corners are inclusive: {2,
// 3, 5, 7} becomes the corners (2, 3) and (4, 6), 3 wide and 4 high.
QRect ToQRect(const HostRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// Grows one bounding rectangle, so it may also take in pixels that lie between two drawn areas.
void Touch(HostSurface* s, const QRect& area) { s->drawn |= area & s->clip; }

// Shows what was drawn on a window's surface since it was last shown.
void ShowDrawn(WindowRecord* r) {
  HostSurface* s = r->surface.get();
  if (r->widget && !s->drawn.isEmpty()) {
    const int zoom = Zoom();
    // The surface is in unmagnified pixels and the widget in magnified ones: at zoom 2, a drawn
    // area at (3, 4) of 5 x 6 updates (6, 8) of 10 x 12.
    r->widget->update(QRect(s->drawn.left() * zoom, s->drawn.top() * zoom, s->drawn.width() * zoom,
                            s->drawn.height() * zoom));
  }
  s->drawn = QRect();
}

// The clip test is the sole bounds check here. It suffices because the clip is kept inside the
// image wherever it is set.
void Put(HostSurface* s, int x, int y, QRgb c) {
  if (s->clip.contains(x, y)) reinterpret_cast<QRgb*>(s->image.scanLine(y))[x] = c;
}

std::map<uint16_t, QImage>& BitmapResources() {
  static std::map<uint16_t, QImage> resources;
  return resources;
}

// The caller owns the result. A size below 1 is raised to 1, since a QImage without pixels is null
// and would look like a failed allocation.
HostSurface* MakeSurface(int32_t width, int32_t height) {
  auto* s = new HostSurface;
  s->image = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  if (s->image.isNull()) {
    delete s;
    HostSetLastError(kHostErrorNoMemory);
    return nullptr;
  }
  s->image.fill(Rgb(kHostWhite));
  s->clip = s->image.rect();
  return s;
}

}  // namespace

// Makes the image at its first use and leaves an existing one alone. The whole of it counts as
// drawn, so the white ground reaches the widget too.
void EnsureSurfaceImage(WindowRecord* r) {
  HostSurface* s = r->surface.get();
  if (!s || !s->image.isNull()) return;
  s->image = QImage(std::max(1, r->width), std::max(1, r->height), QImage::Format_RGB32);
  s->image.fill(Rgb(kHostWhite));
  s->clip = s->image.rect();
  s->drawn = s->image.rect();
}

// Takes away from the area what each visible child view covers, and answers true as soon as
// nothing is left. Children that each cover a part can therefore cover it together.
bool CoveredByChildren(const WindowRecord* r, const QRect& area) {
  QRegion left(area);
  for (HostWindow handle : r->children) {
    const WindowRecord* c = Find(handle);
    // Only views paint every pixel they cover; controls may show the parent
    // through.
    if (!c || !c->surface || !(c->style & kStyleVisible) || !(c->style & kStyleChild)) continue;
    QRegion covers(QRect(c->x, c->y, c->width, c->height));
    // The excluded region is in the child's own coordinates, so it is moved to the child's place
    // in the parent first.
    if (!c->excluded.isEmpty()) covers -= c->excluded.translated(c->x, c->y);  // shows what lies below
    left -= covers;
    if (left.isEmpty()) return true;
  }
  return false;
}

void ResizeSurface(WindowRecord* r) {
  // Not drawn on yet: the image is made at its first use, at the size then.
  if (r->surface->image.isNull()) return;
  QImage next(std::max(1, r->width), std::max(1, r->height), QImage::Format_RGB32);
  next.fill(Rgb(kHostWhite));
  // The old pixels are kept where both overlap: plain row copies, since a
  // painter costs more than the copy at start-up, where windows are sized
  // several times.
  const QImage& old = r->surface->image;
  // Just the overlap is copied: going from 100 x 50 to 80 x 70 keeps 80 columns and 50 rows, and
  // the 20 new rows stay white.
  const int rows = std::min(old.height(), next.height()), columns = std::min(old.width(), next.width());
  if (old.format() == next.format())
    for (int y = 0; y < rows; ++y)
      std::copy_n(reinterpret_cast<const QRgb*>(old.constScanLine(y)), columns, reinterpret_cast<QRgb*>(next.scanLine(y)));
  r->surface->image = next;
  // The old clip could reach beyond a smaller image, and the drawing loops rely on it not to.
  r->surface->clip = next.rect();
  r->surface->drawn = next.rect();
}

// Not a pure question: when children cover the pending area, the update and its erase request are
// dropped here, so the window does not keep asking to be painted.
bool NeedsPaint(WindowRecord* r) {
  if (r->update.isEmpty()) return false;
  // What its child views cover nobody sees: a window under them all is not
  // painted (nor its image made) until a child moves away.
  if (!CoveredByChildren(r, r->update & QRect(0, 0, r->width, r->height))) return true;
  r->update = QRect();
  r->erase = false;
  return false;
}

QFont ControlFont(const HostFont* font) {
  QFont f = Ready(font).font;
  // pixelSize() is -1 for a font sized in points; the lower bound keeps the size positive before
  // it is magnified.
  f.setPixelSize(std::max(1, f.pixelSize()) * Zoom());
  f.setStyleStrategy(QFont::PreferDefault);
  return f;
}

}  // namespace hostqt

using namespace hostqt;

// Starts a paint: drawing is clipped to the pending area and the text and back colours return to
// their defaults. HostEndPaint must follow, to lift the clip and show the result. The window keeps
// ownership of the surface.
HostSurface* HostBeginPaint(HostWindow window, HostRect* update) {
  WindowRecord* r = Find(window);
  if (!r || !r->surface) return nullptr;
  EnsureSurfaceImage(r);
  HostSurface* s = r->surface.get();
  QRect area = r->update & s->image.rect();
  // Cleared before the caller draws, so an invalidation made during the paint is kept for the next
  // one.
  r->update = QRect();
  s->clip = area;
  s->text = kHostBlack;
  s->back = kHostWhite;
  if (r->erase && r->cls->background && !area.isEmpty()) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      std::fill_n(reinterpret_cast<QRgb*>(s->image.scanLine(y)) + area.left(), area.width(), Rgb(kHostWhite));
    Touch(s, area);
  }
  r->erase = false;
  r->painting = true;
  // Back to exclusive right and bottom edges, as the host's rectangles have them.
  if (update) *update = {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
  return s;
}

void HostEndPaint(HostWindow window) {
  WindowRecord* r = Find(window);
  if (!r || !r->surface) return;
  r->painting = false;
  r->surface->clip = r->surface->image.rect();
  ShowDrawn(r);
}

HostSurface* HostWindowSurface(HostWindow window) {
  WindowRecord* r = Find(window);
  if (!r || !r->surface) return nullptr;
  EnsureSurfaceImage(r);
  // During a paint the clip stays on the update area; outside one, a clip left by an earlier user
  // is lifted.
  if (!r->painting) r->surface->clip = r->surface->image.rect();
  return r->surface.get();
}

// What was drawn through HostWindowSurface is handed to the widget here, or by a later
// HostEndPaint.
void HostReleaseWindowSurface(HostWindow window) {
  WindowRecord* r = Find(window);
  if (r && r->surface) ShowDrawn(r);
}

// The caller owns the bitmap and gives it back with HostDestroyBitmap. Each side must be from 1 to
// 4096; otherwise the last error is set and null returned.
HostSurface* HostCreateBitmap(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
    HostSetLastError(kHostErrorInvalidParameter);
    return nullptr;
  }
  return MakeSurface(width, height);
}

void HostDestroyBitmap(HostSurface* bitmap) { delete bitmap; }

HostSurface* HostLoadBitmap(uint16_t id) {
  auto it = BitmapResources().find(id);
  if (it == BitmapResources().end()) {
    HostSetLastError(kHostErrorNoResource);
    return nullptr;
  }
  HostSurface* s = MakeSurface(it->second.width(), it->second.height());
  // A copy, so drawing on the loaded bitmap does not alter the resource. It has the size
  // MakeSurface was given, so the clip set there still fits.
  if (s) s->image = it->second.copy();
  return s;
}

// Keeps its own copy, so the caller may destroy the image afterwards. An id added again replaces
// the earlier picture.
void HostAddBitmapResource(uint16_t id, const HostSurface* image) {
  if (image) BitmapResources()[id] = image->image.copy();
}

int32_t HostSurfaceWidth(const HostSurface* surface) { return surface ? surface->image.width() : 0; }
int32_t HostSurfaceHeight(const HostSurface* surface) { return surface ? surface->image.height() : 0; }

void HostSetTextColour(HostSurface* surface, HostColour colour) {
  if (surface) surface->text = colour & 0xFFFFFF;
}
void HostSetBackColour(HostSurface* surface, HostColour colour) {
  if (surface) surface->back = colour & 0xFFFFFF;
}
HostColour HostTextColour(const HostSurface* surface) { return surface ? surface->text : kHostBlack; }
HostColour HostBackColour(const HostSurface* surface) { return surface ? surface->back : kHostWhite; }

// Null lifts the clip. A given rectangle is cut to the image, which keeps the rule that the pixel
// loops depend on.
void HostSetClip(HostSurface* surface, const HostRect* rect) {
  if (!surface) return;
  surface->clip = rect ? ToQRect(*rect) & surface->image.rect() : surface->image.rect();
}

HostBrush* HostCreateSolidBrush(HostColour colour) {
  auto* b = new HostBrush;
  b->colour = colour & 0xFFFFFF;
  return b;
}
// Eight rows of eight pixels, one byte a row with the leftmost pixel in the highest bit. The bytes
// are copied.
HostBrush* HostCreatePatternBrush(const uint8_t pattern[8]) {
  auto* b = new HostBrush;
  b->pattern = true;
  std::copy_n(pattern, 8, b->rows);
  return b;
}
void HostDestroyBrush(HostBrush* brush) { delete brush; }

HostPen* HostCreatePen(uint32_t style, int32_t width, HostColour colour) {
  auto* p = new HostPen;
  p->style = style;
  p->width = std::max(1, width);
  p->colour = colour & 0xFFFFFF;
  return p;
}
void HostDestroyPen(HostPen* pen) { delete pen; }

void HostFillRect(HostSurface* surface, const HostRect& rect, const HostBrush* brush) {
  if (!surface || !brush || rect.right <= rect.left || rect.bottom <= rect.top) return;
  QRect area = ToQRect(rect) & surface->clip;
  Touch(surface, area);
  // A pattern brush has no colours of its own: set bits take the surface's text colour and clear
  // bits its back colour at the time of the fill.
  const QRgb solid = Rgb(brush->colour), set = Rgb(surface->text), clear = Rgb(surface->back);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(surface->image.scanLine(y));
    // The pattern is anchored to the surface's origin, not to the rectangle, so neighbouring fills
    // join without a seam. At x = 10, 10 & 7 is 2 and the shift is 5, which picks the third bit
    // from the left.
    for (int x = area.left(); x <= area.right(); ++x)
      row[x] = !brush->pattern ? solid : (brush->rows[y & 7] >> (7 - (x & 7)) & 1) ? set : clear;
  }
}

void HostInvertRect(HostSurface* surface, const HostRect& rect) {
  if (!surface || rect.right <= rect.left || rect.bottom <= rect.top) return;
  QRect area = ToQRect(rect) & surface->clip;
  Touch(surface, area);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(surface->image.scanLine(y));
    // Flips the colour bits and leaves alpha alone; inverting the same area again restores it.
    for (int x = area.left(); x <= area.right(); ++x) row[x] ^= 0x00FFFFFF;
  }
}

// Joins the points in order. The last point itself is not set, so a caller who wants it must add
// it, and a single point draws nothing.
void HostPolyline(HostSurface* surface, const HostPoint* points, size_t count, const HostPen* pen) {
  if (!surface || !points || !pen) return;
  const QRgb c = Rgb(pen->colour);
  if (count > 0) {
    // The lines stay within the bounding box of their points, so marking that box once covers them
    // all.
    QRect bounds(points[0].x, points[0].y, 1, 1);
    for (size_t i = 1; i < count; ++i) bounds |= QRect(points[i].x, points[i].y, 1, 1);
    Touch(surface, bounds);
  }
  for (size_t i = 1; i < count; ++i) {
    // Bresenham from the first point up to, not including, the second.
    int x = points[i - 1].x, y = points[i - 1].y;
    const int x1 = points[i].x, y1 = points[i].y;
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y);
    const int sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    // With dy held negative, one error term serves all directions. From (0, 0) to (3, 1), dx is 3,
    // dy is -1 and the error starts at 2; the pixels set are (0, 0), (1, 0) and (2, 1).
    int error = dx + dy;
    while (x != x1 || y != y1) {
      Put(surface, x, y, c);
      const int e2 = 2 * error;
      if (e2 >= dy) {
        error += dy;
        x += sx;
      }
      if (e2 <= dx) {
        error += dx;
        y += sy;
      }
    }
  }
}

void HostSetPixel(HostSurface* surface, int32_t x, int32_t y, HostColour colour) {
  if (!surface) return;
  Touch(surface, QRect(x, y, 1, 1));
  Put(surface, x, y, Rgb(colour));
}

HostColour HostGetPixel(const HostSurface* surface, int32_t x, int32_t y) {
  // Reading is bounded by the image, not by the clip; a point outside gives black.
  if (!surface || !surface->image.rect().contains(x, y)) return kHostBlack;
  return Colour(reinterpret_cast<const QRgb*>(surface->image.constScanLine(y))[x]);
}

void HostBlit(HostSurface* target, int32_t x, int32_t y, int32_t width, int32_t height, const HostSurface* source,
              int32_t sourceX, int32_t sourceY, HostBlitMode mode) {
  if (!target || !source || width <= 0 || height <= 0) return;
  Touch(target, QRect(x, y, width, height));
  // What lies both in the source and in the target's clip, worked out once,
  // so each row is a plain loop: a whole keypad is blitted at start-up.
  const QRect area = QRect(x, y, width, height) & target->clip &
                     source->image.rect().translated(x - sourceX, y - sourceY);
  if (area.isEmpty()) return;
  const QRgb ink = Rgb(target->text), paper = Rgb(target->back);
  const int columns = area.width();
  for (int ty = area.top(); ty <= area.bottom(); ++ty) {
    const QRgb* from =
        reinterpret_cast<const QRgb*>(source->image.constScanLine(ty - y + sourceY)) + (area.left() - x + sourceX);
    QRgb* to = reinterpret_cast<QRgb*>(target->image.scanLine(ty)) + area.left();
    // Left to right, a pixel at a time, as before, also within one surface.
    switch (mode) {
      case HostBlitMode::kCopy:
        // When a surface is copied onto itself a little to the right, later reads meet pixels
        // already written, so the first ones repeat.
        for (int i = 0; i < columns; ++i) to[i] = from[i];
        break;
      case HostBlitMode::kInvert:
        for (int i = 0; i < columns; ++i) to[i] = from[i] ^ 0x00FFFFFF;
        break;
      case HostBlitMode::kColourise:
        // Pure black in the source becomes the text colour, and any other colour the back colour.
        for (int i = 0; i < columns; ++i) to[i] = (from[i] & 0xFFFFFF) == 0 ? ink : paper;
        break;
    }
  }
}

bool HostSavePng(const HostSurface* surface, const char* path) {
  return surface && path && surface->image.save(QString::fromUtf8(path), "PNG");
}

bool HostSaveWindowPng(HostWindow window, const char* path) {
  WindowRecord* r = Find(window);
  if (!r || !r->widget || !path) return false;
  // A top-level window with a command bar is shown in a frame: the frame is the window.
  return OuterWidget(r)->grab().save(QString::fromUtf8(path), "PNG");
}

// Only records what needs painting on a surface; HostUpdateWindow is what sends the paint message.
// A window without a surface has its widget updated whole instead.
bool HostInvalidate(HostWindow window, const HostRect* rect, bool erase) {
  WindowRecord* r = Find(window);
  if (!r) {
    HostSetLastError(kHostErrorInvalidWindow);
    return false;
  }
  if (!r->surface) {
    if (r->widget) r->widget->update();
    return true;
  }
  QRect client(0, 0, r->width, r->height);
  QRect area = rect ? ToQRect(*rect) & client : client;
  // Tested on the original edges, since Qt's intersection may turn a reversed rectangle round and
  // give a real area.
  if (rect && (rect->right <= rect->left || rect->bottom <= rect->top)) area = QRect();
  if (area.isEmpty()) return true;
  // One bounding rectangle is kept: 10 x 10 corners at (0, 0) and (90, 90) together make 100 x 100
  // pending.
  r->update = r->update.isEmpty() ? area : r->update.united(area);
  // Once asked for, the erase holds until the next paint, even if later calls do not want it.
  r->erase = r->erase || erase;
  return true;
}

bool HostUpdateWindow(HostWindow window) {
  WindowRecord* r = Find(window);
  if (!r) return false;
  // The message is sent, not posted, so it does not wait its turn in the queue. HostBeginPaint is
  // what clears the pending area.
  if (r->surface && NeedsPaint(r)) HostSendMessage(window, kMsgPaint, 0, 0);
  return true;
}

// Reads the pending area without clearing it; the result tells whether there is one.
bool HostUpdateRect(HostWindow window, HostRect* rect) {
  WindowRecord* r = Find(window);
  if (!r || !rect) return false;
  const QRect& u = r->update;
  *rect = u.isEmpty() ? HostRect{0, 0, 0, 0} : HostRect{u.left(), u.top(), u.left() + u.width(), u.top() + u.height()};
  return !u.isEmpty();
}

