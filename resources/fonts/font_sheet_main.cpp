// numbrel-font-sheet OUTPUT_FOLDER
// Draws every glyph of every bitmap font in the resource table, and the
// built-in key labels, into PNG sheets at zoom 1 and zoom 3:
//   <id>-x1.png, <id>-x3.png   one font: its glyphs by code, its missing glyph
//                               and sample lines
//   labels-x1.png, labels-x3.png   the keypads' labels as the keys show them,
//                                   the soft keys with each built-in page
// Glyphs are copied from the strike the way the drawing service copies them.
// The small labels (font 8) are font 0's pixel art on this screen; the other
// platform fonts (6, 7 and 9) are stood in for by font 0.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/operations.h"
#include "platform/resources.h"
#include "resources/fonts/label_fonts.h"
#include "resources/fonts/nfnt_decode.h"
#include "resources/fonts/png_writer.h"
#include "resources/soft_key_pages.h"

namespace {

enum Colour : uint8_t { kWhite, kPaper, kInk, kBaseline, kCell, kKeyOp, kKeyDigit, kKeyF, kKeyG, kFLabel, kGLabel };

const std::vector<std::array<uint8_t, 3>> kPalette = {
    {255, 255, 255}, {226, 226, 226}, {0, 0, 0},       {220, 40, 40},  {238, 243, 250}, {178, 184, 190},
    {214, 218, 222}, {236, 170, 60},  {110, 160, 220}, {176, 100, 0},  {20, 80, 170}};

struct Canvas {
  int width, height;
  std::vector<uint8_t> pixels;
  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, kWhite) {}
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
  }
  void Fill(int x, int y, int w, int h, uint8_t c) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) Set(x + i, y + j, c);
  }
};

struct Font {
  uint16_t id = 0;
  nfnt::DecodedFont f;
};

std::vector<Font> g_fonts;  // font numbers 0 to 5

// The font that draws a font number's text; font 0 stands in for the
// platform fonts that are drawn with their face.
const Font* FontNumber(uint32_t number) {
  if (number < g_fonts.size()) return &g_fonts[number];
  const uint16_t id = nfnt::BitmapFontId(number);
  for (const Font& f : g_fonts)
    if (id && f.id == id) return &f;
  return &g_fonts[0];
}

// Copies a glyph's columns to (x + offset, y); returns the advance.
int DrawChar(Canvas& c, const nfnt::DecodedFont& f, int code, int x, int y, uint8_t colour) {
  const int i = f.GlyphIndex(code);
  for (int row = 0; row < f.rectHeight; ++row)
    for (int col = 0; col < f.ImageWidth(i); ++col)
      if (f.Ink(i, col, row)) c.Set(x + f.Offset(i) + col, y + row, colour);
  return f.Advance(i);
}

int DrawText(Canvas& c, const nfnt::DecodedFont& f, std::u16string_view text, int x, int y, uint8_t colour = kInk) {
  const int start = x;
  for (char16_t ch : text) x += DrawChar(c, f, ch, x, y, colour);
  return x - start;
}

int TextWidth(const nfnt::DecodedFont& f, std::u16string_view text) {
  int w = 0;
  for (char16_t ch : text) w += f.Advance(f.GlyphIndex(ch));
  return w;
}

std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

int LabelWidth(const nfnt::DecodedFont& text, const nfnt::DecodedFont& glyphs, std::u16string_view label) {
  int w = 0;
  for (auto ch : nfnt::SplitLabel(label)) {
    const nfnt::DecodedFont& f = ch.fromGlyphFont ? glyphs : text;
    w += f.Advance(f.GlyphIndex(ch.c));
  }
  return w;
}

// A label centred in a rectangle, each font's cell centred vertically on its
// own, as the key labels are drawn.
void DrawLabel(Canvas& c, const nfnt::DecodedFont& text, const nfnt::DecodedFont& glyphs, std::u16string_view label,
               int x, int y, int w, int h, uint8_t colour) {
  int pen = x + std::max(0, (w + 1 - LabelWidth(text, glyphs, label)) / 2);
  for (auto ch : nfnt::SplitLabel(label)) {
    const nfnt::DecodedFont& f = ch.fromGlyphFont ? glyphs : text;
    pen += DrawChar(c, f, ch.c, pen, y + (h + 1 - f.rectHeight) / 2, colour);
  }
}

// One character per line, each centred, the column centred vertically.
void DrawStacked(Canvas& c, const nfnt::DecodedFont& text, const nfnt::DecodedFont& glyphs, std::u16string_view label,
                 int x, int y, int w, int h, uint8_t colour) {
  auto chars = nfnt::SplitLabel(label);
  int column = 0;
  for (auto ch : chars) column += (ch.fromGlyphFont ? glyphs : text).rectHeight + 1;
  int top = column < h ? y + (h + 1 - column) / 2 : y;
  for (auto ch : chars) {
    const nfnt::DecodedFont& f = ch.fromGlyphFont ? glyphs : text;
    const int advance = f.Advance(f.GlyphIndex(ch.c));
    DrawChar(c, f, ch.c, x + (w + 1 - advance) / 2, top, colour);
    top += f.rectHeight + 1;
  }
}

