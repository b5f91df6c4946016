/*
 * Builds JSON text by appending to one string, with two flags deciding where commas go. Values,
 * keys and opening brackets first pass through Separate; a key then holds back the comma for the
 * value after it, and a closing bracket leaves one due for the next sibling. Nesting is not
 * tracked, so the caller pairs begins with ends and puts a key before each object member.
 */
#include "cli/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

void JsonWriter::Separate() {
  // Key("a"), Integer(1), Key("b") gives "a":1,"b": since the value spends afterKey_ and the
  // second key finds needComma_ set.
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
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    // DEL and the C1 controls (U+0080 to U+009F, C2 80 to C2 9F in UTF-8) are
    // valid in JSON as they are, but a terminal showing the report obeys them.
    if (c == 0x7F || (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                      static_cast<unsigned char>(utf8[i + 1]) <= 0x9F)) {
      const unsigned code = c == 0x7F ? c : static_cast<unsigned char>(utf8[++i]);
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", code);
      out_ += buffer;
      continue;
    }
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
  // String runs Separate itself, so these two returns come before the call below; after it, a
  // second comma would be written.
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
