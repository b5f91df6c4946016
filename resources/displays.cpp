// The built-in displays. Element rectangles are x, y, width, height in
// resource units from the display's top-left; ids are element bit masks
// (0x100-0x800 stack lines, whose text names the line mode); fonts are the
// text font and the glyph font.
#include <iterator>

#include "resources/resource_data.h"
#include "resources/shape_notation.h"

namespace res {
namespace {

template <size_t N>
constexpr DisplayElement E(uint32_t id, int16_t x, int16_t y, int16_t width, int16_t height,
                           const char16_t (&text)[N], uint32_t font, uint32_t glyphFont) {
  static_assert(N <= 5, "an element text holds at most four characters");
  DisplayElement e{id, x, y, width, height, {}, 0, font, glyphFont};
  for (size_t i = 0; i + 1 < N; ++i) e.text[i] = text[i];
  return e;
}

// Element ids.
constexpr uint32_t kName = 0x1, kMessage = 0x2, kTapArea = 0x4, kF = 0x10, kG = 0x20, kSto = 0x40,
                   kRcl = 0x80, kX = 0x100, kY = 0x200, kBin = 0x10000, kOct = 0x20000,
                   kDec = 0x40000, kHex = 0x80000, kDeg = 0x100000, kRad = 0x200000,
                   kGrd = 0x400000, kRun = 0x800000, kBeg = 0x1000000, kEnd = 0x2000000,
                   kFix = 0x4000000, kSci = 0x8000000, kEng = 0x10000000, kRat = 0x20000000;

// Layout 1300: the 240-unit display.
constexpr DisplayElement kElements1300[] = {
    //  id         x    y    w    h   text      font, glyph font
    E(kX,         24,   7, 214,  25, u"1LIN", 9, 8),
    E(kY,         27,   1, 210,  15, u"2LIN", 7, 1),
    E(kX,         27,  17, 210,  15, u"2LIN", 7, 1),
    E(kX,         27,  34, 134,  24, u"MLIN", 7, 1),
    E(kF,          0,  21,  23,  11, u"\\f",  2, 3),
    E(kG,          0,  21,  23,  11, u"\\g",  2, 3),
    E(kDeg,        1,   0,  23,   9, u"DEG",  8, 1),
    E(kRad,        1,   0,  23,   9, u"RAD",  8, 1),
    E(kGrd,        1,   0,  23,   9, u"GRD",  8, 1),
    E(kBeg,        1,  10,  23,   9, u"BEG",  8, 1),
    E(kEnd,        1,  10,  23,   9, u"END",  8, 1),
    E(kSto,        1,  10,  23,   9, u"STO",  8, 1),
    E(kRcl,        1,  10,  23,   9, u"RCL",  8, 1),
    E(kRun,        1,  10,  23,   9, u"RUN",  8, 1),
    E(kName,     145,  31,  80,   9, u"",     8, 1),
    E(kTapArea,  135,  31, 105, 220, u"",     8, 1),
    E(kMessage,    3,  31, 125,   9, u"",     8, 1),
};

// The program debugger's display: the lines, angle, payment timing and
// message elements of 1300, nothing else.
constexpr DisplayElement kElements5208[] = {
    //  id         x    y    w    h   text      font, glyph font
    E(kX,         24,   7, 214,  25, u"1LIN", 9, 8),
    E(kY,         27,   1, 210,  15, u"2LIN", 7, 1),
    E(kX,         27,  17, 210,  15, u"2LIN", 7, 1),
    E(kX,         27,  34, 134,  24, u"MLIN", 7, 1),
    E(kDeg,        1,   0,  23,   9, u"DEG",  8, 1),
    E(kRad,        1,   0,  23,   9, u"RAD",  8, 1),
    E(kGrd,        1,   0,  23,   9, u"GRD",  8, 1),
    E(kBeg,        1,  10,  23,   9, u"BEG",  8, 1),
    E(kEnd,        1,  10,  23,   9, u"END",  8, 1),
    E(kMessage,    3,  31, 125,   9, u"",     8, 1),
};

// Layout 1000: the 160-unit one-line display.
constexpr DisplayElement kElements1000[] = {
    //  id         x    y    w    h   text      font, glyph font
    E(kX,          0,   0, 160,  18, u"",     9, 3),
    E(kF,          0,  10,  20,   7, u"\\f",  2, 3),
    E(kG,          0,  10,  20,   7, u"\\g",  2, 3),
    E(kSto,        0,  12,  20,   7, u"STO",  8, 1),
    E(kRcl,        0,  12,  20,   7, u"RCL",  8, 1),
    E(kRun,        0,  12,  20,   7, u"RUN",  8, 1),
    E(kDeg,        0,   2,  20,   7, u"DEG",  8, 1),
    E(kRad,        0,   2,  20,   7, u"RAD",  8, 1),
    E(kGrd,        0,   2,  20,   7, u"GRD",  8, 1),
    E(kBeg,      155,   2,   5,   7, u"BEG",  8, 1),
    E(kEnd,      155,   2,   5,   7, u"END",  8, 1),
};

// Layout 1400: the 160-unit display beside the page bar.
constexpr DisplayElement kElements1100[] = {
    //  id         x    y    w    h   text      font, glyph font
    E(kX,         19,  11, 141,  16, u"1LIN", 9, 3),
    // The two-line labels stand clear of the annunciator box's edge, and g
    // leaves the set's name its whole room.
    E(kY,         21,  11, 139,   7, u"2LIN", 5, 1),
    E(kX,         21,  19, 139,   7, u"2LIN", 5, 1),
    E(kX,         19,  11, 141,  16, u"MLIN", 5, 1),
    E(kG,         19,   2,   9,   7, u"g",    2, 3),
    E(kSto,       28,   4,  15,   5, u"STO",  8, 1),
    E(kRcl,       28,   4,  15,   5, u"RCL",  8, 1),
    E(kRun,       28,   4,  15,   5, u"RUN",  8, 1),
    E(kDeg,        1,   1,  15,   5, u"DEG",  8, 1),
    E(kRad,        1,   1,  15,   5, u"RAD",  8, 1),
    E(kGrd,        1,   1,  15,   5, u"GRD",  8, 1),
    E(kBin,        1,  10,  15,   5, u"BIN",  8, 1),
    E(kOct,        1,  10,  15,   5, u"OCT",  8, 1),
    E(kDec,        1,  10,  15,   5, u"DEC",  8, 1),
    E(kHex,        1,  10,  15,   5, u"HEX",  8, 1),
    E(kFix,        1,  19,  15,   5, u"FIX",  8, 1),
    E(kSci,        1,  19,  15,   5, u"SCI",  8, 1),
    E(kEng,        1,  19,  15,   5, u"ENG",  8, 1),
    E(kRat,        1,  19,  15,   5, u"RAT",  8, 1),
    E(kName,      42,   4,  48,   5, u"",     8, 1),
};

// Backgrounds: colour 11 behind, colour 12 for the text and rules.
constexpr int16_t kBackground1000[] = {FG(11), FILL(0, 0, 0, 0), FG(12), BG(11), END};
constexpr int16_t kBackground1300[] = {FG(11), FILL(0, 0, 0, 0), FG(12), FILL(0, 37, 0, -39), BG(11), TEXT(12), END};
constexpr int16_t kBackground1100[] = {FG(11), FILL(0, 11, 0, -11), FILL(0, 0, -81, -17), FG(12), BG(11),
                                       FRAME(-3, -2, -139, -1), LINE(18, 10, 88, 10), TEXT(12), END};

}  // namespace

const DisplayRecord kDisplay1000 = {std::size(kElements1000), kElements1000, std::size(kBackground1000), kBackground1000};
const DisplayRecord kDisplay1100 = {std::size(kElements1100), kElements1100, std::size(kBackground1100), kBackground1100};
const DisplayRecord kDisplay1300 = {std::size(kElements1300), kElements1300, std::size(kBackground1300), kBackground1300};
const DisplayRecord kDisplay5208 = {std::size(kElements5208), kElements5208, std::size(kBackground1300), kBackground1300};

}  // namespace res