nfnt::PaletteImage Zoom(const Canvas& c, int zoom) {
  nfnt::PaletteImage image;
  image.width = c.width * zoom;
  image.height = c.height * zoom;
  image.palette = kPalette;
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      image.pixels[static_cast<size_t>(y) * image.width + x] = c.pixels[static_cast<size_t>(y / zoom) * c.width + x / zoom];
  return image;
}

bool Write(const std::string& folder, const std::string& name, const Canvas& c) {
  for (int zoom : {1, 3}) {
    const std::string path = folder + "/" + name + "-x" + std::to_string(zoom) + ".png";
    if (!nfnt::WritePng(path, Zoom(c, zoom))) {
      std::fprintf(stderr, "%s: cannot write\n", path.c_str());
      return false;
    }
    std::printf("%s\n", path.c_str());
  }
  return true;
}

// Sample lines: what each font is for.
std::vector<std::string> Samples(int number) {
  switch (number) {
    case 0:
    case 2:
      return {"ENTER STO RCL CHS EEX CLREG HOURS H.MS % CH n! CBRT RAND",
              "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789",
              "abcdefghijklmnopqrstuvwxyz",
              "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~",
              "The quick brown fox jumps over the lazy dog."};
    case 1:
    case 3:
      return {"\\& \\| \\M \\/ \\. \\, \\= \\f \\g \\B \\x\\>\\y \\q \\i \\P \\A",
              "CL\\X LST\\X R\\u R\\d P\\>S R\\rP \\rDEG XEQ\\D",
              "\\e\\p \\t\\p \\y\\p \\X\\2 SIN\\1 \\e\\p-1",
              "\\S + \\S - CL \\S \\m \\s"};
    default:
      return {"0123456789 ABCDEF",
              "-1.234567891e-12",
              "3.14159265359",
              "-Inf -e- 1,234,567.89",
              "X: 42 Y: -7.5 Z: 0.",
              "FF00 hex 777 oct 1011 bin"};
  }
}

Canvas FontSheet(int number) {
  const Font& font = g_fonts[number];
  const nfnt::DecodedFont& f = font.f;
  const nfnt::DecodedFont& small = g_fonts[0].f;
  const int cellW = f.rectWidth + 4, cellH = f.rectHeight + 4;
  const int firstRow = f.first / 16, lastRow = f.last / 16;
  const int left = 4 + 3 * 6, top = 4 + 2 * (small.rectHeight + 3);
  const int gridH = (lastRow - firstRow + 1) * cellH;
  const auto samples = Samples(number);
  // Glyph fonts show their samples as labels over the matching text font.
  const bool glyphFont = number == 1 || number == 3;
  const nfnt::DecodedFont& text = number == 3 ? g_fonts[2].f : small;
  const int lineH = std::max<int>(f.rectHeight, text.rectHeight) + 3;
  int sampleW = 0;
  for (const auto& s : samples)
    sampleW = std::max(sampleW, glyphFont ? LabelWidth(text, f, Widen(s)) : TextWidth(f, Widen(s)));
  Canvas c(std::max(left + 16 * cellW, 8 + sampleW) + 4,
           top + gridH + cellH + 8 + static_cast<int>(samples.size()) * lineH + 4);

  char title[160];
  std::snprintf(title, sizeof title, "%u  font %d", font.id, number);
  DrawText(c, small, Widen(title), 4, 4);
  std::snprintf(title, sizeof title, "range %u-%u  cell %ux%u  ascent %u descent %u  widMax %u", f.first, f.last,
                f.rectWidth, f.rectHeight, f.ascent, f.descent, f.widMax);
  DrawText(c, small, Widen(title), 4, 4 + small.rectHeight + 3);

  auto cell = [&](int index, int x, int y) {
    c.Fill(x, y, f.rectWidth, f.rectHeight, kCell);
    c.Fill(x, y, f.Advance(index), f.rectHeight, kPaper);
    c.Set(x - 1, y + f.ascent - 1, kBaseline);
    for (int row = 0; row < f.rectHeight; ++row)
      for (int col = 0; col < f.ImageWidth(index); ++col)
        if (f.Ink(index, col, row)) c.Set(x + f.Offset(index) + col, y + row, kInk);
  };
  for (int row = firstRow; row <= lastRow; ++row) {
    const int y = top + (row - firstRow) * cellH;
    std::snprintf(title, sizeof title, "%02X", row * 16);
    DrawText(c, small, Widen(title), 4, y + (f.rectHeight - small.rectHeight) / 2);
    for (int col = 0; col < 16; ++col) {
      const int code = row * 16 + col;
      if (f.HasGlyph(code)) cell(code - f.first, left + col * cellW, y);
    }
  }
  const int missingY = top + gridH + 2;
  DrawText(c, small, u"missing", 4, missingY + (f.rectHeight - small.rectHeight) / 2);
  cell(f.MissingIndex(), left + 3 * cellW, missingY);

  int y = missingY + cellH + 6;
  for (const auto& s : samples) {
    if (glyphFont)
      DrawLabel(c, text, f, Widen(s), 4, y, LabelWidth(text, f, Widen(s)), lineH - 3, kInk);
    else
      DrawText(c, f, Widen(s), 4, y);
    y += lineH;
  }
  return c;
}

