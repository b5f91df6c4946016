// Text on the current target in the current font, text colour and background
// colour: measuring, fitting, drawing in a rectangle, and labels centred in a
// rectangle whose backslash escapes take the next character from a second
// (glyph) font. Coordinates and widths in logical units.
#pragma once

#include <cstdint>

#include "ui/widgets/geometry.h"

// Draws count characters with the top of the glyph cell at y.
void drawChars(const char16_t* text, uint32_t count, int32_t x, int32_t y);
// Cuts count at the first line feed and before trailing blanks, then shortens
// it until the text is at most *width wide. Sets *width to the text's width
// and *count to its length; returns whether the count changed.
bool fitText(const char16_t* text, int32_t* width, uint32_t* count);
// alignment 0 left, 1 centre, 2 right; the rest of the rectangle is erased.
void drawTextInRect(const char16_t* text, uint32_t count, const Rect& r, uint32_t alignment);
// Centres a label in r on whole device pixels, clipped to r.
void drawLabel(uint8_t font, uint8_t glyphFont, const char16_t* text, const Rect& r);
// One character per line, each centred, the column centred vertically.
void drawStackedLabel(uint8_t font, uint8_t glyphFont, const char16_t* text, const Rect& r);
// The width drawLabel gives the text.
int32_t labelWidth(uint8_t font, uint8_t glyphFont, const char16_t* text);
