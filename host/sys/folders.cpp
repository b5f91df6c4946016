#include "host/sys/folders.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/sys/atomic_file.h"

namespace host {
namespace {

// Holds a copy of the caller's struct, so that struct need not outlive the call that set it.
std::optional<FoldersForTesting> g_test;

// Bounds on what is read of the two files consulted here, so a file that is
// not what it should be (or a device put in its place) cannot fill memory.
// user-dirs.dirs is a handful of short lines; the mount table has a line of a
// few hundred bytes per mount, and even a busy host has some thousands.
constexpr size_t kUserDirsMaxBytes = 64 * 1024;
constexpr size_t kMountTableMaxBytes = 16 * 1024 * 1024;

std::string Home() {
  if (g_test) return g_test->home;
  const char* home = std::getenv("HOME");
  // An unset, empty or relative HOME is passed over, since the paths built from it would depend on
  // the working directory.
  if (home && home[0] == '/') return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string ConfigFolder() {
  // XDG_CONFIG_HOME is not consulted while test folders are set; otherwise it would lead a test
  // out of its own home.
  if (!g_test) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return xdg;  // a relative value is to be ignored
  }
  return Home() + "/.config";
}

std::string UserName() {
  const char* user = std::getenv("USER");
  // The name becomes one path component in RemovableVolumes, so a value with '/' in it would point
  // at a deeper folder; the password database is asked instead.
  if (user && *user && std::string(user).find('/') == std::string::npos) return user;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
  return "";
}

// user-dirs.dirs is configuration, read only from a regular file (a FIFO in
// its place would hold the caller until something wrote to it); the mount
// table is the kernel's.
std::string ReadText(const std::string& path, size_t maxSize, bool regularOnly) {
  std::vector<uint8_t> bytes;
  if (!(regularOnly ? ReadRegularFile(path, &bytes, maxSize) : ReadWholeFile(path, &bytes, maxSize))) return "";
  return std::string(bytes.begin(), bytes.end());
}

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // A lone "/" is kept, because stripping it would leave an empty path.
  return path;
}

// mountinfo escapes space, tab, newline and backslash as \ooo.
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // The first digit stops at 3 so that the value fits in a byte: \377 is 255. \040 gives 0 * 64
    // + 4 * 8 + 0 = 32, a space. A backslash without three such digits after it is copied as it
    // stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      out.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0')));
      // The loop's own increment steps past the backslash; this steps past the digits.
      i += 3;
    } else {
      out.push_back(field[i]);
    }
  }
  return out;
}

}  // namespace

void FoldersSetForTesting(const FoldersForTesting* folders) {
  if (folders) g_test = *folders;
  else g_test.reset();
}

// stat follows symbolic links, so a link to a folder counts as one; a missing path gives false.
bool IsFolder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ParseDocumentsSetting(const std::string& text, const std::string& home) {
  static const std::string kKey = "XDG_DOCUMENTS_DIR=";
  std::string result;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) continue;
    std::string value = line.substr(start + kKey.size());
    // The value is a double-quoted shell word; backslash escapes the next character.
    if (value.empty() || value[0] != '"') continue;
    std::string word;
    bool closed = false;
    for (size_t i = 1; i < value.size(); ++i) {
      if (value[i] == '\\' && i + 1 < value.size()) {
        word.push_back(value[++i]);
      } else if (value[i] == '"') {
        closed = true;
        break;
      } else {
        word.push_back(value[i]);
      }
    }
    // A line without its closing quote is skipped and leaves the result of an earlier line in
    // force.
    if (!closed) continue;
    if (word == "$HOME" || word.starts_with("$HOME/")) {
      // Drops the five characters of "$HOME" and keeps the slash: with home "/home/u",
      // "$HOME/Docs/" becomes "/home/u/Docs". "$HOMEX" does not get here.
      result = StripTrailingSlashes(home + word.substr(5));
    } else if (word.starts_with("/")) {
      result = StripTrailingSlashes(word);
    }
  }
  return result;
}

std::vector<std::string> ParseVolumeMounts(const std::string& mountInfo,
                                           const std::vector<std::string>& parents) {
  std::vector<std::string> volumes;
  std::istringstream lines(mountInfo);
  std::string line;
  while (std::getline(lines, line)) {
    // Fields: id, parent id, major:minor, root, mount point, ...
    std::istringstream fields(line);
    std::string id, parentId, device, root, mountPoint;
    if (!(fields >> id >> parentId >> device >> root >> mountPoint)) continue;
    std::string path = UnescapeMountField(mountPoint);
    size_t slash = path.find_last_of('/');
    // Skips paths without a named parent folder: "/" itself and mounts directly under it such as
    // "/data".
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size()) continue;
    std::string parent = path.substr(0, slash);
    for (const std::string& p : parents) {
      if (StripTrailingSlashes(p) == parent) {
        // The same mount point can appear on several lines when mounts are stacked on it; it is
        // listed once.
        if (std::find(volumes.begin(), volumes.end(), path) == volumes.end()) volumes.push_back(path);
        break;
      }
    }
  }
  std::sort(volumes.begin(), volumes.end());
  return volumes;
}

std::string DocumentsFolder() {
  std::string home = Home();
  std::string documents =
      ParseDocumentsSetting(ReadText(ConfigFolder() + "/user-dirs.dirs", kUserDirsMaxBytes, true), home);
  return documents.empty() ? StripTrailingSlashes(home) + "/Documents" : documents;
}

std::vector<std::string> RemovableVolumes() {
  std::vector<std::string> parents;
  std::string mountTable = "/proc/self/mountinfo";
  if (g_test) {
    parents = g_test->volumeParents;
    mountTable = g_test->mountTable;
  } else if (std::string user = UserName(); !user.empty()) {
    parents = {"/media/" + user, "/run/media/" + user};
  }
  std::vector<std::string> volumes;
  for (const std::string& v : ParseVolumeMounts(ReadText(mountTable, kMountTableMaxBytes, false), parents))
    if (IsFolder(v)) volumes.push_back(v);
  return volumes;
}

}  // namespace host
