// The desktop clipboard's plain text. The text travels as UTF-16 units; the
// clipboard keeps its own copy.
#pragma once

#include <cstddef>
#include <string>

// Replaces the clipboard's content with the text (count units). Returns
// whether the clipboard took it.
bool HostClipboardSetText(const char16_t* text, size_t count);
// The clipboard's text; false when it holds none (an empty text is none).
bool HostClipboardText(std::u16string* text);
// Empties the clipboard (tests).
void HostClipboardClear();
