// The font sources, the packer and the decoder: the sources pack to exactly
// the bytes in the resource table, a record survives decoding and packing
// again unchanged, the packer lays the record out word by word as the drawing
// service reads it, and a bad source is reported with its line.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/sys/byte_order.h"
#include "resources/fonts/font_source.h"
#include "resources/fonts/nfnt_layout.h"
#include "resources/fonts/nfnt_pack.h"
#include "tests/fonts/font_test_support.h"

namespace {

std::vector<uint8_t> Bytes(std::span<const uint8_t> s) { return {s.begin(), s.end()}; }

TEST(FontSources, PackToTheBytesInTheResourceTable) {
  int sources = 0;
  for (const auto& file : std::filesystem::directory_iterator(NUMBREL_FONT_SOURCES)) {
    if (file.path().extension() != ".txt") continue;
    ++sources;
    nfnt::FontSource font;
    std::string error;
    ASSERT_TRUE(nfnt::LoadFontSource(file.path().string(), &font, &error)) << error;
    const std::vector<uint8_t> packed = nfnt::PackFont(font, &error);
    ASSERT_FALSE(packed.empty()) << error;
    EXPECT_EQ(packed, Bytes(fonttest::RecordOf(font.id))) << file.path() << " packs to other bytes than were built";
    EXPECT_EQ(nfnt::PackFont(font, &error), packed);
  }
  EXPECT_EQ(sources, 6);
}

TEST(FontSources, DecodingAndPackingAgainGivesTheSameRecord) {
  for (uint32_t n = 0; n < 6; ++n) {
    const uint16_t id = nfnt::BitmapFontId(n);
    const nfnt::DecodedFont decoded = fonttest::Font(n);
    std::string error;
    EXPECT_EQ(nfnt::PackFont(nfnt::ToSource(decoded, id), &error), Bytes(fonttest::RecordOf(id))) << id << error;
  }
}

bool Parse(const std::string& text, nfnt::FontSource* font, std::string* error,
           const std::map<std::string, std::string>& files = {}) {
  auto read = [&files](const std::string& name, std::string* contents) {
    auto it = files.find(name);
    if (it == files.end()) return false;
    *contents = it->second;
    return true;
  };
  return nfnt::ParseFontSource(text, "test.txt", read, font, error);
}

const std::string kHeader = "font 100\nrange 65 70\ncell 4 3\nascent 2\ndescent 1\n";

TEST(FontPacking, LaysTheRecordOutAsTheDrawingReadsIt) {
  // 'A' has a blank column on its left and one on its right (and gives only
  // its inked rows); 'B' is blank (a space); 'C' to 'F' have no glyph.
  const std::string text = kHeader +
                           "; a comment\n"
                           "glyph 'A' from 0\n.#..\n.##.\n\n"
                           "glyph 66\n...\n...\n...\n"
                           "glyph missing\n##\n##\n##\n";
  nfnt::FontSource font;
  std::string error;
  ASSERT_TRUE(Parse(text, &font, &error)) << error;
  const std::vector<uint8_t> r = nfnt::PackFont(font, &error);
  ASSERT_FALSE(r.empty()) << error;
  auto word = [&r](size_t byte) { return bytes::GetBE16(r.data() + byte); };

  // Header: proportional font, range 65-70, widMax 4, kernMax 0, nDescent -1,
  // rectangle 4 x 3, ascent 2, descent 1, leading 0, one word per strike row.
  const uint16_t header[] = {0x9000, 65, 70, 4, 0, 0xFFFF, 4, 3, 0 /* owTLoc, below */, 2, 1, 0, 1};
  for (size_t w = 0; w < std::size(header); ++w)
    if (w != nfnt::kOwTLoc) {
      EXPECT_EQ(word(2 * w), header[w]) << "word " << w;
    }
  // Strike: 'A' (2 columns) then the missing glyph (2 columns), MSB leftmost.
  EXPECT_EQ(word(26), 0b1011'0000'0000'0000);
  EXPECT_EQ(word(28), 0b1111'0000'0000'0000);
  EXPECT_EQ(word(30), 0b0011'0000'0000'0000);
  // Location table right after the strike: 65..70, missing, end.
  const uint16_t locations[] = {0, 2, 2, 2, 2, 2, 2, 4};
  for (size_t i = 0; i < std::size(locations); ++i) EXPECT_EQ(word(32 + 2 * i), locations[i]) << "location " << i;
  // Offset/width table at 16 + 2 * owTLoc, right after the locations.
  const size_t ow = 16 + 2 * word(16);
  EXPECT_EQ(ow, 32 + 2 * std::size(locations));
  const uint16_t offsetWidths[] = {0x0104, 0x0003, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x0002, 0xFFFF};
  for (size_t i = 0; i < std::size(offsetWidths); ++i) EXPECT_EQ(word(ow + 2 * i), offsetWidths[i]) << "entry " << i;
  EXPECT_EQ(r.size(), ow + 2 * std::size(offsetWidths));
}

TEST(FontSources, InheritedGlyphsMoveOntoTheSharedBaseline) {
  const std::string base = "font 1\nrange 65 66\ncell 2 2\nascent 2\ndescent 0\n"
                           "glyph 'A'\n#.\n##\nglyph 'B'\n##\n##\nglyph missing\n#.\n.#\n";
  const std::string text = "font 2\nrange 65 67\ncell 3 4\nascent 3\ndescent 1\ninherit base.txt\n"
                           "glyph 'B'\n###\n...\n...\n...\n";
  nfnt::FontSource font;
  std::string error;
  ASSERT_TRUE(Parse(text, &font, &error, {{"base.txt", base}})) << error;
  ASSERT_EQ(font.glyphs.count('A'), 1u);
  const nfnt::Glyph& a = font.glyphs['A'];
  EXPECT_EQ(a.advance, 2);
  EXPECT_EQ(a.pixels, (std::vector<uint8_t>{0, 0, 1, 0, 1, 1, 0, 0}));  // one row lower
  EXPECT_EQ(font.glyphs['B'].pixels[0], 1);                          // its own 'B' wins
  EXPECT_EQ(font.missing.pixels, (std::vector<uint8_t>{0, 0, 1, 0, 0, 1, 0, 0}));
}

TEST(FontSources, ReportAMistakeWithItsLine) {
  const std::string glyphA = "glyph 'A'\n##\n#.\n..\n";
  const std::string missing = "glyph missing\n#\n#\n#\n";
  const std::pair<std::string, std::string> cases[] = {
      {kHeader + "glyph 'A'\n##\n#\n..\n" + missing, "test.txt:8: row of width 1 in a glyph of width 2"},
      {kHeader + "glyph 'A'\n##\n" + missing, "test.txt:6: glyph 'A' has 1 rows, not 3"},
      {kHeader + "glyph 'A'\n##\n#x\n..\n" + missing, "test.txt:8: unexpected 'x'"},
      {kHeader + "glyph 'Z'\n#\n#\n#\n" + missing, "test.txt:6: glyph 'Z' lies outside the range"},
      {kHeader + glyphA + glyphA + missing, "test.txt:10: glyph 'A' is defined twice"},
      {kHeader + glyphA, "no \"glyph missing\""},
      {kHeader + "glyph 'A'\n#####\n.....\n.....\n" + missing, "test.txt:9: glyph 'A' is wider than the cell"},
      {"font 100\nrange 65 70\ncell 4 3\nascent 3\ndescent 1\n" + missing, "test.txt:6: ascent + descent"},
      {"font 100\nrange 65 70\ncell 4 3\n" + missing, "test.txt:4: the header needs"},
      {kHeader + "size 12\n" + missing, "test.txt:6: unknown header line \"size\""},
      {kHeader + missing + "ascent 2\n", "test.txt:10: header line \"ascent\" after the first glyph"},
      {kHeader + "inherit nowhere.txt\n" + missing, "test.txt:6: cannot read nowhere.txt"},
      {kHeader + "glyph A\n#\n#\n#\n", "test.txt:6: bad glyph code \"A\""},
      {kHeader + "glyph 'A' from 2\n##\n##\n" + missing, "test.txt:6: glyph 'A' runs past the bottom of the cell"},
      {kHeader + "glyph 'A' from 3\n##\n" + missing, "test.txt:6: bad first row"},
  };
  for (const auto& [text, expected] : cases) {
    nfnt::FontSource font;
    std::string error;
    EXPECT_FALSE(Parse(text, &font, &error)) << expected;
    EXPECT_NE(error.find(expected), std::string::npos) << "got: " << error << "\nwanted: " << expected;
  }
}

TEST(FontDecoding, RefusesARecordWhoseTablesDoNotFit) {
  const std::vector<uint8_t> record = Bytes(fonttest::RecordOf(nfnt::BitmapFontId(0)));
  nfnt::DecodedFont font;
  std::string error;
  ASSERT_TRUE(nfnt::DecodeFont(record, &font, &error)) << error;
  EXPECT_FALSE(nfnt::DecodeFont(std::span(record).first(20), &font, &error));
  EXPECT_FALSE(nfnt::DecodeFont(std::span(record).first(record.size() - 2), &font, &error));
  std::vector<uint8_t> bad = record;
  bytes::PutBE16(bad.data() + 2 * nfnt::kRowWords, 0x7FFF);  // a strike far larger than the record
  EXPECT_FALSE(nfnt::DecodeFont(bad, &font, &error));
  bad = record;
  bytes::PutBE16(bad.data() + 2 * nfnt::kLastChar, 8);  // lastChar below firstChar
  EXPECT_FALSE(nfnt::DecodeFont(bad, &font, &error));
}

}  // namespace
