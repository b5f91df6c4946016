// The dialogs' colour pixel art: the application's icon, the About box's
// corner ornament and the message box's icons; and the label font and labels
// of the Input dialog's keypad, whose keys are drawn over the hot spots of
// image map 3525. Rows are kept as drawn: one character per pixel.
#include "resources/bitmaps.h"

namespace res {
namespace {

// clang-format off

// The application: a small RPN calculator with its display and keys.
const char* const kAppIconRows[] = {
    "................................",
    ".....kkkkkkkkkkkkkkkkkkkkkkk....",
    "....kkBBBBBBBBBBBBBBBBBBBBBkk...",
    "....kBbbbbbbbbbbbbbbbbbbbbbdk...",
    "....kBblllllllllllllllllllbdk...",
    "....kBblLLLLLLLLLLLLLLLLLLbdk...",
    "....kBblLLLggLLggLLgLLgLLLbdk...",
    "....kBblLLLgLgLgLgLggLgLLLbdk...",
    "....kBblLLLggLLggLLgLggLLLbdk...",
    "....kBblLLLgLgLgLLLgLLgLLLbdk...",
    "....kBblLLLgLgLgLLLgLLgLLLbdk...",
    "....kBblLLLLLLLLLLLLLLLLLLbdk...",
    "....kBbbbbbbbbbbbbbbbbbbbbbdk...",
    "....kBbbbbbbbbbbbbbbbbbbbbbdk...",
    "....kBbffffbffffbffffbffffbdk...",
    "....kBbffffbffffbffffbffffbdk...",
    "....kBbFFFFbFFFFbFFFFbFFFFbdk...",
    "....kBbbbbbbbbbbbbbbbbbbbbbdk...",
    "....kBbwwwwbwwwwbwwwwbwwwwbdk...",
    "....kBbwwwwbwwwwbwwwwbwwwwbdk...",
    "....kBbvvvvbvvvvbvvvvbvvvvbdk...",
    "....kBbbbbbbbbbbbbbbbbbbbbbdk...",
    "....kBbwwwwbwwwwbwwwwbwwwwbdk...",
    "....kBbwwwwbwwwwbwwwwbwwwwbdk...",
    "....kBbvvvvbvvvvbvvvvbvvvvbdk...",
    "....kBbbbbbbbbbbbbbbbbbbbbbdk...",
    "....kBbooooooooobwwwwbwwwwbdk...",
    "....kBbooooooooobwwwwbwwwwbdk...",
    "....kBbOOOOOOOOObvvvvbvvvvbdk...",
    "....kkdddddddddddddddddddddkk...",
    ".....kkkkkkkkkkkkkkkkkkkkkkk....",
    "................................",
};

// Keys are case-sensitive: 'b' is the body and 'B' its lit edge, so a slip of case changes the
// shading. The light comes from the top left, with 'B' along the top and left, 'd' along the right
// and bottom, and the display's shadow 'l' along its own top and left. The 'g' pixels spell RPN.
// ENTER is nine pixels wide, two keys of four and the gap between them. The last entry is found by
// its key of 0, not its colour, and ends the palette.
constexpr PaletteColour kAppIconColours[] = {
    {'k', 0x1B2430},  // outline
    {'b', 0x3B4B5E},  // body
    {'B', 0x5A6E86},  // body, lit edge
    {'d', 0x28333F},  // body, shaded edge
    {'L', 0xCFE3B4},  // display
    {'l', 0x9DB586},  // display, inner shadow
    {'g', 0x26341C},  // display text
    {'w', 0xF2F4F7},  // key
    {'v', 0xC9D0D9},  // key, lower edge
    {'f', 0x9AA7B6},  // function key
    {'F', 0x6F7C8C},  // function key, lower edge
    {'o', 0xF59A2E},  // ENTER
    {'O', 0xC46E12},  // ENTER, lower edge
    {0, 0}};

// "CORNERBITMAP": quarter rings in the caption's blues, for the About box's
// top left corner.
const char* const kCornerRows[] = {
    "eeeeeedddddddcccccccbbbbbbbaaaaaaaa.",
    "eeeeeedddddddcccccccbbbbbbbaaaaaaaa.",
    "eeeeeddddddddcccccccbbbbbbbaaaaaaaa.",
    "eeeeeddddddddcccccccbbbbbbbaaaaaaaa.",
    "eeeeddddddddcccccccbbbbbbbbaaaaaaaa.",
    "eeddddddddddcccccccbbbbbbbaaaaaaaaa.",
    "dddddddddddccccccccbbbbbbbaaaaaaaa..",
    "dddddddddddccccccccbbbbbbbaaaaaaaa..",
    "ddddddddddccccccccbbbbbbbbaaaaaaaa..",
    "dddddddddcccccccccbbbbbbbaaaaaaaaa..",
    "ddddddddcccccccccbbbbbbbbaaaaaaaa...",
    "ddddddccccccccccbbbbbbbbaaaaaaaaa...",
    "ddddccccccccccccbbbbbbbbaaaaaaaaa...",
    "cccccccccccccccbbbbbbbbaaaaaaaaa....",
    "ccccccccccccccbbbbbbbbbaaaaaaaaa....",
    "cccccccccccccbbbbbbbbbaaaaaaaaa.....",
    "cccccccccccbbbbbbbbbbaaaaaaaaaa.....",
    "ccccccccccbbbbbbbbbbbaaaaaaaaa......",
    "ccccccccbbbbbbbbbbbbaaaaaaaaaa......",
    "ccccbbbbbbbbbbbbbbbaaaaaaaaaa.......",
    "bbbbbbbbbbbbbbbbbbaaaaaaaaaa........",
    "bbbbbbbbbbbbbbbbaaaaaaaaaaaa........",
    "bbbbbbbbbbbbbbbaaaaaaaaaaaa.........",
    "bbbbbbbbbbbbbaaaaaaaaaaaaa..........",
    "bbbbbbbbbbbaaaaaaaaaaaaaa...........",
    "bbbbbbbbbaaaaaaaaaaaaaaa............",
    "bbbbbaaaaaaaaaaaaaaaaaa.............",
    "aaaaaaaaaaaaaaaaaaaaaa..............",
    "aaaaaaaaaaaaaaaaaaaa................",
    "aaaaaaaaaaaaaaaaaaa.................",
    "aaaaaaaaaaaaaaaaa...................",
    "aaaaaaaaaaaaaaa.....................",
    "aaaaaaaaaaaaa.......................",
    "aaaaaaaaaa..........................",
    "aaaaaa..............................",
    "....................................",
};

// The rings are centred on the picture's top left corner. Along the top row 'e' takes 6 pixels,
// 'd', 'c' and 'b' 7 each and 'a' 8, which leaves one '.' to make 36; the first column reads the
// same downwards. Pixels outside the outer ring have no entry here, so the dialog's background
// shows through and the ornament keeps its round edge. A redrawn ring should keep both directions
// equal.
constexpr PaletteColour kCornerColours[] = {
    {'a', 0xE9F0F9},  // outer ring
    {'b', 0xC6D7EE},
    {'c', 0x94B3DE},
    {'d', 0x5785C4},
    {'e', 0x2B5797},  // innermost
    {0, 0}};

// Message box icons: stop, question, warning, information.
const char* const kStopRows[] = {
    "..........rrrr..........",
    ".......rrrrrrrrrr.......",
    ".....rrrffffffffrrr.....",
    "....rrffffffffffffrr....",
    "...rrffffffffffffffrr...",
    "..rrffffffffffffffffrr..",
    "..rfffwwffffffffwwfffr..",
    ".rrfffwwwffffffwwwfffrr.",
    ".rfffffwwwffffwwwfffffr.",
    ".rffffffwwwffwwwffffffr.",
    "rrfffffffwwwwwwfffffffrr",
    "rrffffffffwwwwffffffffrr",
    "rrffffffffwwwwffffffffrr",
    "rrfffffffwwwwwwfffffffrr",
    ".rffffffwwwffwwwffffffr.",
    ".rfffffwwwffffwwwfffffr.",
    ".rrfffwwwffffffwwwfffrr.",
    "..rfffwwffffffffwwfffr..",
    "..rrffffffffffffffffrr..",
    "...rrffffffffffffffrr...",
    "....rrffffffffffffrr....",
    ".....rrrffffffffrrr.....",
    ".......rrrrrrrrrr.......",
    "..........rrrr..........",
};

// The four icon palettes use the same keys for the same roles, so an icon can be recoloured here
// without touching its rows. The stop sign's cross is drawn in 'w' over the face 'f', with 'r'
// closing the disc.
constexpr PaletteColour kStopColours[] = {
    {'r', 0x9E1F17},  // rim
    {'f', 0xD8392E},  // face
    {'w', 0xFFFFFF},  // sign
    {'k', 0x1E1E1E},  // sign
    {0, 0}};

// The rim and the transparent corners match those of kStopRows and kInfoRows pixel for pixel, so
// the three discs keep one outline; a change to the edge belongs in all three. The hook of the
// question mark fills rows 7 to 12 counted from 0, row 13 is the gap, and the dot takes rows 14
// and 15.
const char* const kQuestionRows[] = {
    "..........rrrr..........",
    ".......rrrrrrrrrr.......",
    ".....rrrffffffffrrr.....",
    "....rrffffffffffffrr....",
    "...rrffffffffffffffrr...",
    "..rrffffffffffffffffrr..",
    "..rffffffffffffffffffr..",
    ".rrfffffffwwwwfffffffrr.",
    ".rfffffffwwffwwfffffffr.",
    ".rfffffffffffwwfffffffr.",
    "rrffffffffffwwffffffffrr",
    "rrfffffffffwwfffffffffrr",
    "rrfffffffffwwfffffffffrr",
    "rrffffffffffffffffffffrr",
    ".rfffffffffwwfffffffffr.",
    ".rfffffffffwwfffffffffr.",
    ".rrffffffffffffffffffrr.",
    "..rffffffffffffffffffr..",
    "..rrffffffffffffffffrr..",
    "...rrffffffffffffffrr...",
    "....rrffffffffffffrr....",
    ".....rrrffffffffrrr.....",
    ".......rrrrrrrrrr.......",
    "..........rrrr..........",
};

// These values equal those of kInfoColours, so the question and information icons differ only in
// the sign drawn on them. The palettes are separate arrays, and a new blue has to be entered in
// both to keep the pair alike.
constexpr PaletteColour kQuestionColours[] = {
    {'r', 0x1D4F99},  // rim
    {'f', 0x2F6FC8},  // face
    {'w', 0xFFFFFF},  // sign
    {'k', 0x1E1E1E},  // sign
    {0, 0}};

// A triangle instead of a disc. The two blank rows at the top and the two at the bottom pad it to
// the 24 rows that kDialogArt states for it. Each side moves out one pixel every one or two rows,
// from a tip two pixels wide at row 2 to a base across all 24 columns at row 21. The mark stands
// in columns 11 and 12: its bar in rows 8 to 15, its dot in rows 17 and 18.
const char* const kWarningRows[] = {
    "........................",
    "........................",
    "...........rr...........",
    "...........rr...........",
    "..........rffr..........",
    "..........rffr..........",
    ".........rffffr.........",
    ".........rffffr.........",
    "........rffkkffr........",
    ".......rfffkkfffr.......",
    ".......rfffkkfffr.......",
    "......rffffkkffffr......",
    "......rffffkkffffr......",
    ".....rfffffkkfffffr.....",
    "....rffffffkkffffffr....",
    "....rffffffkkffffffr....",
    "...rffffffffffffffffr...",
    "...rfffffffkkfffffffr...",
    "..rffffffffkkffffffffr..",
    "..rffffffffffffffffffr..",
    ".rffffffffffffffffffffr.",
    "rrrrrrrrrrrrrrrrrrrrrrrr",
    "........................",
    "........................",
};

// The face is a light yellow, so this icon draws its sign in the dark 'k', where the three discs
// use the white 'w' on darker faces.
constexpr PaletteColour kWarningColours[] = {
    {'r', 0x8A6A00},  // rim
    {'f', 0xF6C623},  // face
    {'w', 0xFFFFFF},  // sign
    {'k', 0x1E1E1E},  // sign
    {0, 0}};

// The letter i: its dot is in rows 6 and 7, and its stem starts at row 9 after a blank row. The
// stem keeps to columns 11 and 12, but row 9 adds a serif in column 10 and the foot in row 15
// spans columns 10 to 13, so the sign is not symmetrical and must not be mirrored when edited.
const char* const kInfoRows[] = {
    "..........rrrr..........",
    ".......rrrrrrrrrr.......",
    ".....rrrffffffffrrr.....",
    "....rrffffffffffffrr....",
    "...rrffffffffffffffrr...",
    "..rrffffffffffffffffrr..",
    "..rffffffffwwffffffffr..",
    ".rrffffffffwwffffffffrr.",
    ".rffffffffffffffffffffr.",
    ".rffffffffwwwfffffffffr.",
    "rrfffffffffwwfffffffffrr",
    "rrfffffffffwwfffffffffrr",
    "rrfffffffffwwfffffffffrr",
    "rrfffffffffwwfffffffffrr",
    ".rfffffffffwwfffffffffr.",
    ".rffffffffwwwwffffffffr.",
    ".rrffffffffffffffffffrr.",
    "..rffffffffffffffffffr..",
    "..rrffffffffffffffffrr..",
    "...rrffffffffffffffrr...",
    "....rrffffffffffffrr....",
    ".....rrrffffffffrrr.....",
    ".......rrrrrrrrrr.......",
    "..........rrrr..........",
};

// Colours are written as 0xRRGGBB, so the face 0x2F6FC8 is red 47, green 111 and blue 200.
constexpr PaletteColour kInfoColours[] = {
    {'r', 0x1D4F99},  // rim
    {'f', 0x2F6FC8},  // face
    {'w', 0xFFFFFF},  // sign
    {'k', 0x1E1E1E},  // sign
    {0, 0}};

// clang-format on

}  // namespace

const PaletteArt kDialogArt[kDialogArtCount] = {
    {kBitmapAppIcon, 32, 32, kAppIconRows, kAppIconColours},
    {kBitmapCorner, 36, 36, kCornerRows, kCornerColours},
    {kBitmapIconStop, 24, 24, kStopRows, kStopColours},
    {kBitmapIconQuestion, 24, 24, kQuestionRows, kQuestionColours},
    {kBitmapIconWarning, 24, 24, kWarningRows, kWarningColours},
    {kBitmapIconInformation, 24, 24, kInfoRows, kInfoColours},
};

// clang-format off
const LabelGlyph kKeypadLabelGlyphs[kKeypadLabelGlyphCount] = {
    {u'0', 5, {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {u'1', 5, {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {u'2', 5, {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {u'3', 5, {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {u'4', 5, {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {u'5', 5, {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {u'6', 5, {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {u'7', 5, {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {u'8', 5, {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {u'9', 5, {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {u'.', 2, {"..", "..", "..", "..", "..", "##", "##"}},
    {u'E', 5, {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {u'X', 5, {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {u'C', 5, {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {u'H', 5, {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {u'S', 5, {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {kGlyphBackspace, 9, {"...#.....", "..##.....", ".########", "#########", ".########", "..##.....", "...#....."}},
};
// clang-format on

// The keys, in the order of the image map's hot spots.
const KeypadLabel kInputKeypadLabels[kInputKeypadLabelCount] = {
    {3504, u"EEX", true},  {3505, u"CHS", true},  {3508, u"7", false}, {3507, u"8", false},
    {3506, u"9", false},   {3511, u"4", false},   {3510, u"5", false}, {3509, u"6", false},
    {3514, u"1", false},   {3513, u"2", false},   {3512, u"3", false}, {3515, u"0", false},
    {3516, u".", false},   {3517, u"\u2190", true},
};

}  // namespace res
