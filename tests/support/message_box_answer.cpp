#include "tests/support/message_box_answer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {

std::u16string Text(const QString& s) {
  return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<size_t>(s.size()));
}

}  // namespace

// The box shows inside whatever the test calls, often after the loop has run
// once, so the answerer looks for it on a short timer until it comes.
struct MessageBoxAnswerer::Watch {
  std::u16string button;
  MessageBoxSeen seen;
  QTimer timer;

  void Look() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    timer.stop();
    seen.shown = true;
    seen.text = Text(box->text());
    seen.detail = Text(box->informativeText());
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* b : box->buttons()) {
      seen.buttons.push_back(Text(b->text()));
      if (Text(b->text()) == button) chosen = b;
    }
    if (chosen)
      chosen->click();
    else
      box->reject();
  }
};

MessageBoxAnswerer::MessageBoxAnswerer(std::u16string button) : watch_(std::make_unique<Watch>()) {
  watch_->button = std::move(button);
  Watch* watch = watch_.get();
  QObject::connect(&watch->timer, &QTimer::timeout, [watch] { watch->Look(); });
  watch->timer.start(5);
}

MessageBoxAnswerer::~MessageBoxAnswerer() = default;

const MessageBoxSeen& MessageBoxAnswerer::seen() const { return watch_->seen; }

void ProcessDesktopEvents() { QCoreApplication::processEvents(); }
