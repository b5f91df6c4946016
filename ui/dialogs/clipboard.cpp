#include "ui/dialogs/clipboard.h"

#include <cstring>
#include <string>

#include "host/clipboard.h"

namespace {

Handle g_pasteBuffer = nullptr;

}  // namespace

void ClipboardCopyText(const char16_t* text, uint32_t lengthBytes) {
  if (!text && lengthBytes) return;
  // The block is zero-filled, so the two bytes past the text end it.
  auto* block = static_cast<uint8_t*>(ChunkNew(lengthBytes + 2));
  if (!block) return;
  std::memset(block, 0, lengthBytes + 2);
  if (lengthBytes) std::memcpy(block, text, lengthBytes);
  HostClipboardSetText(reinterpret_cast<const char16_t*>(block), lengthBytes / 2);
  ChunkFree(block);
}

Handle ClipboardPasteText(uint32_t* lengthBytes) {
  ClipboardReleasePasteBuffer();
  if (lengthBytes) *lengthBytes = 0;
  std::u16string text;
  if (!HostClipboardText(&text)) return nullptr;
  // The clipboard's block: the text and its terminator.
  text.push_back(u'\0');
  const uint32_t size = static_cast<uint32_t>(text.size() * 2);
  Handle buffer = HandleNew(size);
  if (!buffer) return nullptr;
  void* data = HandleLock(buffer);
  if (!data) {
    HandleFree(buffer);
    return nullptr;
  }
  std::memcpy(data, text.data(), size);
  HandleUnlock(buffer);
  g_pasteBuffer = buffer;
  if (lengthBytes) *lengthBytes = size - 2;  // the terminator is not counted
  return buffer;
}

Handle ClipboardPasteBuffer() { return g_pasteBuffer; }

void ClipboardReleasePasteBuffer() {
  if (g_pasteBuffer) HandleFree(g_pasteBuffer);
  g_pasteBuffer = nullptr;
}
