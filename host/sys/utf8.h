// Conversions between the UTF-16 text the calculator keeps and the UTF-8 of
// terminals and files.
#pragma once

#include <string>

std::string Utf16ToUtf8(const std::u16string& text);
// Malformed sequences become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
