// The built-in keypads: key positions in resource units within the keypad,
// shape and colour, which shifted labels the key shows, and the operation
// codes for no shift, f and g (20 is no operation).
#include <iterator>

#include "resources/resource_data.h"
#include "resources/shape_notation.h"

namespace res {
namespace {

constexpr uint32_t kMain = 0;
[[maybe_unused]] constexpr uint32_t kMainF = kKeyShowsF;  // no built-in key uses it, but it names the fourth label choice
constexpr uint32_t kMainG = kKeyShowsG;
constexpr uint32_t kMainFG = kKeyShowsF | kKeyShowsG;

constexpr KeyRecord Key(int16_t x, int16_t y, int16_t width, int16_t height, uint32_t shape,
                        uint32_t colour, uint32_t labels, uint8_t op, uint8_t f, uint8_t g) {
  return {x, y, width, height, shape | colour, labels, {op, f, g}, 0};
}

constexpr int16_t kFillWithColour0[] = {FG(0), FILL(0, 0, 0, 0), END};

// The 240-unit keypad.
constexpr KeyRecord kKeys1000[] = {
    //  #      x    y   w   h  shape colour labels  op    f    g
    /*  0 */ Key(  3,  42, 34, 27, 4608, 5, kMain,   91,  91,  91),  // f
    /*  1 */ Key( 43,  42, 34, 27, 4608, 6, kMainG,  92,  92,  49),  // g            XEQ
    /*  2 */ Key( 83,  42, 34, 27, 4096, 7, kMainFG, 33,  26,  61),  // STO  CLREG  CLSTK
    /*  3 */ Key(123,  42, 34, 27, 4096, 7, kMainFG, 34,  24,  27),  // RCL  DROP   P<>S
    /*  4 */ Key(163,  42, 34, 27, 4096, 7, kMainFG, 25,  22,  23),  // x<>y R up   R down
    /*  5 */ Key(203,  42, 34, 27, 4096, 7, kMainFG, 29,  80,  28),  // back BIN    CLX
    /*  6 */ Key(  3,   3, 34, 27, 4096, 7, kMainG,  10,  20,  83),  // A           AND
    /*  7 */ Key( 43,   3, 34, 27, 4096, 7, kMainG,  11,  20,  84),  // B           OR
    /*  8 */ Key( 83,   3, 34, 27, 4096, 7, kMainG,  12,  20,  87),  // C           XOR
    /*  9 */ Key(123,   3, 34, 27, 4096, 7, kMainG,  13,  20,  78),  // D           HEX
    /* 10 */ Key(163,   3, 34, 27, 4096, 7, kMainG,  14,  20,  81),  // E           DEC
    /* 11 */ Key(203,   3, 34, 27, 4096, 7, kMainG,  15,  20,  79),  // F           OCT
    /* 12 */ Key(  3,  81, 34, 27, 4096, 7, kMainFG, 19, 148, 144),  // CHS  N      CLFIN
    /* 13 */ Key( 55,  81, 34, 27, 4096, 8, kMainFG,  7, 149, 117),  // 7    i      HOURS
    /* 14 */ Key(104,  81, 34, 27, 4096, 8, kMainFG,  8, 146, 118),  // 8    PMT    H.MS
    /* 15 */ Key(153,  81, 34, 27, 4096, 8, kMainFG,  9, 139, 162),  // 9    PV     % CH
    /* 16 */ Key(202,  81, 34, 27, 4096, 7, kMainFG, 96, 147, 163),  // /    FV     %
    /* 17 */ Key(  3, 120, 34, 27, 4096, 7, kMainFG, 18, 119, 120),  // EEX  R>P    P>R
    /* 18 */ Key( 55, 120, 34, 27, 4096, 8, kMainFG,  4, 125, 128),  // 4    SIN    ASIN
    /* 19 */ Key(104, 120, 34, 27, 4096, 8, kMainFG,  5, 126, 129),  // 5    COS    ACOS
    /* 20 */ Key(153, 120, 34, 27, 4096, 8, kMainFG,  6, 127, 130),  // 6    TAN    ATAN
    /* 21 */ Key(202, 120, 34, 27, 4096, 7, kMainFG, 95,  98, 161),  // *    MOD    n!
    /* 22 */ Key( 55, 159, 34, 27, 4096, 8, kMainFG,  1, 102, 100),  // 1    e^x    LN
    /* 23 */ Key(104, 159, 34, 27, 4096, 8, kMainFG,  2, 104,  99),  // 2    10^x   LOG
    /* 24 */ Key(153, 159, 34, 27, 4096, 8, kMainFG,  3, 108, 107),  // 3    sqrt   x^2
    /* 25 */ Key(202, 159, 34, 27, 4096, 7, kMainFG, 94, 106, 105),  // -    1/x    y^x
    /* 26 */ Key( 55, 198, 34, 27, 4096, 8, kMainFG,  0, 113, 114),  // 0    INT    FRAC
    /* 27 */ Key(104, 198, 34, 27, 4096, 8, kMainFG, 17, 158, 109),  // .    s      pi
    /* 28 */ Key(153, 198, 34, 27, 4096, 7, kMainFG, 155, 157, 156), // S+   mean   S-
    /* 29 */ Key(202, 198, 34, 27, 4096, 7, kMainFG, 93, 122, 160),  // +    CBRT   RAND
    /* 30 */ Key(  3, 159, 34, 66, 4352, 7, kMainFG, 21, 159,  30),  // ENTER CL S  LASTX
};

// The 160-unit keypad: every key shows the main and g labels and has no f
// operation.
constexpr KeyRecord kKeys1400[] = {
    //  #      x   y   w   h  shape colour labels  op    f    g
    /*  0 */ Key(  0,  0, 60, 20, 5120, 7, kMainG,  21,  20,  30),  // ENTER LASTX
    /*  1 */ Key( 66,  0, 24, 20, 4864, 7, kMainG,  33,  20,  20),  // STO
    /*  2 */ Key( 99,  0, 24, 20, 4864, 7, kMainG,  34,  20,  27),  // RCL   P<>S
    /*  3 */ Key(132,  0, 24, 20, 4864, 7, kMainG,  29,  20,  28),  // back  CLX
    /*  4 */ Key(  0, 23, 24, 20, 4864, 7, kMainG,  19,  20, 163),  // CHS   %
    /*  5 */ Key( 33, 23, 24, 20, 4864, 7, kMainG,   7,  20,  20),  // 7
    /*  6 */ Key( 66, 23, 24, 20, 4864, 7, kMainG,   8,  20,  20),  // 8
    /*  7 */ Key( 99, 23, 24, 20, 4864, 7, kMainG,   9,  20,  20),  // 9
    /*  8 */ Key(132, 23, 24, 20, 4864, 7, kMainG,  96,  20, 106),  // /     1/x
    /*  9 */ Key(  0, 46, 24, 20, 4864, 7, kMainG,  18,  20, 162),  // EEX   % CH
    /* 10 */ Key( 33, 46, 24, 20, 4864, 7, kMainG,   4,  20, 113),  // 4     INT
    /* 11 */ Key( 66, 46, 24, 20, 4864, 7, kMainG,   5,  20, 104),  // 5     10^x
    /* 12 */ Key( 99, 46, 24, 20, 4864, 7, kMainG,   6,  20,  99),  // 6     LOG
    /* 13 */ Key(132, 46, 24, 20, 4864, 7, kMainG,  95,  20, 107),  // *     x^2
    /* 14 */ Key(  0, 69, 24, 20, 4864, 7, kMainG,  25,  20,  24),  // x<>y  DROP
    /* 15 */ Key( 33, 69, 24, 20, 4864, 7, kMainG,   1,  20, 114),  // 1     FRAC
    /* 16 */ Key( 66, 69, 24, 20, 4864, 7, kMainG,   2,  20, 102),  // 2     e^x
    /* 17 */ Key( 99, 69, 24, 20, 4864, 7, kMainG,   3,  20, 100),  // 3     LN
    /* 18 */ Key(132, 69, 24, 20, 4864, 7, kMainG,  94,  20, 108),  // -     sqrt
    /* 19 */ Key(  0, 92, 24, 20, 5376, 6, kMainG,  92,  20,  23),  // g     R down
    /* 20 */ Key( 33, 92, 24, 20, 4864, 7, kMainG,   0,  20,  22),  // 0     R up
    /* 21 */ Key( 66, 92, 24, 20, 4864, 7, kMainG,  17,  20, 159),  // .     CL S
    /* 22 */ Key( 99, 92, 24, 20, 4864, 7, kMainG, 155,  20, 156),  // S+    S-
    /* 23 */ Key(132, 92, 24, 20, 4864, 7, kMainG,  93,  20, 105),  // +     y^x
};

// The soft keys: two rows of six. The soft-key row shows a page of its own
// on them as soon as it is created.
constexpr KeyRecord kKeys1500[] = {
    //  #      x   y   w  h  shape colour labels  op    f   g
    /*  0 */ Key(  0, 0, 25, 8, 5632, 9, kMain, 148, 20, 20),  // N
    /*  1 */ Key( 27, 0, 25, 8, 5632, 9, kMain, 149, 20, 20),  // i
    /*  2 */ Key( 54, 0, 25, 8, 5632, 9, kMain, 139, 20, 20),  // PV
    /*  3 */ Key( 81, 0, 25, 8, 5632, 9, kMain, 146, 20, 20),  // PMT
    /*  4 */ Key(108, 0, 25, 8, 5632, 9, kMain, 147, 20, 20),  // FV
    /*  5 */ Key(135, 0, 25, 8, 5632, 9, kMain, 144, 20, 20),  // CLFIN
    /*  6 */ Key(  0, 9, 25, 8, 5632, 9, kMain,  20, 20, 20),
    /*  7 */ Key( 27, 9, 25, 8, 5632, 9, kMain,  20, 20, 20),
    /*  8 */ Key( 54, 9, 25, 8, 5632, 9, kMain,  20, 20, 20),
    /*  9 */ Key( 81, 9, 25, 8, 5632, 9, kMain,  20, 20, 20),
    /* 10 */ Key(108, 9, 25, 8, 5632, 9, kMain,  20, 20, 20),
    /* 11 */ Key(135, 9, 25, 8, 5632, 9, kMain,  20, 20, 20),
};

// Background of the soft keys: colour 0 between and around them.
constexpr int16_t kSoftKeyGaps[] = {
    FG(0), FILL(0, 8, 0, -18), FILL(0, 17, 0, -17), FILL(25, 0, -158, -2), FILL(52, 0, -158, -2),
    FILL(79, 0, -158, -2), FILL(106, 0, -158, -2), FILL(133, 0, -158, -2), END};

}  // namespace

const KeypadRecord kKeypad1000 = {std::size(kKeys1000), kKeys1000, std::size(kFillWithColour0), kFillWithColour0};
const KeypadRecord kKeypad1400 = {std::size(kKeys1400), kKeys1400, std::size(kFillWithColour0), kFillWithColour0};
const KeypadRecord kKeypad1500 = {std::size(kKeys1500), kKeys1500, std::size(kSoftKeyGaps), kSoftKeyGaps};

}  // namespace res
