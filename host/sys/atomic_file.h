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

// Reads a whole file. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out);

// Creates a folder and its parents (mode 0700 for new ones). True when the
// folder exists afterwards.
bool MakeFolders(const std::string& path);

// Test hook: replaces the write(2) call used by AtomicWriteFile, so a test can
// simulate a full disk or a crash part-way through a write. Null restores it.
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
void AtomicFileSetWriteHook(WriteFunction hook);

}  // namespace host
