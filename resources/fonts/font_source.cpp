/*
 * Turns the text form of a bitmap font into a FontSource, refusing the whole source at the first
 * mistake with a message that gives its line. The text is split into lines and walked once: header
 * lines fill the metrics, then each glyph line hands the walk to a row reader that consumes the
 * rows below it. Glyphs taken from another source are merged only after the walk, by a nested
 * parser that uses the same reader callback. The output may be partly filled after a failure, so
 * callers should use it only on success.
 */
#include "resources/fonts/font_source.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace nfnt {
namespace {

// The first source has depth 0, so a chain of four inherit steps parses and a fifth fails. The
// limit also ends a source that inherits itself.
constexpr int kMaxInheritDepth = 4;
// Cannot collide with a real code, since ParseCode accepts numbers only from 0 to 0xFFFF.
constexpr int kMissingCode = -1;

// Files are read in binary mode, so a line may still end in '\r'; it is stripped here, or it would
// count as a bad pixel in a glyph row.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The number must fill the whole trimmed text: "12x", an empty string and an overflowing value all
// fail. A minus sign is accepted, so callers check the range themselves.
bool ParseInt(std::string_view s, int* value) {
  s = Trim(s);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *value);
  return ec == std::errc() && end == s.data() + s.size();
}

// "'A'", "65" or "missing".
bool ParseCode(std::string_view s, int* code) {
  s = Trim(s);
  if (s == "missing") {
    *code = kMissingCode;
    return true;
  }
  if (s.size() == 3 && s.front() == '\'' && s.back() == '\'') {
    unsigned char c = static_cast<unsigned char>(s[1]);
    if (c < 0x20 || c > 0x7E) return false;
    *code = c;
    return true;
  }
  return ParseInt(s, code) && *code >= 0 && *code <= 0xFFFF;
}

// Names a code for messages: 65 gives 'A' in quotes, while a space gives 32 because a quoted blank
// is hard to see.
std::string CodeName(int code) {
  if (code == kMissingCode) return "missing";
  if (code > 0x20 && code < 0x7F) return std::string("'") + static_cast<char>(code) + "'";
  return std::to_string(code);
}

// Parses one source and is used for a single Run, since the header state is not reset between
// runs. It keeps references to the name and the reader, which must outlive it.
class Parser {
 public:
  Parser(const std::string& where, const SourceReader& read, int depth)
      : where_(where), read_(read), depth_(depth) {}

