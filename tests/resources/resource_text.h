// Helpers that turn resource records back into the text of the tables they
// were transcribed from, so a test compares rows typed separately with what
// the records actually hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "resources/shape_program.h"

namespace restext {

// Non-ASCII units show as \u{xxxx}, so a stray character cannot pass unseen.
inline std::string Ascii(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[16];
      std::snprintf(buf, sizeof buf, "\\u{%04x}", static_cast<unsigned>(c));
      out += buf;
    }
  }
  return out;
}
inline std::string Ascii(const char16_t* s) { return s ? Ascii(std::u16string_view(s)) : "(null)"; }
inline std::string Quoted(const char16_t* s) { return "\"" + Ascii(s) + "\""; }

inline std::string Tag(uint32_t tag) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(tag >> shift & 0xFF);
  return out;
}

inline std::string Hex(uint32_t v, const char* format = "0x%X") {
  char buf[16];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// "| a | b | c |", the way the tables are written.
inline std::string Row(const std::vector<std::string>& cells) {
  std::string out = "|";
  for (const std::string& c : cells) out += " " + c + " |";
  return out;
}

// The non-blank lines of a block of text, without leading spaces.
inline std::vector<std::string> Lines(std::string_view block) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= block.size()) {
    size_t end = block.find('\n', start);
    if (end == std::string_view::npos) end = block.size();
    std::string_view line = block.substr(start, end - start);
    size_t first = line.find_first_not_of(' ');
    if (first != std::string_view::npos) out.emplace_back(line.substr(first));
    start = end + 1;
  }
  return out;
}

// A colour spec as the listings write it: 0-12, or k for the key's colour,
// with +13 for the lighter and +26 for the darker shade.
inline std::string ColourSpec(int16_t c) {
  std::string out = (c & kShapeKeyColour) ? "k" : std::to_string(c & kShapeIndexMask);
  if ((c & kShapeShadeMask) == kShapeLighter) out += "+13";
  if ((c & kShapeShadeMask) == kShapeDarker) out += "+26";
  return out;
}

struct DecodedProgram {
  std::string text;   // "FG 0; FILL 0,0,0,0", or "(empty)"
  size_t words = 0;   // up to and including the end word
  bool ok = true;     // false: unknown word, bad d operand, unbalanced block or operand that reads as a block word
};

// Reads a shape program back into the listing notation (d operands left out).
inline DecodedProgram DecodeShapeProgram(const int16_t* program, size_t limit = 1000) {
  DecodedProgram d;
  std::vector<std::string> parts;
  int depth = 0;
  size_t i = 0;
  auto operand = [&]() {
    int16_t w = program[i++];
    if (w >= kShapeEnd && w <= kShapeGroupEnd) d.ok = false;  // a skip would take it as a block word
    return w;
  };
  auto numbers = [&](int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += (k ? "," : "") + std::to_string(operand());
    return s;
  };
  bool ended = false;
  while (i < limit) {
    int16_t w = program[i++];
    if (w == kShapeEnd) {
      ended = true;
      break;
    }
    switch (w) {
      case kShapeFill:
      case kShapeFrame:
      case kShapeInvert: {
        const char* name = w == kShapeFill ? "FILL" : w == kShapeFrame ? "FRAME" : "INVERT";
        std::string rect = numbers(4);
        int16_t unused = operand();
        if (unused != 0 && unused != 1 && unused != 3 && unused != 257 && unused != 769) d.ok = false;
        parts.push_back(std::string(name) + " " + rect);
        break;
      }
      case kShapeLine: parts.push_back("LINE " + numbers(4)); break;
      case kShapeDots: parts.push_back("DOTS " + numbers(4)); break;
      case kShapeMain:
      case kShapeFLabel:
      case kShapeGLabel:
      case kShapeMainStacked: {
        const char* name = w == kShapeMain ? "MAIN" : w == kShapeFLabel ? "FLAB" : w == kShapeGLabel ? "GLAB" : "MAINSTACK";
        std::string rect = numbers(4);
        std::string font = std::to_string(operand());
        std::string glyphs = std::to_string(operand());
        parts.push_back(std::string(name) + " " + rect + " f" + font + "/" + glyphs);
        break;
      }
      case kShapeForeground: parts.push_back("FG " + ColourSpec(operand())); break;
      case kShapeBackground: parts.push_back("BG " + ColourSpec(operand())); break;
      case kShapeTextColour: parts.push_back("TEXT " + ColourSpec(operand())); break;
      case kShapeIf: {
        int16_t c = operand();
        ++depth;
        if (c == kShapeIfPressed) parts.push_back("IF pressed");
        else if (c == kShapeIfNotPressed) parts.push_back("IF not pressed");
        else if (c == kShapeIfLight) parts.push_back("IF light(" + ColourSpec(operand()) + ")");
        else if (c == kShapeIfDark) parts.push_back("IF dark(" + ColourSpec(operand()) + ")");
        else d.ok = false;
        break;
      }
      case kShapeElse:
        if (depth == 0) d.ok = false;
        parts.push_back("ELSE");
        break;
      case kShapeEndIf:
        if (--depth < 0) d.ok = false;
        parts.push_back("ENDIF");
        break;
      default:
        d.ok = false;
        parts.push_back("?" + std::to_string(w));
    }
  }
  if (!ended || depth != 0) d.ok = false;
  d.words = i;
  if (parts.empty()) d.text = "(empty)";
  for (size_t k = 0; k < parts.size(); ++k) d.text += (k ? "; " : "") + parts[k];
  return d;
}

}  // namespace restext
