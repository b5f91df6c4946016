// Whole-file replacement that never leaves a torn file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace host {

// Every replacement below writes the file a path names, not the name itself:
//
// - A symbolic link is followed to the end of its chain (a relative link is
//   read from the folder of the link that holds it); the final file is
//   replaced, with the temporary file in that file's own folder, and the
//   links stay links.
// - A dangling link (the chain ends at a name that does not exist) is refused
//   with ENOENT rather than followed to create its target: it usually means a
//   file moved away or a volume that is not mounted, and creating the target
//   would put the data where neither the user nor the link's next reader
//   looks (in folders made for it, under an empty mount point).
// - A file with other hard links is refused with EMLINK: a rename would give
//   this name a new file and leave the other names on the old one, and an
//   in-place rewrite could be torn by a crash in every name at once.
// - More than 40 links in a chain, or a loop: ELOOP. A folder: EISDIR.
// - Anything else that is not a regular file (a device, a FIFO, a socket) is
//   refused with ENOTSUP: renaming over it would put a file in the place of a
//   system device, or of a pipe another program reads from. A link to the null
//   device, the usual way to keep a program from saving a file, therefore
//   keeps it from saving: nothing is written.
// - An existing file that may not be replaced (CheckReplaceable) is left
//   alone: a file without any write permission bit, or one this user may not
//   write, even though a rename needs only the folder's permission.
// - No folder is made: a missing folder is ENOENT. Callers that keep files in
//   folders of their own make them first (MakeFolders).
//
// CheckReplaceable for a path whose last component is known to be no link
// (it was opened with O_NOFOLLOW), given its file's status from fstat: the
// same answer without looking the path up again.
int CheckReplaceableFile(const std::string& path, const struct stat& status);

// ReplacementTarget gives the file that will be replaced: path itself when it
// is not a link (also when nothing exists there yet). On failure errno is set
// as above; for a dangling link *target receives the missing name, and for
// ENOTSUP the device, FIFO or socket the links lead to.
bool ReplacementTarget(const std::string& path, std::string* target);

// 0 when the existing file at path may be replaced by this user, else why not
// as an errno value: the refusals above, the target's or its folder's access
// check, and EACCES for a target without any write permission bit (the
// superuser passes access checks, but such a file is meant to be left alone).
int CheckReplaceable(const std::string& path);

// The path of a companion file beside path: path's name followed by suffix
// ("s.state" and ".lock" give "s.state.lock"). Where that name would be longer
// than the folder allows, path's name is cut (never inside a UTF-8 sequence)
// and "~" and a checksum of the whole name go before the suffix, so that every
// name that can be saved has room for its temporary file and its lock, and
// every process finds the same companion for the same name.
std::string SiblingPath(const std::string& path, const std::string& suffix);

// Writes bytes to a temporary file beside the target (SiblingPath with
// ".tmp." and the process id), flushes it to disk and renames it over the
// target. On any failure the temporary file is removed,
// the target keeps its previous content and false is returned with errno set.
bool AtomicWriteFile(const std::string& path, const void* data, size_t size);

// The streaming form of AtomicWriteFile, for images written piece by piece.
// Begin creates the temporary file beside the target (mode: permission bits
// for a new file, before the umask; an existing file's own bits are kept). The
// caller writes through fd with WriteThroughHook, then either commits (flush,
// rename over the target) or aborts (the temporary file is removed). Commit
// also removes it on failure; either way fd is closed afterwards. False with
// errno set on failure. path is the target the replacement writes.
struct AtomicReplacement {
  int fd = -1;
  std::string path;
  std::string temp;
};
bool AtomicReplaceBegin(const std::string& path, unsigned mode, AtomicReplacement* out);
bool AtomicReplaceCommit(AtomicReplacement* replacement);
void AtomicReplaceAbort(AtomicReplacement* replacement);

// write(2), or the test hook below when one is set. Every writer of files goes
// through it so that one hook can fail any of them.
ssize_t WriteThroughHook(int fd, const void* data, size_t size);

// Reads a whole file of at most maxSize bytes. False with errno set when it
// cannot be opened or read, and with EFBIG (out empty) when it holds more than
// maxSize bytes: a regular file is judged by its size before anything is read;
// anything else (a pipe, a device such as /dev/zero) is read no further than
// one byte past the limit.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, size_t maxSize);

// ReadWholeFile for settings and configuration, which live in regular files
// only: anything else (a FIFO, whose open would wait for a writer, a device)
// is refused with ENOTSUP without being read, and a folder with EISDIR.
bool ReadRegularFile(const std::string& path, std::vector<uint8_t>* out, size_t maxSize);

// Flushes the folder that holds path to disk, so that a rename into it
// lasts through a crash.
void SyncFolderOf(const std::string& path);

// Creates a folder and its parents (mode 0700 for new ones). True when the
// folder exists afterwards.
bool MakeFolders(const std::string& path);

// Test hook: replaces the write(2) call used by AtomicWriteFile and by
// WriteThroughHook, so a test can simulate a full disk or a crash part-way
// through a write. Null restores it.
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
void AtomicFileSetWriteHook(WriteFunction hook);

}  // namespace host
