// Clipboard text over QClipboard. The offscreen platform keeps a clipboard of
// its own inside the process, so tests see what they copy.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "host/clipboard.h"
#include "host/qt/host_internal.h"

namespace {

QClipboard* Board() {
  HostStart();
  return QGuiApplication::clipboard();
}

}  // namespace

bool HostClipboardSetText(const char16_t* text, size_t count) {
  QClipboard* board = Board();
  if (!board || (!text && count)) return false;
  board->setText(QString::fromUtf16(text, static_cast<qsizetype>(count)));
  return true;
}

bool HostClipboardText(std::u16string* text) {
  QClipboard* board = Board();
  if (!board || !text) return false;
  const QMimeData* data = board->mimeData();
  if (!data || !data->hasText()) return false;
  const QString s = data->text();
  if (s.isEmpty()) return false;
  text->assign(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
  return true;
}

void HostClipboardClear() {
  if (QClipboard* board = Board()) board->clear();
}
