// The help viewer: the page named by the command line, found in the help
// folder, handed to the desktop as a file URL with the anchor as fragment.
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "host/help_viewer.h"
#include "host/qt/host_internal.h"

namespace {

std::string g_folder;  // empty: "help" beside the executable
HostHelpLauncher g_launcher = nullptr;

QString HelpFolder() {
  if (!g_folder.empty()) return QString::fromStdString(g_folder);
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help"));
}

// A page name that can only mean a file directly inside the help folder.
bool IsPageName(const QString& page) {
  if (page.isEmpty() || page.startsWith(u'.')) return false;
  for (QChar c : page)
    if (c == u'/' || c == u'\\' || c.unicode() < 0x20) return false;
  return page.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive) ||
         page.endsWith(QStringLiteral(".html"), Qt::CaseInsensitive);
}

}  // namespace

bool HostStartHelp(const char16_t* commandLine) {
  HostStart();
  const QString line = commandLine ? QString::fromUtf16(commandLine) : QString();
  const QString scheme = QStringLiteral("file:");
  if (!line.startsWith(scheme)) return false;
  const qsizetype hash = line.indexOf(u'#');
  const QString page = line.mid(scheme.size(), hash < 0 ? -1 : hash - scheme.size());
  if (!IsPageName(page)) return false;
  const QFileInfo file(QDir(HelpFolder()).filePath(page));
  if (!file.isFile()) return false;
  QUrl url = QUrl::fromLocalFile(file.absoluteFilePath());
  if (hash >= 0 && hash + 1 < line.size()) url.setFragment(line.mid(hash + 1));
  if (g_launcher) return g_launcher(url.toEncoded().toStdString());
  return QDesktopServices::openUrl(url);
}

void HostHelpSetFolderForTesting(const std::string& folder) { g_folder = folder; }

void HostHelpSetLauncherForTesting(HostHelpLauncher launcher) { g_launcher = launcher; }
