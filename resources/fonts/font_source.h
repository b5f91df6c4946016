// The editable form of a bitmap font: a text file of pixel art, one block per
// glyph. The packer turns it into the NFNT resource the drawing service reads.
//
//   # comment
//   font 32263              resource id
//   name Small text         free text, for the sheet
//   range 9 128             first and last character code
//   cell 9 7                font rectangle width and height
//   ascent 7                ascent + descent = cell height
//   descent 0
//   leading 1               optional, 0 when absent
//   inherit other.txt       optional: start from another source's glyphs,
//                           moved so that the two baselines meet
//   glyph 'A'               or: glyph 65, glyph missing
//   .###.                   exactly cell-height rows, '.' paper, '#' ink;
//   #...#                   the row width is the advance width
//   glyph 'B' from 4        rows from cell row 4 down to the next line that
//   ####.                   is not a row; the rows above and below are blank
//
// A code in the range with no glyph has no entry (it draws the missing glyph).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace nfnt {

struct Glyph {
  int advance = 0;             // width of every row
  std::vector<uint8_t> pixels;  // height rows of advance pixels, 1 = ink
  bool Ink(int x, int y) const { return pixels[static_cast<size_t>(y) * advance + x] != 0; }
};

struct FontSource {
  uint16_t id = 0;
  std::string name;
  int first = 0, last = 0;
  int cellWidth = 0, height = 0;
  int ascent = 0, descent = 0, leading = 0;
  std::map<int, Glyph> glyphs;  // by character code
  Glyph missing;
};

// Reads another source named by an inherit line: its text, or false.
using SourceReader = std::function<bool(const std::string& name, std::string* text)>;

// Parses one source. On failure returns false with "where:line: what" in
// *error, where is the given name.
bool ParseFontSource(std::string_view text, const std::string& where, const SourceReader& read,
                     FontSource* out, std::string* error);

// Reads and parses a file; inherit names are relative to its folder.
bool LoadFontSource(const std::string& path, FontSource* out, std::string* error);

}  // namespace nfnt