// One keypad with all its labels at (originX, originY), num/den pixels per
// resource unit; a soft-key keypad shows the operations of page, the others
// their own.
void DrawKeypad(Canvas& c, uint16_t id, int num, int den, int originX, int originY, const uint8_t* page) {
  const KeypadRecord* keypad = ResourceGet<KeypadRecord>(id);
  auto px = [&](int v) { return v * num / den; };
  for (uint32_t k = 0; k < keypad->keyCount; ++k) {
    const KeyRecord& key = keypad->keys[k];
    const ShapeRecord* shape = ResourceGet<ShapeRecord>(static_cast<uint16_t>(KeyShapeId(key.shape)));
    const int colour = KeyColour(key.shape);
    const uint8_t body = colour == 5 ? kKeyF : colour == 6 ? kKeyG : colour == 8 ? kKeyDigit : kKeyOp;
    c.Fill(originX + px(key.x), originY + px(key.y), px(key.width), px(key.height), body);
    bool drawn[4] = {};
    for (const nfnt::LabelPlace& place : nfnt::LabelPlaces(shape->program)) {
      auto& done = drawn[static_cast<int>(place.slot)];
      if (done) continue;  // the other branch of a condition
      done = true;
      int op = page ? page[k] : key.ops[0];
      uint8_t ink = kInk;
      if (place.slot == nfnt::LabelSlot::kF) {
        if (!(key.labels & kKeyShowsF)) continue;
        op = key.ops[1], ink = kFLabel;
      } else if (place.slot == nfnt::LabelSlot::kG) {
        if (!(key.labels & kKeyShowsG)) continue;
        op = key.ops[2], ink = kGLabel;
      }
      const std::u16string label = OperationLabel(op).substr(0, 7);
      const int x = originX + px(key.x + place.x), y = originY + px(key.y + place.y);
      const auto& text = FontNumber(place.font)->f;
      const auto& glyphs = FontNumber(place.glyphFont)->f;
      if (place.slot == nfnt::LabelSlot::kMainStacked)
        DrawStacked(c, text, glyphs, label, x, y, px(place.width), px(place.height), ink);
      else
        DrawLabel(c, text, glyphs, label, x, y, px(place.width), px(place.height), ink);
    }
  }
}

// Every keypad with all its labels: 1000 at scale class 1 (resource units are
// pixels), 1400 at class 0 (one and a half pixels per unit), and the soft
// keys (1500, class 0) once for each built-in page.
Canvas LabelSheet() {
  constexpr int kPadWidth = 246, kSoftRowHeight = 29 + 4;
  const int top = 4 + 12;
  Canvas c(4 + 3 * (kPadWidth + 8) + 4, std::max(top + 232, top + kSoftBuiltInPages * kSoftRowHeight) + 4);
  DrawKeypad(c, 1000, 1, 1, 4, top, nullptr);
  DrawKeypad(c, 1400, 3, 2, 4 + kPadWidth + 8, top, nullptr);
  for (int page = 0; page < kSoftBuiltInPages; ++page)
    DrawKeypad(c, 1500, 3, 2, 4 + 2 * (kPadWidth + 8), top + page * kSoftRowHeight, kSoftPageOperations[page]);
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: numbrel-font-sheet OUTPUT_FOLDER\n");
    return 2;
  }
  for (uint32_t n = 0; n < 6; ++n) {
    Font font;
    font.id = nfnt::BitmapFontId(n);
    const auto* resource = ResourceGet<BitmapFontResource>(font.id);
    std::string error;
    if (!resource || !nfnt::DecodeFont({resource->bytes, resource->size}, &font.f, &error)) {
      std::fprintf(stderr, "font %u: %s\n", font.id, resource ? error.c_str() : "not in the resource table");
      return 1;
    }
    g_fonts.push_back(std::move(font));
  }
  for (int n = 0; n < 6; ++n)
    if (!Write(argv[1], std::to_string(g_fonts[n].id), FontSheet(n))) return 1;
  return Write(argv[1], "labels", LabelSheet()) ? 0 : 1;
}
