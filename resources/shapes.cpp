// The built-in key shapes. Rectangles are x, y, width, height relative to the
// key's position: 0 the full extent with the f label above, 1 the body, 2-4
// the f, g and main label areas. Programs paint the key in its colour k; the
// nesting is indented as the blocks nest.
#include "resources/resource_data.h"
#include "resources/shape_notation.h"

namespace res {
namespace {

// Operation and digit keys of the 240-unit keypad.
constexpr int16_t kProgram4096[] = {
    IF_PRESSED, INVERT(0, 0, 0, 0),
    ELSE,
        IF_DARK(K), FG(K), FILL(-1, -1, 2, 2),
        ELSE, FG(K), FILL(-1, -1, 1, 1), FG(1), FRAME(-1, -1, 1, 1),
        ENDIF,
        IF_DARK(K), FG(2), BG(K), LINE(0, 16, 0, 0), LINE(0, 0, 33, 0), LINE(33, 0, 33, 16),
        ELSE, FG(1), BG(K), DOTS(0, 17, 0, 0), DOTS(0, 0, 33, 0), DOTS(33, 0, 33, 17),
        ENDIF,
        DOTS(1, 16, 32, 16),
        IF_DARK(K), TEXT(3), ELSE, TEXT(1), ENDIF,
        MAIN(1, 1, 32, 14, 2, 3),
        TEXT(6),
        IF_DARK(K), GLAB(0, 17, 34, 9, 8, 1), ELSE, GLAB(0, 17, 33, 9, 8, 1), ENDIF,
        TEXT(5), BG(0), FLAB(0, -11, 34, 9, 8, 1),
    ENDIF,
    END};

// The f and g keys of the 240-unit keypad.
constexpr int16_t kProgram4608[] = {
    IF_PRESSED, INVERT(0, 0, 0, 0),
    ELSE,
        IF_DARK(K), FG(K), FILL(-1, -1, 2, 2),
        ELSE, FG(K), FILL(0, 0, 0, 0), FG(1), FRAME(-1, -1, 1, 1),
        ENDIF,
        IF_DARK(K), FG(2), BG(K), LINE(0, 15, 0, 0), LINE(0, 0, 33, 0), LINE(33, 0, 33, 16),
        ELSE, FG(1), BG(K), LINE(1, 15, 1, 1), LINE(1, 1, 32, 1), LINE(32, 1, 32, 15),
        ENDIF,
        DOTS(1, 16, 33, 16),
        IF_DARK(K), TEXT(3), ELSE, TEXT(1), ENDIF,
        MAIN(1, 2, 32, 15, 2, 3),
        IF_DARK(K), TEXT(3), GLAB(0, 17, 34, 9, 8, 1), ELSE, TEXT(1), GLAB(0, 17, 33, 9, 8, 1), ENDIF,
        TEXT(5), BG(0), FLAB(0, -11, 34, 9, 8, 1),
    ENDIF,
    END};

// The tall ENTER key of the 240-unit keypad.
constexpr int16_t kProgram4352[] = {
    IF_PRESSED, INVERT(0, 0, 0, 0),
    ELSE,
        IF_DARK(K), FG(K), FILL(-1, -1, 2, 2),
        ELSE, FG(K), FILL(-1, -1, 1, 1), FG(1), FRAME(-1, -1, 1, 1),
        ENDIF,
        IF_DARK(K), FG(2), BG(K), LINE(0, 54, 0, 0), LINE(0, 0, 33, 0), LINE(33, 0, 33, 54),
        ELSE, FG(1), BG(K), DOTS(0, 55, 0, 0), DOTS(0, 0, 33, 0), DOTS(33, 0, 33, 55),
        ENDIF,
        DOTS(2, 55, 33, 55),
        IF_DARK(K), TEXT(3), ELSE, TEXT(1), ENDIF,
        MAINSTACK(1, 2, 30, 50, 2, 3),
        TEXT(6),
        IF_DARK(K), GLAB(0, 56, 34, 9, 8, 1), ELSE, GLAB(0, 56, 34, 9, 8, 1), ENDIF,
        BG(0), TEXT(5), FLAB(0, -11, 34, 9, 8, 1),
    ENDIF,
    END};

// Keys of the 160-unit keypad.
constexpr int16_t kProgram4864[] = {
    IF_PRESSED, INVERT(0, 0, 0, 0),
    ELSE,
        IF_DARK(K), FG(K), FILL(0, 0, 0, 0),
        ELSE, FG(K), FILL(1, 1, -2, -2), FG(1), FRAME(1, 1, -2, -2),
        ENDIF,
        IF_DARK(K), FG(2), BG(K), LINE(1, 13, 1, 1), LINE(1, 1, 26, 1), LINE(26, 1, 26, 13), DOTS(2, 13, 25, 13),
        ELSE, FG(1), BG(K), DOTS(1, 10, 1, 0), DOTS(2, 1, 26, 1), DOTS(26, 1, 26, 10), DOTS(2, 12, 25, 12),
        ENDIF,
        IF_DARK(K), TEXT(3), MAIN(2, 2, 24, 10, 2, 3), ELSE, TEXT(1), MAIN(2, 1, 24, 11, 2, 3), ENDIF,
        TEXT(6),
        IF_DARK(K), GLAB(0, 15, 28, 5, 8, 1), ELSE, GLAB(0, 14, 27, 5, 8, 1), ENDIF,
    ENDIF,
    END};

// The wide ENTER key of the 160-unit keypad.
constexpr int16_t kProgram5120[] = {
    IF_PRESSED, INVERT(0, 0, 0, 0),
    ELSE,
        IF_DARK(K), FG(K), FILL(0, 0, 0, 0),
        ELSE, FG(1), FRAME(1, 1, -2, -2), FG(K), FILL(1, 1, -2, -2),
        ENDIF,
        IF_DARK(K), FG(2), BG(K), LINE(1, 13, 1, 1), LINE(1, 1, 59, 1), LINE(59, 1, 59, 13), DOTS(2, 13, 59, 13),
        ELSE, FG(1), BG(K), DOTS(1, 12, 1, 1), DOTS(1, 1, 59, 1), DOTS(59, 1, 59, 12), DOTS(2, 12, 59, 12),
        ENDIF,
        IF_DARK(K), TEXT(3), MAIN(2, 2, 58, 11, 2, 3), ELSE, TEXT(1), MAIN(2, 1, 58, 11, 2, 3), ENDIF,
        TEXT(6),
        IF_DARK(K), GLAB(1, 15, 61, 5, 8, 1), ELSE, GLAB(2, 14, 60, 5, 8, 1), ENDIF,
    ENDIF,
    END};

// The g key of the 160-unit keypad.
constexpr int16_t kProgram5376[] = {
    IF_PRESSED, INVERT(0, 0, 0, 0),
    ELSE,
        IF_DARK(K), FG(K), FILL(0, 0, 0, 0),
        ELSE, FG(K), FILL(1, 1, -2, -2), FG(1), FRAME(1, 1, -2, -2),
        ENDIF,
        IF_DARK(K), FG(2), BG(K), LINE(1, 12, 1, 1), LINE(1, 1, 26, 1), LINE(26, 1, 26, 12), DOTS(2, 12, 24, 12),
        ELSE, FG(1), BG(K), LINE(2, 12, 2, 2), LINE(2, 2, 25, 2), LINE(25, 12, 25, 2), DOTS(2, 13, 24, 13),
        ENDIF,
        IF_DARK(K), TEXT(3), ELSE, TEXT(1), ENDIF,
        MAIN(2, 2, 24, 11, 2, 3),
        IF_DARK(K), TEXT(3), GLAB(1, 14, 27, 6, 8, 1), ELSE, TEXT(1), GLAB(1, 14, 26, 5, 8, 1), ENDIF,
    ENDIF,
    END};

// Soft keys. The light branch's right edge is the dotted line x = 24 from
// top to bottom, mirroring the dark branch's LINE 24,1,24,7; the listing this
// was taken from had the coordinates transposed (7,0,7,24), a line running
// down the middle of the key and far below it.
constexpr int16_t kProgram5632[] = {
    IF_PRESSED, INVERT(0, 0, 0, 0),
    ELSE,
        IF_DARK(K), FG(K), FILL(1, 1, -2, -2),
        ELSE, FG(1), FRAME(0, 0, 0, 0), FG(K), FILL(0, 0, 0, 0),
        ENDIF,
        IF_DARK(K), FG(K_LIGHT), BG(K), LINE(0, 0, 0, 7), LINE(0, 0, 24, 0), FG(K_DARK), LINE(1, 7, 24, 7), LINE(24, 1, 24, 7),
        ELSE, FG(1), BG(K), DOTS(0, 7, 0, 0), DOTS(0, 0, 24, 0), DOTS(24, 0, 24, 7),
        ENDIF,
        IF_DARK(K), TEXT(3), ELSE, TEXT(1), ENDIF,
        MAIN(2, 2, 21, 5, 8, 1),
    ENDIF,
    END};

}  // namespace

//                          rect 0 (extent)   rect 1 (body)   rect 2 (f label)  rect 3 (g label)  rect 4 (main)    colour
const ShapeRecord kShape4096 = {{{0, -9, 34, 36}, {0, 0, 34, 27}, {0, -9, 34, 9},  {0, 19, 34, 9},  {2, 1, 30, 13}},  0x88, kProgram4096};
const ShapeRecord kShape4352 = {{{0, -9, 34, 76}, {0, 0, 34, 66}, {0, -9, 34, 9},  {0, 58, 34, 9},  {2, 2, 30, 52}},  0x88, kProgram4352};
const ShapeRecord kShape4608 = {{{0, -9, 34, 36}, {0, 0, 34, 27}, {0, -9, 34, 9},  {0, 19, 34, 9},  {2, 1, 30, 13}},  0x8A, kProgram4608};
const ShapeRecord kShape4864 = {{{0, -7, 28, 26}, {0, 0, 28, 21}, {0, -7, 28, 5},  {0, 13, 28, 6},  {2, 1, 24, 11}},  0x89, kProgram4864};
const ShapeRecord kShape5120 = {{{0, 0, 61, 21},  {0, 0, 61, 21}, {0, -7, 61, 5},  {0, 13, 61, 5},  {2, 2, 61, 14}},  0x89, kProgram5120};
const ShapeRecord kShape5376 = {{{0, -7, 28, 26}, {0, 0, 28, 21}, {0, -7, 28, 5},  {0, 14, 28, 6},  {2, 1, 24, 11}},  0x84, kProgram5376};
const ShapeRecord kShape5632 = {{{0, 0, 25, 8},   {0, 0, 25, 8},  {0, -7, 25, 5},  {1, 1, 23, 5},   {1, 1, 23, 5}},   0x6A, kProgram5632};

}  // namespace res
