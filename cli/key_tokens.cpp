/*
 * Turns words into key codes and presses them on the engine, in two stages. ReadKeyToken looks at
 * the text alone and leaves the calculator as it is, so a caller can check a whole list of words
 * before pressing the first. PressKeyToken then compares a number's digits with the base in force
 * at that moment, which an earlier word may have changed, and sends the keys one by one.
 * PressToken does both for a single word.
 */
#include "cli/key_tokens.h"

#include "engine/calc_state.h"
#include "engine/history.h"
#include "engine/key_press.h"
#include "engine/operations.h"
#include "host/sys/utf8.h"

namespace {

// Codes 0 to 15 are the digits 0 to F, so these three, all above 15, fall outside the digit check
// in PressKeyToken.
constexpr uint8_t kChs = 19, kEex = 18, kPoint = 17;

std::string Quote(const std::string& token) { return "'" + TextExcerpt(token) + "'"; }

// Keywords of steps that take operands from the program or steer it: pressed
// as keys they would do nothing or something unrelated, so they are refused.
bool ProgramOnly(int code) {
  switch (code) {
    case 16: case 31: case 32: case 35: case 38: case 39: case 40: case 41: case 42: case 44: case 45: case 46:
    case 47: case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 57: case 58: case 59: case 60:
    case 71: case 72: case 74: case 150:
      return true;
    default: return false;
  }
}

// Searches the operation table first and the three extra names after it; the lowest code wins if a
// keyword occurs twice. Entries with an empty keyword are skipped, so an empty token gives -1.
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number keyed as a user would: the mantissa, CHS for a leading minus,
// then EEX, the exponent digits and CHS for a negative exponent. Grammar:
// -? [0-9A-F.]+ (e [-+]? [0-9]+)?, read in one pass.
bool NumberKeys(const std::string& token, std::vector<uint8_t>* keys) {
  size_t i = 0;
  const bool negative = i < token.size() && token[i] == '-';
  if (negative) ++i;
  const size_t mantissa = i;
  // Collected apart from *keys, so a token refused halfway adds nothing to the caller's list.
  std::vector<uint8_t> out;
  for (; i < token.size(); ++i) {
    const char c = token[i];
    if (c == '.') out.push_back(kPoint);
    else if (IsDigit(c)) out.push_back(static_cast<uint8_t>(c - '0'));
    else if (c >= 'A' && c <= 'F') out.push_back(static_cast<uint8_t>(c - 'A' + 10));
    else break;
  }
  if (i == mantissa) return false;
  // The sign follows the digits because CHS changes a number already being keyed: -1.5e-3 becomes
  // 1, 17, 5, 19, 18, 3, 19.
  if (negative) out.push_back(kChs);
  if (i < token.size()) {
    // Capital E was taken above as the digit 14, so 1E5 is three digits, and only a small e starts
    // an exponent.
    if (token[i++] != 'e') return false;
    const bool negativeExponent = i < token.size() && token[i] == '-';
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) ++i;
    const size_t digits = i;
    out.push_back(kEex);
    for (; i < token.size() && IsDigit(token[i]); ++i) out.push_back(static_cast<uint8_t>(token[i] - '0'));
    // Refuses an exponent without digits (1e, 1e-) and anything left after them (1e5x).
    if (i == digits || i != token.size()) return false;
    if (negativeExponent) out.push_back(kChs);
  }
  keys->insert(keys->end(), out.begin(), out.end());
  return true;
}

int Radix(uint32_t base) {
  switch (base) {
    case kBaseHex: return 16;
    case kBaseOctal: return 8;
    case kBaseBinary: return 2;
    default: return 10;
  }
}

const char* BaseName(uint32_t base) {
  switch (base) {
    case kBaseHex: return "hexadecimal";
    case kBaseOctal: return "octal";
    case kBaseBinary: return "binary";
    default: return "decimal";
  }
}

}  // namespace

bool ReadKeyToken(const std::string& token, KeyToken* out, std::string* error) {
  *out = KeyToken{};
  // Keywords are tried before numbers. A word found here leaves number false, so PressKeyToken
  // does not compare it with the base.
  if (const int code = KeywordCode(token); code >= 0) {
    if (ProgramOnly(code)) {
      *error = Quote(token) + " is a program step, not a key" +
               (code == op::kStoStep || code == op::kRclStep
                    ? std::string("; press ") + (code == op::kStoStep ? "STO" : "RCL") + " and the register's keys"
                    : std::string());
      return false;
    }
    out->keys.push_back(static_cast<uint8_t>(code));
    return true;
  }
  if (token.size() >= 2 && token[0] == '#') {
    const std::string digits = token.substr(1);
    // The length and digit tests come first so that stoi sees one to three digits and cannot
    // throw: #007 is key 7, while #256 and #1x get the message below.
    if (digits.size() <= 3 && digits.find_first_not_of("0123456789") == std::string::npos && std::stoi(digits) <= 255) {
      out->keys.push_back(static_cast<uint8_t>(std::stoi(digits)));
      return true;
    }
    *error = "unknown key token: " + Quote(token) + "; '#N' takes a key code from 0 to 255";
    return false;
  }
  const bool numeric = !token.empty() && (IsDigit(token[0]) || token[0] == '.' || token[0] == '-');
  if (numeric && token.size() > kNumberTokenMax) {
    *error = "the number " + Quote(token) + " is too long: a number has at most " + std::to_string(kNumberTokenMax) +
             " characters";
    return false;
  }
  // The length is tested again because a long run of letters A to F does not count as numeric
  // above; it ends as an unknown token.
  if (token.size() <= kNumberTokenMax && NumberKeys(token, &out->keys)) {
    out->number = true;
    return true;
  }
  *error = "unknown key token: " + Quote(token);
  return false;
}

bool PressKeyToken(const std::string& token, const KeyToken& keys, std::string* error) {
  if (keys.number) {
    const uint32_t base = CalcGetState().base;
    const int radix = Radix(base);
    bool exponent = false;
    // The whole token is checked before the first key is pressed, so a refusal leaves no
    // half-keyed number. In octal, 19 fails on its second digit, as 9 is not below 8.
    for (uint8_t k : keys.keys) {
      if (k == kEex && base != kBaseDecimal) {
        // EEX does nothing in these bases: the exponent's digits would be
        // keyed onto the number (1e5 would become hexadecimal 15).
        *error = Quote(token) + " is not a number in " + BaseName(base) + ": it has no exponent" +
                 (base == kBaseHex ? " (the digit E is written in capitals: 1E5)" : "");
        return false;
      }
      if (k == kEex) exponent = true;
      if (k < 16 && !exponent && k >= radix) {
        *error = Quote(token) + " is not a number in " + BaseName(base) + ": " +
                 std::string(1, "0123456789ABCDEF"[k]) + " is not one of its digits" +
                 (base == kBaseDecimal && k == 14 ? " (write 'e' for an exponent: 1e5)" : "");
        return false;
      }
    }
  }
  // Each key is a user's: the tape and undo levels count them as the
  // calculator does.
  for (uint8_t k : keys.keys) {
    HistoryBegin();
    CalcPressKey(k);
    HistoryEnd(k);
  }
  return true;
}

bool PressToken(const std::string& token, std::string* error) {
  KeyToken keys;
  return ReadKeyToken(token, &keys, error) && PressKeyToken(token, keys, error);
}
