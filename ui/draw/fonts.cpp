#include "ui/draw/fonts.h"

#include "platform/resources.h"
#include "ui/draw/bitmap_font.h"
#include "ui/widgets/geometry.h"

namespace {

// NFNT ids per screen scale class 0-2 (class 3 has none).
constexpr uint16_t kBitmapIds[6][3] = {
    {32261, 32263, 32266}, {32389, 32391, 32394}, {32519, 32523, 32526},
    {32650, 32655, 32660}, {32144, 32152, 32160}, {32135, 32138, 32142},
};

struct PlatformFace {
  const char16_t* face;
  uint32_t flags;        // bit 0 bold, bit 1 italic, bit 2 underline
  uint16_t tenths[3];    // size in tenths of a pixel per scale class 0-2
};

constexpr PlatformFace kPlatformFaces[4] = {
    {u"Arial", 0, {80, 120, 160}},
    {u"Arial", 1, {80, 120, 160}},
    {u"Arial", 0, {50, 90, 120}},
    {u"Tahoma", 1, {160, 240, 320}},
};

struct Fonts {
  BitmapFont bitmaps[6];
  HostFont* platform[4] = {};
  uint8_t current = kNoFont;
};

Fonts& F() {
  static Fonts f;
  return f;
}

const BitmapFont* Bitmap(uint8_t n) { return n < 6 && F().bitmaps[n].strike ? &F().bitmaps[n] : nullptr; }
const HostFont* Platform(uint8_t n) { return n >= 6 && n < kFontCount ? F().platform[n - 6] : nullptr; }

}  // namespace

uint16_t fontResourceId(uint8_t number, int32_t scaleClass) {
  if (number >= 6 || scaleClass < 0 || scaleClass > 2) return 0;
  return kBitmapIds[number][scaleClass];
}

void loadFonts() {
  releaseFonts();
  const int32_t scaleClass = ScreenScaleClass();
  for (uint8_t n = 0; n < 6; ++n) {
    const uint16_t id = fontResourceId(n, scaleClass);
    const auto* resource = id ? ResourceGet<BitmapFontResource>(id) : nullptr;
    if (resource) fontLoadBitmap(n, std::span<const uint8_t>(resource->bytes, resource->size));
    ResourceRelease(resource);
  }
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
  for (HostFont*& p : F().platform) {
    HostDestroyFont(p);
    p = nullptr;
  }
  F().current = kNoFont;
}

Status fontLoadBitmap(uint8_t number, std::span<const uint8_t> nfnt) {
  if (number >= 6) return ERR_FONT_MALFORMED;
  bitmapFontRelease(&F().bitmaps[number]);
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

int32_t charWidth(char16_t c) { return textWidth(&c, 1); }

int32_t textWidth(const char16_t* text, uint32_t count) {
  if (!text || count == 0) return 0;
  if (const BitmapFont* b = Bitmap(F().current)) {
    int32_t width = 0;
    for (uint32_t i = 0; i < count; ++i) width += bitmapFontGlyph(*b, text[i]).advance;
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
