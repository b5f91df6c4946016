/*
 * Draws rectangles, lines and bitmaps on one current host surface, from a single process-wide
 * state that holds the target, the colours, the clip flag and the cached brushes and pens. A
 * colour setter stores its value and drops any current object made for the old one; the next
 * primitive finds or creates the matching object and remembers it if the cache owns it. Changing
 * the target gives the old surface its colours back and forgets the font, so callers select a font
 * again afterwards. Paint requests nest on a stack, and the update area of each bounds the clips
 * set while its surface is the target.
 */
#include "ui/draw/draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/draw/fonts.h"
#include "ui/widgets/widget.h"

namespace {

constexpr uint32_t kMaxBrushes = 16;
constexpr uint32_t kMaxPens = 32;

// One cached brush: colour identifies a solid one and rows a pattern one, and both kinds share the
// same 16 places.
struct BrushEntry {
  bool pattern;
  HostColour colour;
  uint8_t rows[8];
  HostBrush* brush;
};

struct PenEntry {
  uint32_t style;
  int32_t width;
  HostColour colour;
  HostPen* pen;
};

struct DrawState {
  HostSurface* target = nullptr;
  // The target's own colours, given back when the target changes.
  HostColour savedText = kHostBlack, savedBack = kHostWhite;
  bool colourSet[3] = {false, false, false};  // fore, back, text chosen since the target changed
  ColourValue fore = 0, back = MakeColour(255, 255, 255), text = 0;
  uint8_t pattern[8] = {};
  std::vector<BrushEntry> brushes;
  std::vector<PenEntry> pens;
  // The current objects; dropped when their colour changes.
  const HostBrush* foreBrush = nullptr;
  const HostBrush* backBrush = nullptr;
  const HostPen* forePen = nullptr;
  // Paint requests in progress: the window, the target before it and the
  // update area (the widest clip allowed).
  struct Paint {
    HostWindow window;
    HostSurface* previous;
    HostRect update;
  };
  // Used as a stack, newest request last.
  std::vector<Paint> paints;
  bool clipped = false;
};

DrawState& D() {
  static DrawState d;
  return d;
}

// A brush for the one call, when the cache is full.
struct Temporary {
  HostBrush* brush = nullptr;
  HostPen* pen = nullptr;
  // Runs when the drawing call returns, after the host has used the object, so a pointer to it
  // must not be kept in DrawState.
  ~Temporary() {
    if (brush) HostDestroyBrush(brush);
    if (pen) HostDestroyPen(pen);
  }
};

// Entries are not replaced when the cache is full: the first 16 brushes keep their places until
// releaseDrawingObjects, and a further one goes to temporary, which destroys it.
const HostBrush* SolidBrush(HostColour colour, Temporary* temporary) {
  for (const BrushEntry& e : D().brushes)
    if (!e.pattern && e.colour == colour) return e.brush;
  HostBrush* brush = HostCreateSolidBrush(colour);
  if (D().brushes.size() < kMaxBrushes)
    D().brushes.push_back(BrushEntry{false, colour, {}, brush});
  else
    temporary->brush = brush;
  return brush;
}

// The key is the eight rows without any colour, because the host takes the colours from the target
// at the time of the fill. One cached brush therefore serves every colour pair.
const HostBrush* PatternBrush(const uint8_t rows[8], Temporary* temporary) {
  for (const BrushEntry& e : D().brushes)
    if (e.pattern && std::memcmp(e.rows, rows, 8) == 0) return e.brush;
  HostBrush* brush = HostCreatePatternBrush(rows);
  if (D().brushes.size() < kMaxBrushes) {
    BrushEntry e{true, 0, {}, brush};
    std::memcpy(e.rows, rows, 8);
    D().brushes.push_back(e);
  } else {
    temporary->brush = brush;
  }
  return brush;
}

const HostPen* Pen(uint32_t style, int32_t width, HostColour colour, Temporary* temporary) {
  for (const PenEntry& e : D().pens)
    if (e.style == style && e.width == width && e.colour == colour) return e.pen;
  HostPen* pen = HostCreatePen(style, width, colour);
  if (D().pens.size() < kMaxPens)
    D().pens.push_back(PenEntry{style, width, colour, pen});
  else
    temporary->pen = pen;
  return pen;
}

int32_t Dev(int32_t v) { return LogicalToDevice(v); }

HostRect Device(const Rect& r) { return ToDeviceRect(r); }

HostColour Fore() { return ToHostColour(D().fore); }

void SetColour(int which, ColourValue* slot, ColourValue colour) {
  DrawState& d = D();
  // After a target change colourSet is false, so the first call goes through even when the colour
  // equals the stored one.
  if (d.colourSet[which] && *slot == colour) return;
  *slot = colour;
  d.colourSet[which] = true;
  // The objects made for the old colour are not current any more.
  if (which == 0) {
    d.foreBrush = nullptr;
    d.forePen = nullptr;
  } else if (which == 1) {
    d.backBrush = nullptr;
  }
}

// Sets the clip on the target; a null rect means no clip of the caller's own. If the target
// belongs to a paint request, the result is cut to that request's update area, and a null rect
// gives the whole update area back.
void ApplyClip(const HostRect* rect) {
  DrawState& d = D();
  if (!d.target) return;
  const DrawState::Paint* paint = nullptr;
  // There is no break, so the newest request for the surface wins when several match.
  for (auto& p : d.paints)
    if (HostWindowSurface(p.window) == d.target) paint = &p;
  if (!paint) {
    HostSetClip(d.target, rect);
    return;
  }
  HostRect limit = paint->update;
  if (rect) {
    limit = {std::max(limit.left, rect->left), std::max(limit.top, rect->top), std::min(limit.right, rect->right),
             std::min(limit.bottom, rect->bottom)};
    // Rectangles that do not meet give an empty clip, not an inverted one: an update area ending
    // at 100 and a rect from 120 to 150 give left 120, right 100, and right is raised to 120.
    if (limit.right < limit.left) limit.right = limit.left;
    if (limit.bottom < limit.top) limit.bottom = limit.top;
  }
  HostSetClip(d.target, &limit);
}

}  // namespace

