#include "cli/key_tokens.h"

#include <cstring>
#include <regex>

#include "engine/operations.h"

namespace {

constexpr uint8_t kChs = 19, kEex = 18, kPoint = 17;

int KeywordCode(const std::string& token) {
  for (int code = 0; code < kOperationCount; ++code) {
    const char* keyword = OperationNameOf(code).keyword;
    if (*keyword && token == keyword) return code;
  }
  if (token == "STO") return op::kStoKey;
  if (token == "RCL") return op::kRclKey;
  if (token == "B/E") return 145;
  return -1;
}

// A number keyed as a user would: the mantissa, CHS for a leading minus,
// then EEX, the exponent digits and CHS for a negative exponent.
bool NumberKeys(const std::string& token, std::vector<uint8_t>* keys) {
  static const std::regex kNumber("(-?)([0-9A-F.]+)(?:e([-+]?)([0-9]+))?");
  std::smatch m;
  if (!std::regex_match(token, m, kNumber)) return false;
  for (char c : m[2].str()) {
    if (c == '.')
      keys->push_back(kPoint);
    else if (c >= '0' && c <= '9')
      keys->push_back(static_cast<uint8_t>(c - '0'));
    else
      keys->push_back(static_cast<uint8_t>(c - 'A' + 10));
  }
  if (m[1].length()) keys->push_back(kChs);
  if (m[4].matched) {
    keys->push_back(kEex);
    for (char c : m[4].str()) keys->push_back(static_cast<uint8_t>(c - '0'));
    if (m[3].str() == "-") keys->push_back(kChs);
  }
  return true;
}

}  // namespace

bool TokenToKeys(const std::string& token, std::vector<uint8_t>* keys) {
  if (int code = KeywordCode(token); code >= 0) {
    keys->push_back(static_cast<uint8_t>(code));
    return true;
  }
  if (token.size() >= 2 && token[0] == '#') {
    std::string digits = token.substr(1);
    if (digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    int code = std::stoi(digits);
    if (code > 255) return false;
    keys->push_back(static_cast<uint8_t>(code));
    return true;
  }
  return NumberKeys(token, keys);
}
