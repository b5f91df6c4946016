// Whole-file replacement that never leaves a torn file behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace host {

// Writes bytes to a temporary file beside path, flushes it to disk and renames
// it over path. On any failure the temporary file is removed, path keeps its
// previous content and false is returned.
bool AtomicWriteFile(const std::string& path, const void* data, size_t size);

// The streaming form of AtomicWriteFile, for images written piece by piece.
// Begin creates the temporary file beside path (mode: permission bits for a
// new file, before the umask; an existing file's own bits are kept). The
// caller writes through fd with WriteThroughHook, then either commits (flush,
// rename over path) or aborts (the temporary file is removed). Commit also
// removes it on failure; either way fd is closed afterwards.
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

// Reads a whole file. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out);

// Creates a folder and its parents (mode 0700 for new ones). True when the
// folder exists afterwards.
bool MakeFolders(const std::string& path);

// Test hook: replaces the write(2) call used by AtomicWriteFile and by
// WriteThroughHook, so a test can simulate a full disk or a crash part-way
// through a write. Null restores it.
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
void AtomicFileSetWriteHook(WriteFunction hook);

}  // namespace host
