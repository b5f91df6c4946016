// Conversions between the UTF-16 text the calculator keeps and the UTF-8 of
// terminals and files.
#pragma once

#include <string>

std::string Utf16ToUtf8(const std::u16string& text);
// Malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);

// A piece of outside text fit to quote in a message: at most max characters
// (then "..."), control characters and bytes that are not UTF-8 written as
// \n, \t, \r or \xHH, so a message never carries raw control codes or a
// whole file's line.
std::string TextExcerpt(const std::string& utf8, size_t max = 60);
