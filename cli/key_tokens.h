// The words of `numbrel-cli keys`: operation keywords, the key-only names,
// "#N" for a raw code, and numbers keyed character by character.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends the key codes the token stands for. False (and nothing appended)
// when the token is none of the accepted forms.
bool TokenToKeys(const std::string& token, std::vector<uint8_t>* keys);
