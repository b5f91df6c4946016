// File dialogs over QFileDialog.
#include <QFileDialog>
#include <QString>

#include "host/file_dialog.h"
#include "host/qt/host_internal.h"

namespace {

HostFileDialogAnswer g_answer = nullptr;

QWidget* OwnerWidget(HostWindow owner) {
  hostqt::WindowRecord* r = hostqt::Find(owner);
  return r ? hostqt::OuterWidget(r) : nullptr;
}

QString Q(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

}  // namespace

bool HostChooseFileToOpen(HostWindow owner, const char16_t* title, const char16_t* filter, std::string* path) {
  if (g_answer) return g_answer(false, {}, path);
  const QString chosen = QFileDialog::getOpenFileName(OwnerWidget(owner), Q(title), QString(), Q(filter));
  if (chosen.isEmpty()) return false;
  *path = chosen.toStdString();
  return true;
}

bool HostChooseFileToSave(HostWindow owner, const char16_t* title, const char16_t* filter,
                          const std::string& suggested, std::string* path) {
  if (g_answer) return g_answer(true, suggested, path);
  const QString chosen =
      QFileDialog::getSaveFileName(OwnerWidget(owner), Q(title), QString::fromStdString(suggested), Q(filter));
  if (chosen.isEmpty()) return false;
  *path = chosen.toStdString();
  return true;
}

void HostFileDialogSetAnswerForTesting(HostFileDialogAnswer answer) { g_answer = answer; }
