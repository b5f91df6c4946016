// The built-in forms. Each row is one form record: tag, id, parent, left,
// top, width, height, style, extra, text; the first row is the form itself
// and a record with tag 0 ends the form. Coordinates are in the density the
// form id's last digit gives: 1 for a 240-unit screen, 0 for a 160-unit one.
#include "resources/resource_data.h"

namespace res {
namespace {

// Builds one row at compile time from arguments in the order the tables are laid out. The tag
// parameter is a reference to an array of five chars, four characters and the terminating zero, so
// a tag of any other length does not compile; that is why short tags carry a trailing blank, as in
// "Tab " and "Btn ". The id is unsigned because list columns use the full 16 bits: 0xE000 in form
// 5701 is width 224 and column 0, and would not fit a signed 16-bit value. Positions and sizes are
// signed 16-bit.
constexpr FormRecord F(const char (&tag)[5], uint16_t id, uint16_t parent, int16_t left, int16_t top,
                       int16_t width, int16_t height, uint32_t style, uint32_t extra,
                       const char16_t* text) {
  // The record takes the text second, right after the tag, while the rows give it last, so this
  // line does the reordering. Keep it in step with the field order of FormRecord: left, top, width
  // and height share one type, and swapping two of them would still compile but move or resize
  // every control. For example the OK row of form 101 passes 1034, 101, 25, 213, 60, 27 and
  // becomes tag PBtn, text OK, id 1034, parent 101, left 25, top 213, width 60, height 27; its
  // bottom edge, 213 + 27 = 240, just meets the form's height.
  return {FourCC(tag), text, id, parent, left, top, width, height, style, extra};
}

// The empty braces leave the tag at zero, which no row built by F from four visible characters or
// blanks can have, so the end cannot be mistaken for a control. The tables carry no row count, so
// each must finish with this record; without it, a reader looking for tag 0 would run past the
// array. New controls go above it, since rows placed after it would not be reached.
constexpr FormRecord kEndOfForm = {};

}  // namespace

// Preferences (240-unit coordinates). OK and Cancel sit inside the form's
// 240 units, so both show whole and take taps at every zoom.
const FormRecord kForm101[] = {
    F("PREF",  101,   0,   0,   0, 240, 240, 0x80000000, 0x0, u"Preferences"),
    F("RLab", 1041, 101,   5,  15,  50,  12, 0x10000000, 0x0, u"Skin:"),
    F("RLab", 1002, 101,   5,  40,  50,  15, 0x10000000, 0x0, u"Format:"),
    F("RLab", 1003, 101,   5,  59,  50,  15, 0x10000000, 0x0, u"Digits:"),
    F("RLab", 1004, 101,   5,  78,  50,  15, 0x10000000, 0x0, u"Angles:"),
    F("RLab", 1005, 101,   5,  97,  50,  15, 0x10000000, 0x0, u"Base:"),
    F("RLab", 1006, 101,   0, 116,  55,  15, 0x10000000, 0x0, u"Payment:"),
    F("cBox", 1007, 101,  60,  11, 100, 120, 0x10210003, 0x0, u""),
    F("Tab ", 1008, 101,  60,  40,  33,  15, 0x10030000, 0x0, u"FIX"),
    F("Tab ", 1009, 101,  92,  40,  33,  15, 0x10000000, 0x0, u"SCI"),
    F("Tab ", 1010, 101, 124,  40,  35,  15, 0x10000000, 0x0, u"ENG"),
    F("Tab ", 1011, 101,  60,  59,  16,  15, 0x10030000, 0x0, u"0"),
    F("Tab ", 1012, 101,  75,  59,  16,  15, 0x10000000, 0x0, u"1"),
    F("Tab ", 1013, 101,  90,  59,  16,  15, 0x10000000, 0x0, u"2"),
    F("Tab ", 1014, 101, 105,  59,  16,  15, 0x10000000, 0x0, u"3"),
    F("Tab ", 1015, 101, 120,  59,  16,  15, 0x10000000, 0x0, u"4"),
    F("Tab ", 1016, 101, 135,  59,  16,  15, 0x10000000, 0x0, u"5"),
    F("Tab ", 1017, 101, 150,  59,  16,  15, 0x10000000, 0x0, u"6"),
    F("Tab ", 1018, 101, 165,  59,  16,  15, 0x10000000, 0x0, u"7"),
    F("Tab ", 1019, 101, 180,  59,  16,  15, 0x10000000, 0x0, u"8"),
    F("Tab ", 1020, 101, 195,  59,  16,  15, 0x10000000, 0x0, u"9"),
    F("Tab ", 1021, 101, 210,  59,  20,  15, 0x10000000, 0x0, u"All"),
    F("Tab ", 1022, 101,  60,  78,  33,  15, 0x10030000, 0x0, u"RAD"),
    F("Tab ", 1023, 101,  92,  78,  33,  15, 0x10000000, 0x0, u"DEG"),
    F("Tab ", 1024, 101, 124,  78,  33,  15, 0x10000000, 0x0, u"GRD"),
    F("Tab ", 1025, 101,  60,  97,  33,  15, 0x10030000, 0x0, u"HEX"),
    F("Tab ", 1026, 101,  92,  97,  33,  15, 0x10000000, 0x0, u"DEC"),
    F("Tab ", 1027, 101, 124,  97,  33,  15, 0x10000000, 0x0, u"OCT"),
    F("Tab ", 1028, 101, 156,  97,  33,  15, 0x10000000, 0x0, u"BIN"),
    F("Tab ", 1029, 101,  60, 116,  46,  15, 0x10030000, 0x0, u"BEGIN"),
    F("Tab ", 1030, 101, 105, 116,  40,  15, 0x10000000, 0x0, u"END"),
    F("RLab", 1031, 101,   5, 135,  50,  15, 0x10020000, 0x0, u"Bits:"),
    F("eTxt", 1032, 101,  60, 135,  28,  20, 0x10810080, 0x0, u""),
    F("LLab", 1033, 101, 107, 135,  60,  15, 0x10000000, 0x0, u"(wordsize)"),
    F("Chec", 1042, 101,  40, 160, 180,  15, 0x10000000, 0x0, u"Quiet Buttons"),
    F("Chec", 1043, 101,  40, 178, 180,  15, 0x10000000, 0x0, u"Emulate 4 element stack"),
    F("Chec", 1044, 101,  40, 196, 180,  15, 0x10000000, 0x0, u"Show more stack values"),
    F("PBtn", 1034, 101,  25, 213,  60,  27, 0x10010000, 0x0, u"OK"),
    F("DBtn", 1035, 101,  99, 213,  63,  27, 0x10010000, 0x0, u"Cancel"),
    kEndOfForm};

// About: the form itself only; its controls come from the dialog template.
const FormRecord kForm1500[] = {
    F("Abou", 1500, 0, 0, 0, 160, 160, 0x00000000, 0x0, u"About"),
    kEndOfForm};

// Stack and register view (240-unit). The tabs follow their frame.
const FormRecord kForm5001[] = {
    F("StkF", 5001,    0,  0,   0, 240, 260, 0x04000000, 0x0,  u"Storage Registers"),
    F("sDSP", 1300, 5001,  0,   0, 240,  41, 0x10000000, 0x0,  u""),
    F("Tabl", 5003, 5001, 10,  70, 220, 140, 0x10000000, 0xa2, u""),
    F("Fram", 5004, 5001,  0,  41, 240, 199, 0x14000000, 0x0,  u""),
    F("Fold", 5005, 5004, 15, 200,  40,  20, 0x10000000, 0x0,  u"Stack"),
    F("Fold", 5006, 5004, 60, 200,  40,  20, 0x10000000, 0x0,  u"Registers"),
    kEndOfForm};

// Program list (240-unit). A column id is width << 8 | column number.
const FormRecord kForm5101[] = {
    F("PLst",   5101,    0, 0,  0, 240, 240, 0x00000000, 0x0, u"Program List"),
    F("LLab",   5107, 5101, 1,  2, 240,  20, 0x10000000, 0x0, u"Program List"),
    F("LVue",   5106, 5101, 0, 20, 240, 180, 0x10004000, 0x0, u""),
    F("Lvcl", 0x7500, 5106, 0,  0,   0,   0, 0x10000000, 0x0, u"Program"),
    F("Lvcl", 0x2801, 5106, 0,  0,   0,   0, 0x10000000, 0x0, u"Version"),
    F("Lvcl", 0x4602, 5106, 0,  0,   0,   0, 0x10000000, 0x0, u"Info"),
    kEndOfForm};

// History tape (240-unit): the entries, then its commands in a row.
const FormRecord kForm5701[] = {
    F("TapF", 5701,    0,   0,   0, 240, 240, 0x00000000, 0x0, u"History Tape"),
    F("LLab", 5707, 5701,   1,   2, 240,  20, 0x10000000, 0x0, u"History Tape"),
    F("LVue", 5706, 5701,   0,  20, 240, 190, 0x10004000, 0x0, u""),
    F("Lvcl", 0xE000, 5706, 0,  0,   0,   0, 0x10000000, 0x0, u"Operation \u2192 X"),
    F("Btn ", 5702, 5701,   2, 214,  76,  22, 0x10000000, 0x0, u"Back to here"),
    F("Btn ", 5703, 5701,  82, 214,  48,  22, 0x10000000, 0x0, u"Clear"),
    F("Btn ", 5704, 5701, 134, 214,  48,  22, 0x10000000, 0x0, u"Copy"),
    F("Btn ", 5705, 5701, 186, 214,  52,  22, 0x10000000, 0x0, u"Save\u2026"),
    kEndOfForm};

// Program debugger (240-unit).
const FormRecord kForm5201[] = {
    F("DBUG", 5201,    0,   0,   0, 240, 240, 0x00000000, 0x0, u"Program Debugger"),
    F("sDSP", 5208, 5201,   0,   0, 240,  41, 0x10000000, 0x0, u""),
    F("SLst", 5216, 5201,   0,  41, 135, 187, 0x10002300, 0x9, u""),
    F("SLst", 5203, 5201, 140,  41, 100, 164, 0x10002100, 0x9, u""),
    F("Fram", 5204, 5201, 140, 203, 100,  22, 0x10000000, 0x0, u""),
    F("Fold", 5205, 5204, 175, 203,  33,  22, 0x10000000, 0x0, u"Reg"),
    F("Fold", 5206, 5204, 140, 203,  33,  22, 0x10000000, 0x0, u"Stk"),
    F("Fold", 5207, 5204, 205, 203,  33,  22, 0x10000000, 0x0, u"Var"),
    F("LLab", 5209, 5201,   1, 228, 238,  12, 0x10000000, 0x0, u""),
    kEndOfForm};

// Program editor (240-unit). The entry controls share a row and are shown one group at a time.
const FormRecord kForm5301[] = {
    F("EDIT", 5301,    0,   0,   0, 240, 240, 0x00000000, 0x0,      u"Editor"),
    F("Labl", 5307, 5301,   1,   2, 128,  20, 0x10000000, 0x600000, u"Program 1"),
    F("BFld", 5308, 5301,   0,   0, 130,  25, 0x00000000, 0x600000, u""),
    F("SLst", 5303, 5301,   0,  25, 170, 165, 0x10003900, 0x9,      u""),
    F("SLst", 5302, 5301, 175,  25,  65, 165, 0x10002900, 0x9,      u""),
    F("PopT", 5309, 5301, 130,   0, 110, 185, 0x10000000, 0x600000, u""),
    F("Labl", 5310, 5301,  27, 195,  40,  18, 0x00000000, 0x600000, u"String:"),
    F("eTxt", 5311, 5301,  70, 195, 157,  18, 0x00800000, 0x600000, u""),
    F("Labl", 5312, 5301,  10, 195,  55,  18, 0x00000000, 0x600000, u"Constant:"),
    F("eTxt", 5313, 5301,  78, 195, 154,  18, 0x00800000, 0x600000, u""),
    F("Labl", 5314, 5301,  31, 195,  44,  18, 0x00000000, 0x600000, u"Label:"),
    F("eTxt", 5315, 5301,  75, 195, 130,  18, 0x00800000, 0x600000, u""),
    F("Labl", 5316, 5301,  14, 219,  55,  18, 0x00000000, 0x600000, u"Register:"),
    F("PopT", 5317, 5301,  69, 219,  61, 200, 0x00000000, 0x600000, u""),
    F("Chec", 5318, 5301, 135, 220,  82,  18, 0x00000000, 0x600000, u"Indirect"),
    F("Labl", 5319, 5301,   3, 195,  60,  18, 0x00000000, 0x600000, u"Operation:"),
    F("PopT", 5320, 5301,  69, 195, 100, 138, 0x00000000, 0x600000, u""),
    F("Labl", 5321, 5301,   7, 195,  60,  18, 0x00000000, 0x600000, u"Condition:"),
    F("PopT", 5322, 5301,  70, 195,  97,  78, 0x00000000, 0x600000, u""),
    F("Labl", 5323, 5301,  27, 195,  45,  18, 0x00000000, 0x600000, u"Action:"),
    F("PopT", 5324, 5301,  67, 195,  90,  78, 0x00000000, 0x600000, u""),
    F("Labl", 5325, 5301,  40, 195,  45,  18, 0x00000000, 0x600000, u"Flag:"),
    F("PopT", 5326, 5301,  69, 195,  81,  78, 0x00000000, 0x600000, u""),
    F("Labl", 5327, 5301,  31, 195,  45,  18, 0x00000000, 0x600000, u"Label:"),
    F("PopT", 5328, 5301,  77, 195, 154,  78, 0x00000000, 0x600000, u""),
    F("Labl", 5329, 5301,  22, 220,  45,  18, 0x00000000, 0x600000, u"Button:"),
    F("SelT", 5330, 5301,  75, 220,  67,  18, 0x00000000, 0x600000, u""),
    kEndOfForm};

// Program details (160-unit).
const FormRecord kForm5600[] = {
    F("Detl", 5600,    0,  0,  0, 160, 178, 0x00c00000, 0x0, u"Program Details"),
    F("Labl", 5602, 5600,  1,  2,  20,  20, 0x10000000, 0x0, u"Name:"),
    F("eTxt", 5603, 5600, 23,  2,  50,  20, 0x10800000, 0x0, u""),
    F("Chec", 5604, 5600,  1, 25,  70,  10, 0x10000000, 0x0, u"Emulate 4 element stack"),
    F("Btn ",    1, 5600,  2, 75,  36,  18, 0x10000000, 0x0, u"OK"),
    F("DBtn",    2, 5600, 50, 75,  36,  18, 0x10000000, 0x0, u"Cancel"),
    kEndOfForm};

// Assign button (160-unit).
const FormRecord kForm5500[] = {
    F("Asgn", 5500,    0,  0,   0, 160, 198, 0x00c00000, 0x0, u"Assign Button"),
    F("LLab", 5503, 5500, 15,  10, 130, 120, 0x00000000, 0x0, u""),
    F("Btn ", 5504, 5500,  6, 138,  36,  18, 0x10000000, 0x0, u"OK"),
    F("DBtn", 5505, 5500, 49, 138,  36,  18, 0x10000000, 0x0, u"Cancel"),
    F("Btn ", 5506, 5500, 92, 138,  50,  18, 0x10000000, 0x0, u"No Button"),
    kEndOfForm};

}  // namespace res
