// The ten numbered fonts: 0 to 5 are bitmap fonts (NFNT resources of the
// resource table, type kResFont), 6 to 9 platform fonts, of which a small
// one may be drawn with a bitmap font on a screen too coarse for its face.
// Metrics are in logical units.
#pragma once

#include <cstdint>
#include <span>

#include "host/draw_surface.h"
#include "platform/status.h"

struct BitmapFont;

constexpr uint8_t kFontCount = 10;
constexpr uint8_t kNoFont = 255;

// The NFNT resource id font number draws its text with for a screen scale
// class: always for 0-5, for a platform font only where its face is too
// coarse; 0 when there is none.
uint16_t fontResourceId(uint8_t number, int32_t scaleClass);

// Loads every font for the screen's scale class: the bitmap fonts whose
// resources exist and the platform fonts. A font that cannot be made leaves
// its number empty (it cannot be selected).
void loadFonts();
void releaseFonts();
// Makes font number draw with the bytes of an NFNT resource, replacing what
// it drew with; a platform font keeps its handle for native controls.
Status fontLoadBitmap(uint8_t number, std::span<const uint8_t> nfnt);
bool fontLoaded(uint8_t number);

// Selects a font for the text calls; returns the previous number. An empty
// number is not selected.
uint8_t setFont(uint8_t number);
uint8_t currentFont();
int32_t fontHeight();
int32_t fontAscent();
// The blank rows of the cell above the digits' ink (for placing numbers by
// what they show rather than by their cell).
int32_t fontDigitTop();
int32_t charWidth(char16_t c);
int32_t textWidth(const char16_t* text, uint32_t count);

// The platform font of number 6-9 (controls are given it), or null.
HostFont* fontPlatformHandle(uint32_t number);
// The bitmap font that draws number's text, or null.
const BitmapFont* fontBitmap(uint8_t number);

// The drawing target changed: no font is selected (the text calls then use
// none and draw nothing).
void fontForgetSelection();
