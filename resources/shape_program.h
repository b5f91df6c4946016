// Words of the shape-program language that paints keys and component
// backgrounds. Operands follow their instruction word; see the interpreter.
#pragma once

#include <cstdint>

// Instructions. Operands: rect = x, y, w, h; point = x, y; colour = one
// colour-spec word; d = one word that is read and not used.
constexpr int16_t kShapeFill = 1;          // rect, d
constexpr int16_t kShapeFrame = 2;         // rect, d
constexpr int16_t kShapeInvert = 3;        // rect, d
constexpr int16_t kShapeLine = 4;          // point, point
constexpr int16_t kShapeDots = 5;          // point, point
constexpr int16_t kShapeMain = 6;          // rect, font, glyph font
constexpr int16_t kShapeFLabel = 7;        // rect, font, glyph font
constexpr int16_t kShapeGLabel = 8;        // rect, font, glyph font
constexpr int16_t kShapeMainStacked = 9;   // rect, font, glyph font
constexpr int16_t kShapeNop = 10;
constexpr int16_t kShapeBitmap = 11;       // point, bitmap id
constexpr int16_t kShapeForeground = 12;   // colour
constexpr int16_t kShapeBackground = 13;   // colour
constexpr int16_t kShapeTextColour = 14;   // colour
constexpr int16_t kShapeEnd = 0x7FF0;
constexpr int16_t kShapeIf = 0x7FF1;       // condition (below)
constexpr int16_t kShapeElse = 0x7FF2;
constexpr int16_t kShapeEndIf = 0x7FF3;
constexpr int16_t kShapeGroup = 0x7FF5;    // point p, point s
constexpr int16_t kShapeGroupEnd = 0x7FF6;

// Conditions, the word after kShapeIf.
constexpr int16_t kShapeIfLight = 15;       // colour
constexpr int16_t kShapeIfDark = 16;        // colour
constexpr int16_t kShapeIfPressed = 17;
constexpr int16_t kShapeIfNotPressed = 18;

// Colour specs: a scheme index 0-12, or the key's own colour; either may ask
// for its lighter (+13) or darker (+26) shade.
constexpr int16_t kShapeKeyColour = 0x80;
constexpr int16_t kShapeLighter = 0x20;
constexpr int16_t kShapeDarker = 0x40;
constexpr int16_t kShapeShadeMask = 0x60;
constexpr int16_t kShapeIndexMask = 0x1F;
