/*
 * Builds JSON by appending to one string, with two flags deciding where commas go. Keys and values
 * pass through Separate first; the closing calls just set the comma flag for whatever follows. The
 * caller must pair each Begin with its End and follow each Key with a value.
 */
#include "cli/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

void JsonWriter::Separate() {
  // The value after a key takes no comma, and needComma_ stays true from the key, so the next
  // member gets one: {"a":1,"b":2}.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (needComma_) out_ += ',';
  needComma_ = true;
}

void JsonWriter::BeginObject() {
  Separate();
  out_ += '{';
  needComma_ = false;
}

void JsonWriter::EndObject() {
  out_ += '}';
  needComma_ = true;
}

void JsonWriter::BeginArray(const char* key) {
  if (key) Key(key);
  Separate();
  out_ += '[';
  needComma_ = false;
}

void JsonWriter::EndArray() {
  out_ += ']';
  needComma_ = true;
}

void JsonWriter::Key(const char* key) {
  Separate();
  Quote(key);
  out_ += ':';
  afterKey_ = true;
}

void JsonWriter::String(const std::string& utf8) {
  Separate();
  Quote(utf8);
}

void JsonWriter::Quote(const std::string& utf8) {
  out_ += '"';
  // Unsigned, so bytes of multi-byte UTF-8 characters are not negative and don't fall under the
  // 0x20 test.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out_ += buffer;
        } else {
          out_ += static_cast<char>(c);
        }
    }
  }
  out_ += '"';
}

void JsonWriter::Number(double value) {
  if (std::isnan(value)) return String("nan");
  if (std::isinf(value)) return String(value < 0 ? "-inf" : "inf");
  Separate();
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
}

void JsonWriter::Integer(long long value) {
  Separate();
  out_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
}
