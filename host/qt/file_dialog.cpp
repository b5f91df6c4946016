// File dialogs over QFileDialog.
#include <QDir>
#include <QFileDialog>
#include <QString>

#include "host/file_dialog.h"
#include "host/qt/host_internal.h"

namespace {

// Both choosers give a UTF-8 path and true, or false with *path untouched when the user cancels;
// while g_answer is set, it replaces the dialog and its result is returned as is.
HostFileDialogAnswer g_answer = nullptr;

QWidget* OwnerWidget(HostWindow owner) {
  hostqt::WindowRecord* r = hostqt::Find(owner);
  // For a window with a command bar this is the frame around it; an unknown owner leaves the
  // dialog without a parent.
  return r ? hostqt::OuterWidget(r) : nullptr;
}

QString Q(const char16_t* text) { return text ? QString::fromUtf16(text) : QString(); }

}  // namespace

bool HostChooseFileToOpen(HostWindow owner, const char16_t* title, const char16_t* filter, std::string* path) {
  if (g_answer) return g_answer(false, {}, path);
  const QString chosen = QFileDialog::getOpenFileName(OwnerWidget(owner), Q(title), QDir::homePath(), Q(filter));
  if (chosen.isEmpty()) return false;
  *path = chosen.toStdString();
  return true;
}

bool HostChooseFileToSave(HostWindow owner, const char16_t* title, const char16_t* filter,
                          const std::string& suggested, std::string* path) {
  if (g_answer) return g_answer(true, suggested, path);
  // A bare name is offered in the home folder, not wherever the program
  // happened to start.
  const QString offered = QDir::home().filePath(QString::fromStdString(suggested));
  // QDir::filePath returns an absolute suggestion unchanged, so only relative ones land under
  // home.
  const QString chosen = QFileDialog::getSaveFileName(OwnerWidget(owner), Q(title), offered, Q(filter));
  if (chosen.isEmpty()) return false;
  *path = chosen.toStdString();
  return true;
}

// The answer stays in force for both choosers until replaced; null brings the real dialogs back.
void HostFileDialogSetAnswerForTesting(HostFileDialogAnswer answer) { g_answer = answer; }