Rect beginPaint(HostWindow window) {
  HostRect update{0, 0, 0, 0};
  HostSurface* surface = HostBeginPaint(window, &update);
  // The old target has to be recorded before setTarget replaces it.
  D().paints.push_back(DrawState::Paint{window, D().target, update});
  setTarget(surface);
  return FromDeviceRect(update);
}

void endPaint(HostWindow window) {
  DrawState& d = D();
  // Searches from the newest request, so nested requests for one window end in reverse order. When
  // none matches, the target stays as it is and just HostEndPaint runs.
  for (size_t i = d.paints.size(); i-- > 0;) {
    if (d.paints[i].window != window) continue;
    HostSurface* previous = d.paints[i].previous;
    d.paints.erase(d.paints.begin() + static_cast<ptrdiff_t>(i));
    // Comes before HostEndPaint because setTarget still writes the saved colours to the surface
    // being left.
    setTarget(previous);
    break;
  }
  HostEndPaint(window);
}

HostSurface* getWindowSurface(HostWindow window) { return HostWindowSurface(window); }
void releaseWindowSurface(HostWindow window) { HostReleaseWindowSurface(window); }

HostSurface* setTarget(HostSurface* target) {
  DrawState& d = D();
  HostSurface* previous = d.target;
  // Selecting the same target again keeps its colours, font and clip.
  if (previous == target) return previous;
  if (previous) {
    HostSetTextColour(previous, d.savedText);
    HostSetBackColour(previous, d.savedBack);
    if (d.clipped) HostSetClip(previous, nullptr);
  }
  d.target = target;
  d.clipped = false;
  if (target) {
    // Read before any primitive changes them, so that the next target change can put them back.
    d.savedText = HostTextColour(target);
    d.savedBack = HostBackColour(target);
  }
  d.colourSet[0] = d.colourSet[1] = d.colourSet[2] = false;
  d.foreBrush = d.backBrush = nullptr;
  d.forePen = nullptr;
  fontForgetSelection();
  return previous;
}

HostSurface* currentTarget() { return D().target; }

