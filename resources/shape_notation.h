// Shorthand for writing the built-in shape programs so that they read like
// their listings: "IF dark(k); FG k; FILL -1,-1,2,2; ELSE; ..." becomes
// IF_DARK(K), FG(K), FILL(-1, -1, 2, 2), ELSE, ...
// Only for the data files; the d operand of FILL, FRAME and INVERT is written
// as 0. Label instructions take their font and glyph font last: "f2/3" is 2, 3.
#pragma once

#include "resources/shape_program.h"

#define K kShapeKeyColour
#define K_LIGHT (kShapeKeyColour | kShapeLighter)
#define K_DARK (kShapeKeyColour | kShapeDarker)

#define IF_PRESSED kShapeIf, kShapeIfPressed
#define IF_NOT_PRESSED kShapeIf, kShapeIfNotPressed
#define IF_LIGHT(c) kShapeIf, kShapeIfLight, c
#define IF_DARK(c) kShapeIf, kShapeIfDark, c
#define ELSE kShapeElse
#define ENDIF kShapeEndIf
#define END kShapeEnd

#define FG(c) kShapeForeground, c
#define BG(c) kShapeBackground, c
#define TEXT(c) kShapeTextColour, c

#define FILL(x, y, w, h) kShapeFill, x, y, w, h, 0
#define FRAME(x, y, w, h) kShapeFrame, x, y, w, h, 0
#define INVERT(x, y, w, h) kShapeInvert, x, y, w, h, 0
#define LINE(x1, y1, x2, y2) kShapeLine, x1, y1, x2, y2
#define DOTS(x1, y1, x2, y2) kShapeDots, x1, y1, x2, y2

#define MAIN(x, y, w, h, font, glyphs) kShapeMain, x, y, w, h, font, glyphs
#define FLAB(x, y, w, h, font, glyphs) kShapeFLabel, x, y, w, h, font, glyphs
#define GLAB(x, y, w, h, font, glyphs) kShapeGLabel, x, y, w, h, font, glyphs
#define MAINSTACK(x, y, w, h, font, glyphs) kShapeMainStacked, x, y, w, h, font, glyphs