  bool Run(std::string_view text, FontSource* out, std::string* error) {
    error_ = error;
    font_ = out;
    *font_ = FontSource();
    std::vector<std::string_view> lines;
    // The <= lets text that ends in a newline yield one last empty line, and empty text yield a
    // single one; the main loop skips both.
    for (size_t start = 0; start <= text.size();) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    bool haveMissing = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      line_ = static_cast<int>(i) + 1;
      std::string_view s = Trim(lines[i]);
      // Comments begin with ';' because '#' is ink in a glyph row.
      if (s.empty() || s.front() == ';') continue;
      size_t space = s.find_first_of(" \t");
      std::string_view key = s.substr(0, space);
      std::string_view value = space == std::string_view::npos ? std::string_view() : Trim(s.substr(space));
      if (key == "glyph") {
        if (!HeaderComplete()) return false;
        // "glyph CODE" or "glyph CODE from ROW".
        int code, from = -1;
        // For "'B' from 4" the match is at 3, so the row number starts at 9 and "'B'" is left as
        // the code. Without this part, from stays -1 and the full set of rows is expected.
        const size_t fromAt = value.rfind(" from ");
        if (fromAt != std::string_view::npos) {
          if (!ParseInt(value.substr(fromAt + 6), &from) || from < 0 || from >= font_->height)
            return Fail("bad first row in \"" + std::string(value) + "\"");
          value = value.substr(0, fromAt);
        }
        if (!ParseCode(value, &code)) return Fail("bad glyph code \"" + std::string(value) + "\"");
        if (code != kMissingCode && (code < font_->first || code > font_->last))
          return Fail("glyph " + CodeName(code) + " lies outside the range");
        if (code == kMissingCode ? haveMissing : font_->glyphs.count(code) != 0)
          return Fail("glyph " + CodeName(code) + " is defined twice");
        Glyph glyph;
        // Both readers leave i on the last row they used, so the loop's own increment lands on the
        // line after the glyph.
        if (!(from < 0 ? ReadRows(lines, &i, code, &glyph) : ReadSomeRows(lines, &i, code, from, &glyph))) return false;
        if (code == kMissingCode) {
          font_->missing = std::move(glyph);
          haveMissing = true;
        } else {
          font_->glyphs[code] = std::move(glyph);
        }
      } else if (sawGlyph_) {
        return Fail("header line \"" + std::string(key) + "\" after the first glyph");
      } else if (!HeaderLine(key, value)) {
        return false;
      }
    }
    line_ = static_cast<int>(lines.size());
    // Catches a source with no glyph lines, whose header has not been checked yet.
    if (!HeaderComplete()) return false;
    // Merging comes last so that this source's own glyphs are all known and win over inherited
    // ones, wherever the inherit line stood in the header.
    if (!inherit_.empty() && !Inherit(&haveMissing)) return false;
    if (!haveMissing) return Fail("no \"glyph missing\"");
    return true;
  }

 private:
  bool Fail(const std::string& what) {
    *error_ = where_ + ":" + std::to_string(line_) + ": " + what;
    return false;
  }

  bool HeaderLine(std::string_view key, std::string_view value) {
    int a = 0, b = 0;
    // Splits at the first blank, so "9 128" sets a to 9 and b to 128; a lone number fails.
    auto pair = [&](std::string_view v) {
      size_t space = v.find_first_of(" \t");
      return space != std::string_view::npos && ParseInt(v.substr(0, space), &a) && ParseInt(v.substr(space), &b);
    };
    if (key == "font") {
      if (!ParseInt(value, &a) || a < 0 || a > 0xFFFF) return Fail("bad font id");
      font_->id = static_cast<uint16_t>(a);
      seen_ |= 1;
    } else if (key == "name") {
      font_->name = std::string(value);
    } else if (key == "range") {
      if (!pair(value) || a < 0 || b < a || b > 0xFFFD) return Fail("bad range");
      font_->first = a;
      font_->last = b;
      seen_ |= 2;
    } else if (key == "cell") {
      if (!pair(value) || a < 1 || a > 255 || b < 1 || b > 255) return Fail("bad cell");
      font_->cellWidth = a;
      font_->height = b;
      seen_ |= 4;
    } else if (key == "ascent" || key == "descent" || key == "leading") {
      if (!ParseInt(value, &a) || a < 0 || a > 255) return Fail("bad " + std::string(key));
      if (key == "ascent") font_->ascent = a, seen_ |= 8;
      if (key == "descent") font_->descent = a, seen_ |= 16;
      if (key == "leading") font_->leading = a;
    } else if (key == "inherit") {
      if (value.empty()) return Fail("inherit names no file");
      inherit_ = std::string(value);
      // Kept because inheriting happens after the last line, yet its errors should point at the
      // inherit line.
      inheritLine_ = line_;
    } else {
      return Fail("unknown header line \"" + std::string(key) + "\"");
    }
    return true;
  }

  // Runs its checks once, at the first glyph or at the end of the text. Setting sawGlyph_ here
  // also closes the header to further lines.
  bool HeaderComplete() {
    if (sawGlyph_) return true;
    sawGlyph_ = true;
    // One bit per required line, 1 + 2 + 4 + 8 + 16 = 31; name, leading and inherit set none.
    if (seen_ != 31) return Fail("the header needs font, range, cell, ascent and descent");
    if (font_->ascent + font_->descent != font_->height)
      return Fail("ascent + descent is not the cell height");
    return true;
  }

  // Reads exactly cell-height rows, skipping blank and comment lines between them. Too few rows
  // are reported at the glyph line itself, so line_ is put back to it first.
  bool ReadRows(const std::vector<std::string_view>& lines, size_t* i, int code, Glyph* glyph) {
    const int header = line_;
    int rows = 0;
    while (rows < font_->height) {
      if (++*i >= lines.size()) {
        line_ = header;
        return Fail("glyph " + CodeName(code) + " has " + std::to_string(rows) + " rows, not " +
                    std::to_string(font_->height));
      }
      line_ = static_cast<int>(*i) + 1;
      std::string_view s = Trim(lines[*i]);
      if (s.empty() || s.front() == ';') continue;
      // Without this test a short glyph would be reported as a bad character in the next glyph
      // line.
      if (s.rfind("glyph", 0) == 0) {
        line_ = header;
        return Fail("glyph " + CodeName(code) + " has " + std::to_string(rows) + " rows, not " +
                    std::to_string(font_->height));
      }
      // The first row fixes the advance and later rows must match it, which keeps pixels at
      // advance times height, the layout Glyph::Ink indexes.
      if (rows == 0) glyph->advance = static_cast<int>(s.size());
      if (static_cast<int>(s.size()) != glyph->advance)
        return Fail("row of width " + std::to_string(s.size()) + " in a glyph of width " +
                    std::to_string(glyph->advance));
      for (char c : s) {
        if (c != '.' && c != '#') return Fail(std::string("unexpected '") + c + "' in a glyph row");
        glyph->pixels.push_back(c == '#' ? 1 : 0);
      }
      ++rows;
    }
    if (glyph->advance > font_->cellWidth)
      return Fail("glyph " + CodeName(code) + " is wider than the cell");
    return true;
  }

  // Rows from cell row `from` on, up to the first line that is not a row; the
  // rows above and below are blank.
  bool ReadSomeRows(const std::vector<std::string_view>& lines, size_t* i, int code, int from, Glyph* glyph) {
    const int header = line_;
    std::vector<std::string_view> rows;
    // Looks one line ahead and consumes it only if it is a row, so the line that ends the glyph is
    // left for Run. A blank or comment line ends it too.
    while (*i + 1 < lines.size()) {
      std::string_view s = Trim(lines[*i + 1]);
      if (s.empty() || s.find_first_not_of(".#") != std::string_view::npos) break;
      rows.push_back(s);
      ++*i;
    }
    line_ = header;
    if (rows.empty()) return Fail("glyph " + CodeName(code) + " has no rows");
    if (from + static_cast<int>(rows.size()) > font_->height)
      return Fail("glyph " + CodeName(code) + " runs past the bottom of the cell");
    glyph->advance = static_cast<int>(rows[0].size());
    glyph->pixels.assign(static_cast<size_t>(glyph->advance) * font_->height, 0);
    for (size_t r = 0; r < rows.size(); ++r) {
      // The rows follow the glyph line without gaps, so row r is at header + 1 + r.
      line_ = header + 1 + static_cast<int>(r);
      if (static_cast<int>(rows[r].size()) != glyph->advance)
        return Fail("row of width " + std::to_string(rows[r].size()) + " in a glyph of width " +
                    std::to_string(glyph->advance));
      for (int x = 0; x < glyph->advance; ++x)
        glyph->pixels[static_cast<size_t>(from + r) * glyph->advance + x] = rows[r][x] == '#';
    }
    if (glyph->advance > font_->cellWidth) return Fail("glyph " + CodeName(code) + " is wider than the cell");
    return true;
  }

  // Takes every glyph of the named source that this one does not define,
  // moved down by the difference of the ascents so the baselines meet.
  bool Inherit(bool* haveMissing) {
    line_ = inheritLine_;
    if (depth_ >= kMaxInheritDepth) return Fail("inherit nests too deep");
    std::string text;
    if (!read_(inherit_, &text)) return Fail("cannot read " + inherit_);
    FontSource base;
    std::string baseError;
    // The nested message already holds its own file and line, and Fail puts this source's inherit
    // line in front of it.
    if (!Parser(inherit_, read_, depth_ + 1).Run(text, &base, &baseError)) return Fail(baseError);
    // With ascents 12 and 9 the shift is 3, so base row 8, the last above the baseline, lands on
    // row 11. A negative shift moves glyphs up.
    const int shift = font_->ascent - base.ascent;
    auto move = [&](int code, const Glyph& from, Glyph* to) {
      if (from.advance > font_->cellWidth) return Fail("inherited glyph " + CodeName(code) + " is wider than the cell");
      to->advance = from.advance;
      to->pixels.assign(static_cast<size_t>(from.advance) * font_->height, 0);
      for (int y = 0; y < base.height; ++y)
        for (int x = 0; x < from.advance; ++x) {
          // Only ink has to fit: blank rows that fall outside the new cell are dropped without an
          // error.
          if (!from.Ink(x, y)) continue;
          int ty = y + shift;
          if (ty < 0 || ty >= font_->height) return Fail("inherited glyph " + CodeName(code) + " does not fit the cell");
          to->pixels[static_cast<size_t>(ty) * to->advance + x] = 1;
        }
      return true;
    };
    for (const auto& [code, glyph] : base.glyphs) {
      // Codes outside this source's range are skipped quietly, so a base may cover a wider range.
      if (code < font_->first || code > font_->last || font_->glyphs.count(code)) continue;
      if (!move(code, glyph, &font_->glyphs[code])) return false;
    }
    if (!*haveMissing) {
      // The base has a missing glyph for certain, because its own Run fails without one.
      if (!move(kMissingCode, base.missing, &font_->missing)) return false;
      *haveMissing = true;
    }
    return true;
  }

  const std::string& where_;
  const SourceReader& read_;
  const int depth_;
  std::string* error_ = nullptr;
  FontSource* font_ = nullptr;
  int line_ = 0;
  int seen_ = 0;
  bool sawGlyph_ = false;
  std::string inherit_;
  int inheritLine_ = 0;
};

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return true;
}

}  // namespace

bool ParseFontSource(std::string_view text, const std::string& where, const SourceReader& read,
                     FontSource* out, std::string* error) {
  return Parser(where, read, 0).Run(text, out, error);
}

bool LoadFontSource(const std::string& path, FontSource* out, std::string* error) {
  std::string text;
  if (!ReadFile(path, &text)) {
    *error = path + ": cannot read";
    return false;
  }
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // The same reader serves nested sources, so their inherit names are also resolved against the
  // folder of the first file. The folder is captured by value and keeps its trailing slash; it is
  // empty for a bare file name.
  SourceReader read = [folder](const std::string& name, std::string* contents) {
    return ReadFile(folder + name, contents);
  };
  return ParseFontSource(text, path, read, out, error);
}

}  // namespace nfnt
