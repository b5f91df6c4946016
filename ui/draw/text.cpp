/*
 * Draws and measures text, with drawChars as the one place here that puts characters on the
 * current target. The fitting functions shorten the count until the text fits; the label functions
 * choose positions, clip to the rectangle and call drawChars. The selected font and the clip are
 * shared drawing state, so helpers that measure in another font put the previous one back, and the
 * labels clear the clip and restore the font before returning.
 */
#include "ui/draw/text.h"

#include <string_view>

#include "host/draw_surface.h"
#include "ui/draw/bitmap_font.h"
#include "ui/draw/draw.h"
#include "ui/draw/fonts.h"

namespace {

uint32_t Length(const char16_t* text) { return text ? static_cast<uint32_t>(std::u16string_view(text).size()) : 0; }

bool HasEscape(const char16_t* text) { return text && std::u16string_view(text).find(u'\\') != std::u16string_view::npos; }

// p * ((available + p - used) / 2 / p): half the free room, on whole device pixels.
int32_t Centre(int32_t available, int32_t used) {
  // Dividing by p and multiplying again drops any part of a device pixel: p 2, available 21 and
  // used 10 give 2 * (13 / 2 / 2) = 6. A text larger than the room can give a negative result, so
  // callers test the width first.
  const int32_t p = OnePixel();
  return p * ((available + p - used) / 2 / p);
}

int32_t FontHeightOf(uint8_t font) {
  const uint8_t previous = setFont(font);
  const int32_t h = fontHeight();
  setFont(previous);
  return h;
}

int32_t CharWidthIn(uint8_t font, char16_t c) {
  const uint8_t previous = setFont(font);
  const int32_t w = charWidth(c);
  setFont(previous);
  return w;
}

int32_t EscapedWidth(uint8_t font, uint8_t glyphFont, const char16_t* text) {
  int32_t width = 0;
  for (const char16_t* c = text; *c; ++c) {
    // The test of c[1] keeps a backslash at the end of the text from skipping the terminator; it
    // is measured as a character of font.
    if (*c == u'\\' && c[1]) {
      ++c;
      width += CharWidthIn(glyphFont, *c);
    } else {
      width += CharWidthIn(font, *c);
    }
  }
  return width - 1;
}

}  // namespace

void drawChars(const char16_t* text, uint32_t count, int32_t x, int32_t y) {
  HostSurface* target = currentTarget();
  if (!target || !text || count == 0) return;
  HostSetTextColour(target, ToHostColour(textColour()));
  HostSetBackColour(target, ToHostColour(backColour()));
  int32_t px = LogicalToDevice(x);
  const int32_t py = LogicalToDevice(y);
  if (const BitmapFont* b = fontBitmap(currentFont())) {
    // A face drawn with pixel art draws what the art lacks (letters beyond
    // ASCII) with the face, on the same baseline.
    HostFont* face = fontPlatformHandle(currentFont());
    for (uint32_t i = 0; i < count; ++i) {
      if (face && !bitmapFontHasGlyph(*b, text[i])) {
        // The top moves by the difference of the ascents: with 9 in the bitmap font and 11 in the
        // face the character starts 2 device pixels higher, and both baselines lie at py + 9.
        HostDrawText(target, face, px, py + b->ascent - HostFontAscent(face), &text[i], 1);
        px += HostTextWidth(face, &text[i], 1);
        continue;
      }
      const Glyph g = bitmapFontGlyph(*b, text[i]);
      HostBlit(target, px + g.offset, py, g.width, b->rectHeight, b->strike, g.column, 0, HostBlitMode::kColourise);
      px += g.advance;
    }
  } else if (HostFont* f = fontPlatformHandle(currentFont())) {
    HostDrawText(target, f, px, py, text, count);
  }
}

bool fitText(const char16_t* text, int32_t* width, uint32_t* count) {
  // The line feed is cut first, so blanks before it count as trailing: "AB \nC" goes from 5 to 3
  // to 2. Blanks that become last through the width cut stay.
  const uint32_t original = *count;
  uint32_t n = original;
  for (uint32_t i = 0; i < n; ++i) {
    if (text[i] == u'\n') {
      n = i;
      break;
    }
  }
  while (n > 0 && (text[n - 1] == u' ' || text[n - 1] == u'\t')) --n;
  int32_t w = textWidth(text, n);
  while (n > 0 && w > *width) w = textWidth(text, --n);
  *width = w;
  *count = n;
  return n != original;
}

