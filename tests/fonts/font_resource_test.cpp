// The bitmap font resources as the drawing service reads them: their header
// fields, their glyph tables, and the symbols of the two glyph fonts.
#include <algorithm>
#include <string_view>

#include "resources/fonts/nfnt_layout.h"
#include "tests/fonts/font_test_support.h"

namespace {

using fonttest::CharName;
using fonttest::Font;

struct Metrics {
  uint32_t number;
  uint16_t id;
  uint16_t first, last, width, height, ascent, descent;
};

// Screen class 1: resource ids, character ranges, font rectangles and the
// ascents and descents the fonts are laid out for.
constexpr Metrics kMetrics[] = {
    {0, 32263, 9, 128, 9, 7, 7, 0},   {1, 32391, 9, 124, 12, 7, 7, 0},  {2, 32523, 9, 122, 11, 9, 9, 0},
    {3, 32655, 9, 124, 23, 11, 10, 1}, {4, 32152, 9, 110, 15, 24, 21, 3}, {5, 32138, 9, 110, 9, 10, 10, 0},
};

TEST(BitmapFonts, EachDecodesWithItsRangeRectangleAndMetrics) {
  for (const Metrics& m : kMetrics) {
    SCOPED_TRACE("font " + std::to_string(m.id));
    ASSERT_EQ(nfnt::BitmapFontId(m.number), m.id);
    const nfnt::DecodedFont f = Font(m.number);
    EXPECT_EQ(f.fontType, nfnt::kFontTypeProportional);
    EXPECT_EQ(f.first, m.first);
    EXPECT_EQ(f.last, m.last);
    EXPECT_EQ(f.rectWidth, m.width);
    EXPECT_EQ(f.rectHeight, m.height);
    EXPECT_EQ(f.ascent, m.ascent);
    EXPECT_EQ(f.descent, m.descent);
    EXPECT_EQ(f.nDescent, -m.descent);
    EXPECT_EQ(f.kernMax, 0);
    ASSERT_EQ(f.locations.size(), static_cast<size_t>(m.last - m.first + 3));

    int widest = 0;
    for (int i = 0; i <= f.MissingIndex(); ++i) {
      if (f.offsetWidths[i] == nfnt::kNoGlyph) continue;
      widest = std::max(widest, f.Advance(i));
      // Offsets are never negative (kernMax 0) and no glyph leaves the font
      // rectangle, so copying a glyph never touches its neighbours' cells.
      EXPECT_LE(f.Offset(i) + f.ImageWidth(i), m.width) << "glyph " << CharName(static_cast<char16_t>(m.first + i));
      // The image is the inked columns: its first and last columns have ink.
      for (int x : {0, f.ImageWidth(i) - 1}) {
        if (f.ImageWidth(i) == 0) break;
        bool ink = false;
        for (int y = 0; y < m.height; ++y) ink = ink || f.Ink(i, x, y);
        EXPECT_TRUE(ink) << "glyph " << CharName(static_cast<char16_t>(m.first + i)) << " column " << x;
      }
    }
    EXPECT_EQ(f.widMax, widest);
    // The missing glyph is a real image with an advance.
    EXPECT_NE(f.offsetWidths[f.MissingIndex()], nfnt::kNoGlyph);
    EXPECT_GT(f.ImageWidth(f.MissingIndex()), 0);
  }
}

TEST(BitmapFonts, PrintableCharactersHaveGlyphsAndEverythingElseDrawsTheMissingGlyph) {
  for (const Metrics& m : kMetrics) {
    SCOPED_TRACE("font " + std::to_string(m.id));
    const nfnt::DecodedFont f = Font(m.number);
    const int missing = f.MissingIndex();
    for (int c = 0x20; c <= std::min<int>(m.last, 0x7E); ++c) EXPECT_TRUE(f.HasGlyph(c)) << CharName(c);
    EXPECT_TRUE(f.HasGlyph('\t'));
    EXPECT_EQ(f.Advance(f.GlyphIndex('\t')), f.Advance(f.GlyphIndex(' ')));
    // Control characters, and codes outside the range, draw the missing glyph.
    for (int c : {0, 8, 10, 13, 31, m.last + 1, 0x20AC}) EXPECT_EQ(f.GlyphIndex(c), missing) << c;
  }
}

// Pixel rows of a glyph as text, with the rows of its font's cell lined up on
// the baseline: row r is the row r places above (negative) or below the
// baseline.
std::vector<std::string> RowsFromBaseline(const nfnt::DecodedFont& f, int c, int from, int to) {
  const int i = f.GlyphIndex(c);
  std::vector<std::string> rows;
  for (int r = from; r < to; ++r) {
    std::string row(f.Offset(i) + f.ImageWidth(i), '.');
    const int y = f.ascent + r;
    if (y >= 0 && y < f.rectHeight)
      for (int x = 0; x < f.ImageWidth(i); ++x)
        if (f.Ink(i, x, y)) row[f.Offset(i) + x] = '#';
    rows.push_back(row);
  }
  return rows;
}

TEST(GlyphFonts, CarryEverySymbolInPlaceOfTheTextFontsCharacter) {
  // Plus, minus, times, divide, point, comma, equals, superscript -1 and 2,
  // raised x, "10", italic e x X y, exchange, angle, backspace, down triangle,
  // down, up and right arrows, sigma, small sigma, x bar, pi, root x, 1/x,
  // the f and g marks.
  constexpr std::u16string_view kSymbols = u"&|M/.,=12ptexXy>ABDdurSsmPqifg";
  const std::pair<uint32_t, uint32_t> pairs[] = {{1, 0}, {3, 2}};  // glyph font, its text font
  for (auto [glyphNumber, textNumber] : pairs) {
    const nfnt::DecodedFont glyphs = Font(glyphNumber), text = Font(textNumber);
    SCOPED_TRACE("glyph font " + std::to_string(glyphNumber));
    for (char16_t c : kSymbols) {
      ASSERT_TRUE(glyphs.HasGlyph(c)) << CharName(c);
      if (c == u'=') continue;  // the one symbol that is its own character
      EXPECT_NE(RowsFromBaseline(glyphs, c, -glyphs.ascent, glyphs.descent),
                RowsFromBaseline(text, c, -glyphs.ascent, glyphs.descent))
          << CharName(c) << " is the text font's character, not a symbol";
    }
    // Codes that are not symbols read as the text font's characters, on the
    // same baseline, so a glyph font can draw plain text too.
    for (char16_t c : std::u16string_view(u"RAND0")) {
      if (kSymbols.find(c) != std::u16string_view::npos) continue;
      EXPECT_EQ(RowsFromBaseline(glyphs, c, -text.ascent, text.descent),
                RowsFromBaseline(text, c, -text.ascent, text.descent))
          << CharName(c);
    }
    // The large point and comma are the same width, so the point key's label
    // does not move when the decimal separator changes.
    EXPECT_EQ(glyphs.Advance(glyphs.GlyphIndex('.')), glyphs.Advance(glyphs.GlyphIndex(',')));
  }
}

TEST(DisplayFonts, DigitsAndHexadecimalLettersShareOneWidth) {
  for (uint32_t number : {4u, 5u}) {
    const nfnt::DecodedFont f = Font(number);
    SCOPED_TRACE("font " + std::to_string(nfnt::BitmapFontId(number)));
    const int width = f.Advance(f.GlyphIndex('0'));
    for (char16_t c : std::u16string_view(u"0123456789ABCDEF")) EXPECT_EQ(f.Advance(f.GlyphIndex(c)), width) << CharName(c);
  }
}

}  // namespace
