// The words of `numbrel-cli keys`: operation keywords, the key-only names,
// "#N" for a raw code, and numbers keyed character by character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The longest number token: far more than an entry holds, short enough that
// no reading of it can be slow or deep.
constexpr size_t kNumberTokenMax = 64;

struct KeyToken {
  std::vector<uint8_t> keys;
  bool number = false;  // keyed digit by digit, so its digits must suit the base
};

// Reads a token. False with a message (quoting at most an excerpt of the
// token) when it is none of the accepted forms, a number too long, or a word
// that only means something as a program step.
bool ReadKeyToken(const std::string& token, KeyToken* out, std::string* error);

// Presses the token's keys. A number whose digits the current base refuses
// ("1E5" in decimal, "9" in octal) presses nothing and gives a message.
bool PressKeyToken(const std::string& token, const KeyToken& keys, std::string* error);

// Both: reads and presses.
bool PressToken(const std::string& token, std::string* error);
