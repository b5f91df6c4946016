// The drawing service: a current target (a window's surface or an offscreen
// bitmap), foreground, background and text colours, and rectangle, line and
// bitmap primitives. Every call takes logical units and converts them to
// device pixels (truncating); the pixels each primitive sets are stated below.
//
// One drawing state per process. Solid and pattern brushes (up to 16) and
// pens (up to 32) are cached and reused; when a cache is full the object is
// made for the one call and dropped. releaseDrawingObjects empties the caches.
#pragma once

#include <cstdint>

#include "host/draw_surface.h"
#include "platform/status.h"
#include "ui/widgets/geometry.h"

// A colour value: index | red << 8 | green << 16 | blue << 24; the index byte
// is not used.
using ColourValue = uint32_t;
constexpr ColourValue MakeColour(uint8_t red, uint8_t green, uint8_t blue) {
  return static_cast<uint32_t>(red) << 8 | static_cast<uint32_t>(green) << 16 | static_cast<uint32_t>(blue) << 24;
}
constexpr HostColour ToHostColour(ColourValue c) {
  return (c >> 8 & 0xFF) << 16 | (c >> 16 & 0xFF) << 8 | (c >> 24 & 0xFF);
}

// Around a paint request: sets the window's surface as the target and
// returns the update rectangle in logical units; endPaint restores the
// previous target.
Rect beginPaint(HostWindow window);
void endPaint(HostWindow window);
// Drawing outside a paint request: the window's surface (make it the target
// with setTarget); releasing shows what was drawn.
HostSurface* getWindowSurface(HostWindow window);
void releaseWindowSurface(HostWindow window);
// Changing the target gives back the previous target's colours, forgets the
// selected colours and font (255) and removes the clip.
HostSurface* setTarget(HostSurface* target);
HostSurface* currentTarget();

void setForeColour(ColourValue colour);
void setBackColour(ColourValue colour);
void setTextColour(ColourValue colour);
ColourValue foreColour();
ColourValue backColour();
ColourValue textColour();

// Rectangles exclude their right and bottom edges.
void fillRect(const Rect& r);   // foreground
void eraseRect(const Rect& r);  // background
// An 8 x 8 pattern, one byte per row, most significant bit leftmost: set bits
// in the foreground colour, clear bits in the background colour.
void setPattern(const uint8_t pattern[8]);
void fillPattern(const Rect& r);
// The outline on the rectangle's first column and row and on the column and
// row just past its right and bottom edges.
void frameRect(const Rect& r);
void invertRect(const Rect& r);
// Inverts the rectangle shrunk by one logical unit on each side.
void invertRectInset(const Rect& r);
// One pixel wide, foreground colour. A horizontal or vertical line includes
// its end point; any other line excludes it.
void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Horizontal or vertical: the pixels at distances 1, 3, 5, ... from the first
// point, short of the second. Any other line: solid, end point excluded.
void drawDottedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The host's bitmap resource id at its own size; a missing one draws nothing.
void drawBitmap(uint16_t id, int32_t x, int32_t y);
// The same with its black pixels in the text colour and all others in the
// background colour, so one bitmap suits every colour scheme.
void drawBitmapColourised(uint16_t id, int32_t x, int32_t y);
// An offscreen bitmap of the size (logical units), or null with the host's
// error in status; the caller then draws directly.
HostSurface* createOffscreen(int32_t width, int32_t height, Status* status);
// Copies the source rectangle of bitmap to (x, y) of the target unchanged.
void copyBitmap(const HostSurface* bitmap, const Rect& source, int32_t x, int32_t y);
void releaseOffscreen(HostSurface* bitmap);

// Limits drawing to the rectangle (within a paint request's update area).
void clipTo(const Rect& r);
void clearClip();

// Frees the cached brushes and pens (the preferences form after a colour
// scheme change, and the shell at exit).
void releaseDrawingObjects();
// Back to the start-up state, caches freed (tests).
void drawReset();
// Cache sizes, for tests of the cache rules.
uint32_t drawCachedBrushes();
uint32_t drawCachedPens();
