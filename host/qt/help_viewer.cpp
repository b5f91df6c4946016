// The help viewer: the page named by the command line, found in the help
// folder, handed to the desktop as a file URL with the anchor as fragment.
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "host/help_viewer.h"
#include "host/qt/host_internal.h"

namespace {

std::string g_folder;  // empty: "help" beside the executable
HostHelpLauncher g_launcher = nullptr;

QString HelpFolder() {
  if (!g_folder.empty()) return QString::fromStdString(g_folder);
  return QString::fromStdString(HostHelpFolderBeside(QCoreApplication::applicationDirPath().toStdString()));
}

// A page name that can only mean a file directly inside the help folder.
bool IsPageName(const QString& page) {
  if (page.isEmpty() || page.startsWith(u'.')) return false;
  for (QChar c : page)
    if (c == u'/' || c == u'\\' || c.unicode() < 0x20) return false;
  return page.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive) ||
         page.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive);
}

enum class Page { kRefused, kMissing, kFound };

// The page's file and its URL, anchor included.
Page Locate(const char16_t* commandLine, QString* path, QUrl* url) {
  const QString line = commandLine ? QString::fromUtf16(commandLine) : QString();
  const QString scheme = QStringLiteral("file:");
  if (!line.startsWith(scheme)) return Page::kRefused;
  const qsizetype hash = line.indexOf(u'#');
  const QString page = line.mid(scheme.size(), hash < 0 ? -1 : hash - scheme.size());
  if (!IsPageName(page)) return Page::kRefused;
  const QFileInfo file(QDir(HelpFolder()).filePath(page));
  *path = QDir::toNativeSeparators(file.absoluteFilePath());
  if (!file.isFile()) return Page::kMissing;
  *url = QUrl::fromLocalFile(file.absoluteFilePath());
  if (hash >= 0 && hash + 1 < line.size()) url->setFragment(line.mid(hash + 1));
  return Page::kFound;
}

bool Open(const QUrl& url) {
  if (g_launcher) return g_launcher(url.toEncoded().toStdString());
  return QDesktopServices::openUrl(url);
}

// The box belongs to the active desktop window unless that is a host window
// itself: the input filter would queue the box's own keys and clicks for it.
QWidget* BoxOwner() {
  QWidget* active = QApplication::activeWindow();
  return active && !hostqt::FindByWidget(active) ? active : nullptr;
}

void Explain(const QString& what, const QString& path) {
  QWidget* owner = BoxOwner();
  QMessageBox box(QMessageBox::Warning, owner ? owner->windowTitle() : QString(), what, QMessageBox::NoButton, owner);
  box.setInformativeText(path);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  QPushButton* copy = box.addButton(QStringLiteral("Copy Path"), QMessageBox::ActionRole);
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  box.setDefaultButton(ok);
  // With two buttons and neither a rejecting one the box would refuse Escape
  // and every close, the close a termination signal asks for included.
  box.setEscapeButton(ok);
  box.exec();
  if (box.clickedButton() == copy) QGuiApplication::clipboard()->setText(path);
}

}  // namespace

std::string HostHelpFolderBeside(const std::string& executableFolder) {
  const QDir beside(QString::fromStdString(executableFolder));
  const QString build = beside.filePath(QStringLiteral("help"));
  if (QFileInfo(build).isDir()) return build.toStdString();
  return QDir::cleanPath(beside.filePath(QStringLiteral("../share/doc/numbrel-pro"))).toStdString();
}

bool HostStartHelp(const char16_t* commandLine) {
  HostStart();
  QString path;
  QUrl url;
  return Locate(commandLine, &path, &url) == Page::kFound && Open(url);
}

bool HostShowHelp(const char16_t* commandLine) {
  HostStart();
  QString path;
  QUrl url;
  switch (Locate(commandLine, &path, &url)) {
    case Page::kRefused:
      return false;
    case Page::kMissing:
      Explain(QStringLiteral("The user guide is missing. It should be this file:"), path);
      return false;
    case Page::kFound:
      if (Open(url)) return true;
      Explain(QStringLiteral("No web browser could be started to show the user guide. Open this file in a browser:"),
              path);
      return false;
  }
  return false;
}

void HostHelpSetFolderForTesting(const std::string& folder) { g_folder = folder; }

void HostHelpSetLauncherForTesting(HostHelpLauncher launcher) { g_launcher = launcher; }
