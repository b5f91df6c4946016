// A small JSON writer for the tool's machine-readable output.
#pragma once

#include <string>

class JsonWriter {
 public:
  void BeginObject();
  void EndObject();
  void BeginArray(const char* key = nullptr);
  void EndArray();
  void Key(const char* key);
  void String(const std::string& utf8);
  // Shortest text that reads back as the same double; "inf", "-inf" and
  // "nan" as strings, which JSON has no numbers for.
  void Number(double value);
  void Integer(long long value);
  void Bool(bool value);

  const std::string& Text() const { return out_; }

 private:
  void Separate();
  void Quote(const std::string& utf8);
  std::string out_;
  bool needComma_ = false;
  bool afterKey_ = false;
};
