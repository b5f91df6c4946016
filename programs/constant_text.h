// A =const step's text is kept in one stored form, "." the point and "," the
// grouping, whatever the user's separators are, so a program reads the same
// on a calculator set to other separators. Everything that shows the text
// (the listing, the editor's field, a program text) or takes it from the user
// converts with these two, with the calculator's separators of the moment.
#pragma once

#include <string>

// The stored text as the user reads it: "." becomes the decimal separator and
// "," the thousands separator.
std::u16string ConstantShownText(const std::u16string& stored);

// The text as typed, in stored form: the decimal separator becomes "." and the
// thousands separator ",".
std::u16string ConstantStoredText(const std::u16string& shown);

// While one lives, the calculator's separators are the stored ones ("." and
// ","), as program texts write constants; the user's come back after it.
class StoredSeparators {
 public:
  StoredSeparators();
  ~StoredSeparators();
  StoredSeparators(const StoredSeparators&) = delete;
  StoredSeparators& operator=(const StoredSeparators&) = delete;

 private:
  char16_t decimal_, thousands_;
};
