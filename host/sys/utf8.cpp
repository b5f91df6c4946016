/*
 * Converts between UTF-16 and UTF-8 one code point at a time, and quotes outside text for
 * messages. Both converters replace malformed input with U+FFFD instead of failing. The excerpt
 * uses the UTF-8 decoder as its validity check, so the two agree on what counts as text.
 */
#include "host/sys/utf8.h"

#include <cstdint>

namespace {

// The lead byte's high bits tell the length and each later byte carries six bits: U+20AC becomes
// E2 82 AC. The caller has already replaced surrogates.
void Append(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Above the basic plane the 20 bits left after subtracting 0x10000 are split in two halves:
// U+1F600 leaves 0xF600, which gives D83D DE00.
void AppendUtf16(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (cp >> 10));
    out += static_cast<char16_t>(0xDC00 | (cp & 0x3FF));
  }
}

}  // namespace

std::string Utf16ToUtf8(const std::u16string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    // The bound on i + 1 makes a high surrogate at the very end count as a lone one.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // a lone surrogate
    }
    Append(out, c);
  }
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    // Number of bytes that follow the lead byte; -1 for a stray continuation byte or a lead of F8
    // and above.
    int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    // Also rejects a sequence cut off by the end of the text, so the loop below stays in range.
    bool ok = extra >= 0 && i + extra < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      unsigned char n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) ok = false;
      cp = cp << 6 | (n & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))) ok = false;
    if (!ok) {
      // Only one byte is skipped, so a good character right after a broken sequence survives: E2
      // 82 41 gives two U+FFFD and then 'A'.
      out += u'\uFFFD';
      ++i;
      continue;
    }
    AppendUtf16(out, cp);
    i += extra + 1;
  }
  return out;
}

std::string TextExcerpt(const std::string& text, size_t max) {
  std::string out;
  size_t characters = 0, i = 0;
  auto hex = [&](unsigned value) {
    static const char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    out += kDigits[(value >> 4) & 0xF];
    out += kDigits[value & 0xF];
  };
  while (i < text.size()) {
    // Tested only while text remains, so a text of exactly max characters gets no dots. An escape
    // such as \x1B counts as one character, so the result can be longer than max.
    if (characters == max) return out + "...";
    ++characters;
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b == '\n') out += "\\n";
      else if (b == '\t') out += "\\t";
      else if (b == '\r') out += "\\r";
      else if (b < 0x20 || b == 0x7F) hex(b);
      else out += static_cast<char>(b);
      ++i;
      continue;
    }
    // One whole, valid sequence is copied; anything else is shown byte by byte.
    const std::u16string one = Utf8ToUtf16(text.substr(i, 4));
    // For a four-byte sequence this is a high surrogate, which passes the tests below as an
    // ordinary character.
    const uint32_t first = one.empty() ? 0xFFFD : one[0];
    const size_t length = (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    // U+FFFD is what a bad sequence decodes to, but it is also a character.
    const bool bad = first == 0xFFFD && text.compare(i, 3, "\xEF\xBF\xBD") != 0;
    if (bad || length == 1 || i + length > text.size()) {
      hex(b);
      ++i;
    } else if (first >= 0x80 && first < 0xA0) {
      hex(first);  // C1 control characters
      i += length;
    } else {
      out.append(text, i, length);
      i += length;
    }
  }
  return out;
}
