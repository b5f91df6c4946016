// Small bitmaps drawn by the user interface, as pixel art. The host keeps
// bitmaps by id; the user interface registers these with it before use.
#pragma once

#include <cstdint>

struct PixelArt {
  uint16_t id;
  uint8_t width, height;
  const char* rows[16];  // height rows of width characters: '#' ink, '.' paper
};

// Colour pixel art: each character of a row is a key of the palette, which
// ends with key 0; '.' (not in any palette) is left out: it takes whatever
// lies behind the picture.
struct PaletteColour {
  char key;
  uint32_t rgb;  // 0xRRGGBB
};
struct PaletteArt {
  uint16_t id;
  uint8_t width, height;
  const char* const* rows;
  const PaletteColour* palette;
};

// One glyph of the small keypad label font: 7 rows, '#' ink.
struct LabelGlyph {
  char16_t code;
  uint8_t width;
  const char* rows[7];
};

// The bitmaps of the dialogs: the application's icon (101), the About box's
// corner ornament (the picture named "CORNERBITMAP"), the Input dialog's
// keypad (3526, drawn from the hot spots of image map 3525) and the message
// box's icons.
constexpr uint16_t kBitmapAppIcon = 101;
constexpr uint16_t kBitmapCorner = 1501;
constexpr uint16_t kBitmapInputKeypad = 3526;
constexpr uint16_t kBitmapIconStop = 1511;
constexpr uint16_t kBitmapIconQuestion = 1512;
constexpr uint16_t kBitmapIconWarning = 1513;
constexpr uint16_t kBitmapIconInformation = 1514;

// A key of the Input dialog's keypad: the hot spot's command and its label.
// Function keys (EEX, CHS, backspace) are drawn in the darker key colour.
struct KeypadLabel {
  uint16_t command;
  const char16_t* label;  // characters of kKeypadLabelGlyphs
  bool function;
};

namespace res {

constexpr uint32_t kPageBarBitmapCount = 8;
extern const PixelArt kPageBarBitmaps[kPageBarBitmapCount];

constexpr uint32_t kDialogArtCount = 6;
extern const PaletteArt kDialogArt[kDialogArtCount];

constexpr uint32_t kKeypadLabelGlyphCount = 17;
extern const LabelGlyph kKeypadLabelGlyphs[kKeypadLabelGlyphCount];
constexpr char16_t kGlyphBackspace = 0x2190;  // the backspace key's arrow

constexpr uint32_t kInputKeypadLabelCount = 14;
extern const KeypadLabel kInputKeypadLabels[kInputKeypadLabelCount];

}  // namespace res
