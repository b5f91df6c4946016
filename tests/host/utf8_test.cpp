#include "host/sys/utf8.h"

#include <gtest/gtest.h>

namespace {

// What a message or a terminal gets of outside text: controls and bytes that
// are not UTF-8 escaped, characters kept, the length cut where asked.
TEST(TextExcerptTest, EscapesControlsAndBadBytesAndKeepsCharacters) {
  struct Case {
    std::string text;
    size_t max;
    std::string shown;
  };
  const Case cases[] = {
      {"plain", 60, "plain"},
      {"\x1B[2J\x07\x7F\n\t\r", 60, "\\x1B[2J\\x07\\x7F\\n\\t\\r"},
      {"\xC2\x9B" "31m", 60, "\\x9B31m"},  // CSI as a C1 character
      {"\x9B" "31m", 60, "\\x9B31m"},      // and as a lone byte
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", 60, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"\xEF\xBF\xBD", 60, "\xEF\xBF\xBD"},          // the replacement character is a character
      {"\xFF\xC3", 60, "\\xFF\\xC3"},                 // a bad byte, a sequence cut short
      {"\xE0\x80\x80", 60, "\\xE0\\x80\\x80"},        // an overlong form
      {std::string(70, 'x'), 60, std::string(60, 'x') + "..."},
      {std::string(70, 'x'), std::string::npos, std::string(70, 'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(TextExcerpt(c.text, c.max), c.shown) << c.shown;
}

}  // namespace