void drawTextInRect(const char16_t* text, uint32_t count, const Rect& r, uint32_t alignment) {
  const int32_t room = RectWidth(r);
  int32_t w = textWidth(text, count);
  while (count > 0 && w > room) w = textWidth(text, --count);
  if (count == 0) return;
  const int32_t free = room - w;
  switch (alignment) {
    case 0:
      drawChars(text, count, r.left, r.top);
      eraseRect(Rect{r.left + w, r.top, r.right, r.bottom});
      break;
    case 1: {
      // An odd spare unit goes to the right: free 11 gives 5 before the text and 6 after.
      const int32_t left = free / 2;
      eraseRect(Rect{r.left, r.top, r.left + left, r.bottom});
      drawChars(text, count, r.left + left, r.top);
      eraseRect(Rect{r.left + left + w, r.top, r.right, r.bottom});
      break;
    }
    default:
      eraseRect(Rect{r.left, r.top, r.right - w, r.bottom});
      drawChars(text, count, r.right - w, r.top);
      break;
  }
}

void drawLabel(uint8_t font, uint8_t glyphFont, const char16_t* text, const Rect& r) {
  if (!text) return;
  const int32_t p = OnePixel();
  const uint8_t previous = setFont(font);
  clipTo(r);
  if (!HasEscape(text)) {
    uint32_t n = Length(text);
    // One device pixel more than the room is accepted, so w can come back wider than r; the test
    // below then keeps x at the left edge.
    int32_t w = RectWidth(r) + p;
    fitText(text, &w, &n);
    int32_t x = r.left;
    if (w < RectWidth(r)) x += Centre(RectWidth(r), w);
    drawChars(text, n, x, r.top + Centre(RectHeight(r), fontHeight()));
  } else {
    const int32_t w = EscapedWidth(font, glyphFont, text);
    int32_t x = r.left;
    if (w < RectWidth(r)) x += Centre(RectWidth(r), w);
    // The two fonts are centred by their own heights: with p 1 and 20 rows of room, heights 10 and
    // 14 give offsets 5 and 3.
    const int32_t topF = r.top + Centre(RectHeight(r), FontHeightOf(font));
    const int32_t topG = r.top + Centre(RectHeight(r), FontHeightOf(glyphFont));
    // This path does not shorten the text: it draws until x passes the right edge, and the clip
    // cuts what crosses it.
    for (const char16_t* c = text; *c && x <= r.right; ++c) {
      const bool glyph = *c == u'\\' && c[1];
      if (glyph) ++c;
      setFont(glyph ? glyphFont : font);
      drawChars(c, 1, x, glyph ? topG : topF);
      x += charWidth(*c);
    }
  }
  clearClip();
  setFont(previous);
}

void drawStackedLabel(uint8_t font, uint8_t glyphFont, const char16_t* text, const Rect& r) {
  if (!text) return;
  const int32_t p = OnePixel();
  const uint8_t previous = setFont(font);
  int32_t column = 0;
  for (const char16_t* c = text; *c; ++c) {
    const bool glyph = *c == u'\\' && c[1];
    if (glyph) ++c;
    column += FontHeightOf(glyph ? glyphFont : font) + p;
  }
  // A column that is too tall starts at the top edge, so it loses its end and not its beginning.
  int32_t top = column < RectHeight(r) ? r.top + Centre(RectHeight(r), column) : r.top;
  clipTo(r);
  for (const char16_t* c = text; *c && top <= r.bottom; ++c) {
    const bool glyph = *c == u'\\' && c[1];
    if (glyph) ++c;
    setFont(glyph ? glyphFont : font);
    const int32_t w = charWidth(*c);
    drawChars(c, 1, r.left + (w < RectWidth(r) ? Centre(RectWidth(r), w) : 0), top);
    top += fontHeight() + p;
  }
  clearClip();
  setFont(previous);
}

int32_t labelWidth(uint8_t font, uint8_t glyphFont, const char16_t* text) {
  if (!text) return 0;
  if (HasEscape(text)) return EscapedWidth(font, glyphFont, text);
  const uint8_t previous = setFont(font);
  const int32_t w = textWidth(text, Length(text));
  setFont(previous);
  return w;
}
