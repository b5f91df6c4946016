#include "ui/draw/fonts.h"

#include <algorithm>
#include <iterator>

#include "platform/resources.h"
#include "ui/draw/bitmap_font.h"
#include "ui/widgets/geometry.h"

namespace {

// NFNT ids of fonts 0 to 5 per screen scale class 0-2 (class 3 has none).
constexpr uint16_t kBitmapIds[6][3] = {
    {32261, 32263, 32266}, {32389, 32391, 32394}, {32519, 32523, 32526},
    {32650, 32655, 32660}, {32144, 32152, 32160}, {32135, 32138, 32142},
};

struct PlatformFace {
  const char16_t* face;
  uint32_t flags;        // bit 0 bold, bit 1 italic, bit 2 underline
  uint16_t tenths[3];    // size in tenths of a pixel per scale class 0-2
  uint16_t drawnWith[3];  // an NFNT that draws the font's text instead, per class, or 0
};

// At 9 pixels no outline face draws C, G, O, Q and 0 apart without
// antialiasing, so the small labels (font 8) are drawn with the small text
// font's pixel art on this screen; native controls still get the face.
constexpr PlatformFace kPlatformFaces[4] = {
    {u"Arial", 0, {80, 120, 160}, {0, 0, 0}},
    {u"Arial", 1, {80, 120, 160}, {0, 0, 0}},
    {u"Arial", 0, {50, 90, 120}, {0, 32263, 0}},
    {u"Tahoma", 1, {160, 240, 320}, {0, 0, 0}},
};

constexpr int32_t kUnmeasured = -1;

struct Fonts {
  Fonts() { std::fill(std::begin(digitTop), std::end(digitTop), kUnmeasured); }
  BitmapFont bitmaps[kFontCount];
  // The resource a bitmap font is built from on its first use, 0 for none:
  // building all of them cost a millisecond at start-up, for fonts the first
  // screen mostly never draws with.
  uint16_t unbuilt[kFontCount] = {};
  HostFont* platform[4] = {};
  uint8_t current = kNoFont;
  int32_t digitTop[kFontCount];  // device rows, measured on first use
};

Fonts& F() {
  static Fonts f;
  return f;
}

void BuildFromResource(uint8_t n) {
  const uint16_t id = F().unbuilt[n];
  F().unbuilt[n] = 0;
  const auto* resource = ResourceGet<BitmapFontResource>(id);
  if (resource) fontLoadBitmap(n, std::span<const uint8_t>(resource->bytes, resource->size));
  ResourceRelease(resource);
}

const BitmapFont* Bitmap(uint8_t n) {
  if (n >= kFontCount) return nullptr;
  if (F().unbuilt[n]) BuildFromResource(n);
  return F().bitmaps[n].strike ? &F().bitmaps[n] : nullptr;
}
const HostFont* Platform(uint8_t n) { return n >= 6 && n < kFontCount ? F().platform[n - 6] : nullptr; }

constexpr char16_t kDigits[] = u"0123456789";

// The first row of a surface's region that holds black, or limit when none does.
int32_t FirstInkRow(const HostSurface* s, int32_t column, int32_t width, int32_t limit) {
  for (int32_t y = 0; y < limit; ++y)
    for (int32_t x = column; x < column + width; ++x)
      if (HostGetPixel(s, x, y) == kHostBlack) return y;
  return limit;
}

// Device rows of a font's cell above the top of its digits.
int32_t MeasureDigitTop(uint8_t n) {
  if (const BitmapFont* b = Bitmap(n)) {
    int32_t top = b->rectHeight;
    for (const char16_t* c = kDigits; *c; ++c) {
      const Glyph g = bitmapFontGlyph(*b, *c);
      top = std::min(top, FirstInkRow(b->strike, g.column, g.width, b->rectHeight));
    }
    return top;
  }
  const HostFont* p = Platform(n);
  if (!p) return 0;
  const int32_t height = HostFontHeight(p);
  HostSurface* s = HostCreateBitmap(std::max(1, HostTextWidth(p, kDigits, 10)), std::max(1, height));
  if (!s) return 0;
  HostSetTextColour(s, kHostBlack);
  HostSetBackColour(s, kHostWhite);
  HostDrawText(s, p, 0, 0, kDigits, 10);
  const int32_t top = FirstInkRow(s, 0, HostSurfaceWidth(s), height);
  HostDestroyBitmap(s);
  return top;
}

}  // namespace

