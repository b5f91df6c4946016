/*
 * Turns character-coded pixel art into surfaces and paints the keypad picture from an image map,
 * then registers the results with the host under their ids. DialogBitmapsRegister drives both
 * paths: ArtSurface for the entries of the art table, DrawInputKeypad for the keypad. The keypad
 * is sized from its hot spots, filled with the bezel colour, and DrawKey then paints a labelled
 * key over each spot whose command has a label. A surface that cannot be made comes back as null,
 * and the callers here test for that before using it.
 */
#include "ui/dialogs/dialog_bitmaps.h"

#include <algorithm>

#include "resources/bitmaps.h"
#include "resources/resource_table.h"
#include "ui/tables/image_map.h"

namespace {

constexpr HostColour kDialogBackground = 0xFFFFFF;

// The keypad: light number keys and blue-grey function keys on a dark bezel.
struct KeyColours {
  HostColour light, face, shade, label;
};
constexpr HostColour kBezel = 0x3A4654;
constexpr KeyColours kNumberKey = {0xFFFFFF, 0xEEF1F5, 0xC3CBD5, 0x1E2832};
constexpr KeyColours kFunctionKey = {0x8AA9CD, 0x5F84B0, 0x41648E, 0xFFFFFF};
constexpr int32_t kGlyphHeight = 7;

const PaletteArt* FindArt(uint16_t id) {
  for (const PaletteArt& art : res::kDialogArt)
    if (art.id == id) return &art;
  return nullptr;
}

const LabelGlyph* FindGlyph(char16_t c) {
  for (const LabelGlyph& g : res::kKeypadLabelGlyphs)
    if (g.code == c) return &g;
  return nullptr;
}

// Right and bottom are exclusive, so callers pass x + width directly, and an empty range draws
// nothing.
void Fill(HostSurface* s, int32_t left, int32_t top, int32_t right, int32_t bottom, HostColour colour) {
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) HostSetPixel(s, x, y, colour);
}

// One blank column separates neighbouring glyphs and none follows the last: three glyphs 5 wide
// give 5 + 6 + 6 = 17. A character without a glyph adds nothing here and is skipped by DrawLabel
// too, so the centring in DrawKey holds.
int32_t LabelWidth(const char16_t* label) {
  int32_t width = 0;
  for (const char16_t* c = label; *c; ++c)
    if (const LabelGlyph* g = FindGlyph(*c)) width += g->width + (width ? 1 : 0);
  return width;
}

void DrawLabel(HostSurface* s, const char16_t* label, int32_t x, int32_t y, HostColour colour) {
  for (const char16_t* c = label; *c; ++c) {
    const LabelGlyph* g = FindGlyph(*c);
    if (!g) continue;
    for (int32_t row = 0; row < kGlyphHeight; ++row)
      for (int32_t col = 0; col < g->width; ++col)
        if (g->rows[row][col] == '#') HostSetPixel(s, x + col, y + row, colour);
    x += g->width + 1;
  }
}

// One key over its hot spot: a lit top edge, the face, a two-pixel shaded
// lower edge and rounded corners, with its label centred on the face.
void DrawKey(HostSurface* s, const ImageMapHotSpot& h, const KeypadLabel& key) {
  const KeyColours& c = key.function ? kFunctionKey : kNumberKey;
  const int32_t left = h.x, top = h.y, right = h.x + h.width, bottom = h.y + h.height;
  Fill(s, left, top, right, bottom, c.face);
  Fill(s, left, top, right, top + 1, c.light);
  Fill(s, left, bottom - 2, right, bottom, c.shade);
  // The corners come after the three fills, which cover them with face, light and shade.
  for (int32_t x : {left, right - 1})
    for (int32_t y : {top, bottom - 1}) HostSetPixel(s, x, y, kBezel);
  // The two shaded rows are left out of the centring, and an odd spare row goes above the label: a
  // key 24 high has a face of 22, so the label starts (22 - 7 + 1) / 2 = 8 rows down, with 7 rows
  // free below it.
  const int32_t faceHeight = h.height - 2;
  DrawLabel(s, key.label, left + (h.width - LabelWidth(key.label)) / 2, top + (faceHeight - kGlyphHeight + 1) / 2,
            c.label);
}

HostSurface* ArtSurface(const PaletteArt& art, HostColour transparent) {
  HostSurface* s = HostCreateBitmap(art.width, art.height);
  if (!s) return nullptr;
  for (int32_t y = 0; y < art.height; ++y) {
    for (int32_t x = 0; x < art.width; ++x) {
      // A character that is not in the palette leaves the pixel transparent. The palette ends at a
      // zero key.
      HostColour colour = transparent;
      for (const PaletteColour* p = art.palette; p->key; ++p)
        if (p->key == art.rows[y][x]) colour = p->rgb;
      HostSetPixel(s, x, y, colour);
    }
  }
  return s;
}

}  // namespace

HostSurface* DialogArtBitmap(uint16_t id, HostColour transparent) {
  const PaletteArt* art = FindArt(id);
  return art ? ArtSurface(*art, transparent) : nullptr;
}

HostSurface* DrawInputKeypad(uint16_t imageMapId) {
  ImageMapResource map;
  if (!ImageMapParse(RawResourceData(imageMapId), &map) || map.hotSpots.empty()) return nullptr;
  int32_t width = 0, height = 0;
  for (const ImageMapHotSpot& h : map.hotSpots) {
    // The extra pixel leaves a strip of bezel beyond the farthest key: a spot at x 10, 20 wide,
    // covers columns 10 to 29 and asks for a width of 31.
    width = std::max<int32_t>(width, h.x + h.width + 1);
    height = std::max<int32_t>(height, h.y + h.height + 1);
  }
  HostSurface* s = HostCreateBitmap(width, height);
  if (!s) return nullptr;
  Fill(s, 0, 0, width, height, kBezel);
  // The bezel's corners are rounded off into the dialog's background.
  for (int32_t x : {0, width - 1})
    for (int32_t y : {0, height - 1}) HostSetPixel(s, x, y, kDialogBackground);
  // Keys and labels are paired by command, not by position; a hot spot without a label stays plain
  // bezel.
  for (const ImageMapHotSpot& h : map.hotSpots)
    for (const KeypadLabel& key : res::kInputKeypadLabels)
      if (key.command == h.command) DrawKey(s, h, key);
  return s;
}

void DialogBitmapsRegister() {
  static bool registered = false;
  if (registered) return;
  // Set before the work, so a bitmap that cannot be made is left out and later calls do not try it
  // again.
  registered = true;
  for (const PaletteArt& art : res::kDialogArt) {
    if (HostSurface* s = ArtSurface(art, kDialogBackground)) {
      HostAddBitmapResource(art.id, s);
      HostDestroyBitmap(s);
    }
  }
  if (HostSurface* keypad = DrawInputKeypad(3525)) {
    HostAddBitmapResource(kBitmapInputKeypad, keypad);
    HostDestroyBitmap(keypad);
  }
}

const HostSurface* AppIconSurface() {
  // Made on the first call and kept, even when the result is null.
  static HostSurface* icon = DialogArtBitmap(kBitmapAppIcon, kAppIconTransparent);
  return icon;
}
