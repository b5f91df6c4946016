// Plain-text copy and paste through the desktop clipboard. Pasted text lands
// in one process-wide paste buffer (a handle), replaced at the next paste and
// released at shutdown.
#pragma once

#include <cstdint>

#include "platform/memory.h"

// Puts the text (lengthBytes bytes of UTF-16, without terminator) on the
// clipboard as a block of lengthBytes + 2 bytes ending in a zero unit.
// Nothing happens when the block cannot be made.
void ClipboardCopyText(const char16_t* text, uint32_t lengthBytes);
// Frees the previous paste buffer and fills a new one with the clipboard's
// text block (terminator included); *lengthBytes is the block's size less the
// terminator. Null, with no buffer left, when the clipboard holds no text.
Handle ClipboardPasteText(uint32_t* lengthBytes);
// The paste buffer, or null.
Handle ClipboardPasteBuffer();
// Releases the paste buffer (shutdown).
void ClipboardReleasePasteBuffer();
