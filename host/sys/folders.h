// Where the user's files live: the personal documents folder and the
// removable volumes that are mounted.
#pragma once

#include <string>
#include <vector>

namespace host {

// XDG_DOCUMENTS_DIR as set in user-dirs.dirs under the configuration folder
// ($XDG_CONFIG_HOME, default ~/.config), else ~/Documents. A user-dirs.dirs
// that is no regular file (a FIFO, a device) counts as absent.
std::string DocumentsFolder();

// Mount points directly under /media/$USER and /run/media/$USER (where the
// desktop mounts removable volumes), sorted by path.
std::vector<std::string> RemovableVolumes();

// The documents folder set by the text of a user-dirs.dirs file: the last
// XDG_DOCUMENTS_DIR line whose value is "$HOME/..." or an absolute path. Empty
// when there is none.
std::string ParseDocumentsSetting(const std::string& text, const std::string& home);

// The mount points in the text of /proc/self/mountinfo whose parent folder is
// one of parents, sorted by path.
std::vector<std::string> ParseVolumeMounts(const std::string& mountInfo,
                                           const std::vector<std::string>& parents);

// Tests replace the user's home folder (and with it the configuration folder,
// home/.config), the mount table file and the folders volumes are mounted in,
// so they never look at the real user's folders. Null restores the real ones.
struct FoldersForTesting {
  std::string home;
  std::string mountTable;
  std::vector<std::string> volumeParents;
};
void FoldersSetForTesting(const FoldersForTesting* folders);

bool IsFolder(const std::string& path);
bool IsRegularFile(const std::string& path);

}  // namespace host