uint16_t fontResourceId(uint8_t number, int32_t scaleClass) {
  if (number >= kFontCount || scaleClass < 0 || scaleClass > 2) return 0;
  return number < 6 ? kBitmapIds[number][scaleClass] : kPlatformFaces[number - 6].drawnWith[scaleClass];
}

void loadFonts() {
  releaseFonts();
  const int32_t scaleClass = ScreenScaleClass();
  for (uint8_t n = 0; n < kFontCount; ++n) F().unbuilt[n] = fontResourceId(n, scaleClass);
  if (scaleClass < 0 || scaleClass > 2) return;
  for (uint8_t i = 0; i < 4; ++i) {
    const PlatformFace& p = kPlatformFaces[i];
    // The character height is the size in whole pixels.
    F().platform[i] = HostCreateFont(p.face, p.tenths[scaleClass] / 10, (p.flags & 1) ? 700 : 400,
                                     (p.flags & 2) != 0, (p.flags & 4) != 0);
  }
}

void releaseFonts() {
  for (BitmapFont& b : F().bitmaps) bitmapFontRelease(&b);
  for (uint16_t& id : F().unbuilt) id = 0;
  for (int32_t& top : F().digitTop) top = kUnmeasured;
  for (HostFont*& p : F().platform) {
    HostDestroyFont(p);
    p = nullptr;
  }
  F().current = kNoFont;
}

Status fontLoadBitmap(uint8_t number, std::span<const uint8_t> nfnt) {
  if (number >= kFontCount) return ERR_FONT_MALFORMED;
  F().unbuilt[number] = 0;  // the font given replaces the one not yet built
  bitmapFontRelease(&F().bitmaps[number]);
  F().digitTop[number] = kUnmeasured;
  return bitmapFontBuild(nfnt, &F().bitmaps[number]);
}

bool fontLoaded(uint8_t number) { return Bitmap(number) || Platform(number); }

uint8_t setFont(uint8_t number) {
  const uint8_t previous = F().current;
  if (fontLoaded(number)) F().current = number;
  return previous;
}

uint8_t currentFont() { return F().current; }

int32_t fontHeight() {
  if (const BitmapFont* b = Bitmap(F().current)) return DeviceToLogical(b->rectHeight);
  if (const HostFont* p = Platform(F().current)) return DeviceToLogical(HostFontHeight(p));
  return 0;
}

int32_t fontAscent() {
  if (const BitmapFont* b = Bitmap(F().current)) return DeviceToLogical(b->ascent);
  if (const HostFont* p = Platform(F().current)) return DeviceToLogical(HostFontAscent(p));
  return 0;
}

int32_t fontDigitTop() {
  const uint8_t n = F().current;
  if (n >= kFontCount) return 0;
  if (F().digitTop[n] == kUnmeasured) F().digitTop[n] = MeasureDigitTop(n);
  return DeviceToLogical(F().digitTop[n]);
}

int32_t charWidth(char16_t c) { return textWidth(&c, 1); }

int32_t textWidth(const char16_t* text, uint32_t count) {
  if (!text || count == 0) return 0;
  if (const BitmapFont* b = Bitmap(F().current)) {
    // A face drawn with pixel art keeps the face for what the art lacks.
    const HostFont* face = Platform(F().current);
    int32_t width = 0;
    for (uint32_t i = 0; i < count; ++i)
      width += face && !bitmapFontHasGlyph(*b, text[i]) ? HostTextWidth(face, &text[i], 1)
                                                         : bitmapFontGlyph(*b, text[i]).advance;
    return DeviceToLogical(width);
  }
  if (const HostFont* p = Platform(F().current)) return DeviceToLogical(HostTextWidth(p, text, count));
  return 0;
}

HostFont* fontPlatformHandle(uint32_t number) {
  return number >= 6 && number < kFontCount ? F().platform[number - 6] : nullptr;
}

const BitmapFont* fontBitmap(uint8_t number) { return Bitmap(number); }

void fontForgetSelection() { F().current = kNoFont; }