void setForeColour(ColourValue colour) { SetColour(0, &D().fore, colour); }
void setBackColour(ColourValue colour) { SetColour(1, &D().back, colour); }
void setTextColour(ColourValue colour) { SetColour(2, &D().text, colour); }
ColourValue foreColour() { return D().fore; }
ColourValue backColour() { return D().back; }
ColourValue textColour() { return D().text; }

void fillRect(const Rect& r) {
  DrawState& d = D();
  Temporary t;
  const HostBrush* brush = d.foreBrush ? d.foreBrush : SolidBrush(Fore(), &t);
  // An empty t.brush means the cache owns the brush, so it may stay current for later fills; a
  // temporary one dies at the end of this call.
  if (!t.brush) d.foreBrush = brush;
  HostFillRect(d.target, Device(r), brush);
}

void eraseRect(const Rect& r) {
  DrawState& d = D();
  Temporary t;
  const HostBrush* brush = d.backBrush ? d.backBrush : SolidBrush(ToHostColour(d.back), &t);
  if (!t.brush) d.backBrush = brush;
  HostFillRect(d.target, Device(r), brush);
}

void setPattern(const uint8_t pattern[8]) { std::memcpy(D().pattern, pattern, 8); }

void fillPattern(const Rect& r) {
  DrawState& d = D();
  if (!d.target) return;
  Temporary t;
  const HostBrush* brush = PatternBrush(d.pattern, &t);
  // A pattern brush takes the target's text and background colours.
  const HostColour text = HostTextColour(d.target), back = HostBackColour(d.target);
  // The target's colours are borrowed for this one fill and put back below, so later drawing on
  // the surface does not see them.
  HostSetTextColour(d.target, Fore());
  HostSetBackColour(d.target, ToHostColour(d.back));
  HostFillRect(d.target, Device(r), brush);
  HostSetTextColour(d.target, text);
  HostSetBackColour(d.target, back);
}

void frameRect(const Rect& r) {
  DrawState& d = D();
  HostRect x = Device(r);
  // The left and top move in by one pixel; the closed outline then runs
  // through (left - 1, top - 1), (right, top - 1), (right, bottom), (left - 1, bottom).
  x.left += 1;
  x.top += 1;
  // A device rectangle from (10, 10) to (20, 20) gives corners at 10 and 20 on both axes, so the
  // outline covers 11 by 11 pixels. The fifth point closes it: the end point the host leaves out
  // is the pixel the first segment started on.
  const HostPoint points[] = {{x.left - 1, x.top - 1},
                              {x.right, x.top - 1},
                              {x.right, x.bottom},
                              {x.left - 1, x.bottom},
                              {x.left - 1, x.top - 1}};
  Temporary t;
  const HostPen* pen = d.forePen ? d.forePen : Pen(0, 1, Fore(), &t);
  if (!t.pen) d.forePen = pen;
  HostPolyline(d.target, points, 5, pen);
}

void invertRect(const Rect& r) { HostInvertRect(D().target, Device(r)); }

void invertRectInset(const Rect& r) { invertRect(Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}); }

void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DrawState& d = D();
  HostPoint points[2] = {{Dev(x1), Dev(y1)}, {Dev(x2), Dev(y2)}};
  // The host leaves out a line's end point; straight lines keep theirs.
  if (points[0].y == points[1].y)
    points[1].x += points[1].x >= points[0].x ? 1 : -1;
  else if (points[0].x == points[1].x)
    points[1].y += points[1].y >= points[0].y ? 1 : -1;
  Temporary t;
  const HostPen* pen = d.forePen ? d.forePen : Pen(0, 1, Fore(), &t);
  if (!t.pen) d.forePen = pen;
  HostPolyline(d.target, points, 2, pen);
}

void drawDottedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DrawState& d = D();
  const HostPoint a{Dev(x1), Dev(y1)}, b{Dev(x2), Dev(y2)};
  if (a.x != b.x && a.y != b.y) {
    HostPoint points[2] = {a, b};
    Temporary t;
    const HostPen* pen = d.forePen ? d.forePen : Pen(0, 1, Fore(), &t);
    if (!t.pen) d.forePen = pen;
    HostPolyline(d.target, points, 2, pen);
    return;
  }
  const int32_t dx = b.x > a.x ? 1 : b.x < a.x ? -1 : 0;
  const int32_t dy = b.y > a.y ? 1 : b.y < a.y ? -1 : 0;
  const int32_t length = std::abs(b.x - a.x) + std::abs(b.y - a.y);
  // One of dx and dy is zero here, so length is the distance along the line. From (10, 5) to (15,
  // 5) it is 5, and the pixels set are x 11 and 13.
  for (int32_t step = 1; step < length; step += 2) HostSetPixel(d.target, a.x + dx * step, a.y + dy * step, Fore());
}

void drawBitmap(uint16_t id, int32_t x, int32_t y) {
  HostSurface* bitmap = HostLoadBitmap(id);
  if (!bitmap) return;
  HostBlit(D().target, Dev(x), Dev(y), HostSurfaceWidth(bitmap), HostSurfaceHeight(bitmap), bitmap, 0, 0,
           HostBlitMode::kCopy);
  HostDestroyBitmap(bitmap);
}

void drawBitmapColourised(uint16_t id, int32_t x, int32_t y) {
  DrawState& d = D();
  HostSurface* bitmap = HostLoadBitmap(id);
  if (!bitmap || !d.target) {
    HostDestroyBitmap(bitmap);
    return;
  }
  const HostColour text = HostTextColour(d.target), back = HostBackColour(d.target);
  HostSetTextColour(d.target, ToHostColour(d.text));
  HostSetBackColour(d.target, ToHostColour(d.back));
  HostBlit(d.target, Dev(x), Dev(y), HostSurfaceWidth(bitmap), HostSurfaceHeight(bitmap), bitmap, 0, 0,
           HostBlitMode::kColourise);
  HostSetTextColour(d.target, text);
  HostSetBackColour(d.target, back);
  HostDestroyBitmap(bitmap);
}

// The caller owns the bitmap and gives it back with releaseOffscreen. On failure status is not
// ERR_NONE even if the host reports no error, as the memory error stands in.
HostSurface* createOffscreen(int32_t width, int32_t height, Status* status) {
  HostSurface* bitmap = HostCreateBitmap(Dev(width), Dev(height));
  *status = bitmap ? ERR_NONE : (HostLastError() ? HostLastError() : kHostErrorNoMemory);
  return bitmap;
}

void copyBitmap(const HostSurface* bitmap, const Rect& source, int32_t x, int32_t y) {
  // The size is taken from the converted edges, not from a converted width: were a unit 1.5
  // pixels, the edges 1 and 2 would truncate to 1 and 3, two pixels wide.
  HostRect s = Device(source);
  HostBlit(D().target, Dev(x), Dev(y), s.right - s.left, s.bottom - s.top, bitmap, s.left, s.top, HostBlitMode::kCopy);
}

void releaseOffscreen(HostSurface* bitmap) {
  // A bitmap that is still the target is deselected first, since the next setTarget would
  // otherwise write colours to a destroyed surface. The target is then null until the caller sets
  // one.
  if (D().target == bitmap) setTarget(nullptr);
  HostDestroyBitmap(bitmap);
}

void clipTo(const Rect& r) {
  HostRect device = Device(r);
  ApplyClip(&device);
  D().clipped = true;
}

void clearClip() {
  ApplyClip(nullptr);
  D().clipped = false;
}

void releaseDrawingObjects() {
  DrawState& d = D();
  for (BrushEntry& e : d.brushes) HostDestroyBrush(e.brush);
  for (PenEntry& e : d.pens) HostDestroyPen(e.pen);
  d.brushes.clear();
  d.pens.clear();
  // These point at objects just destroyed; the next primitive makes new ones from the stored
  // colours.
  d.foreBrush = d.backBrush = nullptr;
  d.forePen = nullptr;
}

void drawReset() {
  // Must come first, because assigning a fresh state drops the cache's pointers without destroying
  // what they point to.
  releaseDrawingObjects();
  D() = DrawState{};
  fontForgetSelection();
}

uint32_t drawCachedBrushes() { return static_cast<uint32_t>(D().brushes.size()); }
uint32_t drawCachedPens() { return static_cast<uint32_t>(D().pens.size()); }
