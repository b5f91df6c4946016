// Drawing surfaces: a window's backing image or an offscreen bitmap, drawn in
// device pixels without antialiasing, so every primitive sets exactly the
// pixels it names. A window shows its backing image magnified by the zoom.
//
// Each surface keeps a text colour and a background colour (used by text,
// by pattern brushes and by colourising copies) and a clip rectangle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/window.h"

struct HostSurface;
struct HostBrush;
struct HostPen;
struct HostFont;

// 0xRRGGBB.
using HostColour = uint32_t;
constexpr HostColour kHostBlack = 0x000000;
constexpr HostColour kHostWhite = 0xFFFFFF;

// Painting a window: the surface to draw on and the update rectangle (client
// pixels). The surface is clipped to the update rectangle until HostEndPaint,
// which shows what was drawn and empties the update area.
HostSurface* HostBeginPaint(HostWindow window, HostRect* update);
void HostEndPaint(HostWindow window);
// Drawing outside a paint request: the whole backing image, unclipped.
// Releasing shows what was drawn.
HostSurface* HostWindowSurface(HostWindow window);
void HostReleaseWindowSurface(HostWindow window);

// Offscreen bitmaps, white when made. Null when one cannot be made
// (HostLastError says why).
HostSurface* HostCreateBitmap(int32_t width, int32_t height);
void HostDestroyBitmap(HostSurface* bitmap);
// The bitmap resource with that id, or null (kHostErrorNoResource). The
// caller destroys it.
HostSurface* HostLoadBitmap(uint16_t id);
// Makes a copy of image available as bitmap resource id (replacing one).
void HostAddBitmapResource(uint16_t id, const HostSurface* image);
int32_t HostSurfaceWidth(const HostSurface* surface);
int32_t HostSurfaceHeight(const HostSurface* surface);
// Gives a top-level window the desktop icon drawn on image (copied; larger
// sizes are the same pixels magnified 2 and 4 times, unsmoothed). False for a
// window that is not a live top-level window, or no image. Pixels of the
// colour *transparent, when given, are left out.
bool HostSetWindowIcon(HostWindow window, const HostSurface* image, const HostColour* transparent = nullptr);

void HostSetTextColour(HostSurface* surface, HostColour colour);
void HostSetBackColour(HostSurface* surface, HostColour colour);
HostColour HostTextColour(const HostSurface* surface);
HostColour HostBackColour(const HostSurface* surface);
// Limits drawing to rect (intersected with the surface); null removes it.
void HostSetClip(HostSurface* surface, const HostRect* rect);

// Brushes: solid, or an 8 x 8 pattern (one byte per row, most significant bit
// leftmost, aligned to the surface's origin) whose set bits take the
// surface's text colour and clear bits its background colour.
HostBrush* HostCreateSolidBrush(HostColour colour);
HostBrush* HostCreatePatternBrush(const uint8_t pattern[8]);
void HostDestroyBrush(HostBrush* brush);
// Pens: style 0 solid (the only one drawn), width in pixels.
HostPen* HostCreatePen(uint32_t style, int32_t width, HostColour colour);
void HostDestroyPen(HostPen* pen);

// Primitives. Rectangles exclude their right and bottom edges.
void HostFillRect(HostSurface* surface, const HostRect& rect, const HostBrush* brush);
void HostInvertRect(HostSurface* surface, const HostRect& rect);
// Joins the points with one-pixel lines; each line's last point is not set,
// so the last point of the polyline is not set.
void HostPolyline(HostSurface* surface, const HostPoint* points, size_t count, const HostPen* pen);
void HostSetPixel(HostSurface* surface, int32_t x, int32_t y, HostColour colour);
// The colour at (x, y); kHostBlack outside the surface.
HostColour HostGetPixel(const HostSurface* surface, int32_t x, int32_t y);

enum class HostBlitMode {
  kCopy,        // pixels unchanged
  kInvert,      // pixels inverted
  kColourise,   // black source pixels take the target's text colour, all others its background colour
};
void HostBlit(HostSurface* target, int32_t x, int32_t y, int32_t width, int32_t height, const HostSurface* source,
              int32_t sourceX, int32_t sourceY, HostBlitMode mode);

// Platform fonts. height is the character height in pixels; weight 400
// regular, 700 bold. "Arial" and "Tahoma" are drawn with metric-compatible
// faces that ship with the program's dependencies, so text is identical on
// every machine.
HostFont* HostCreateFont(const char16_t* face, int32_t height, int32_t weight, bool italic, bool underline);
void HostDestroyFont(HostFont* font);
// Cell height and ascent in pixels.
int32_t HostFontHeight(const HostFont* font);
int32_t HostFontAscent(const HostFont* font);
int32_t HostTextWidth(const HostFont* font, const char16_t* text, size_t count);
// The height in device pixels that text takes in a static control of this
// font, width device pixels wide, as the control lays it out at the current
// zoom: broken at its line feeds and wherever else the control's face needs
// (its lines stand further apart than the cell height, and its glyphs are
// not always as wide as HostTextWidth measures them).
int32_t HostTextLinesHeight(const HostFont* font, const char16_t* text, size_t count, int32_t width);
// Draws the text with the top of its cell at y: the cell (from x, the text's
// width wide, the font's height high) takes the background colour and the
// glyphs the text colour, without antialiasing.
void HostDrawText(HostSurface* surface, const HostFont* font, int32_t x, int32_t y, const char16_t* text,
                  size_t count);


// Saves the surface as a PNG file; the tools use it. Returns success.
bool HostSavePng(const HostSurface* surface, const char* path);
// Renders a top-level window as shown on the desktop (magnified, with its
// child windows and controls) to a PNG file.
bool HostSaveWindowPng(HostWindow window, const char* path);
