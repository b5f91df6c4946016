#include "platform/file_stream.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include "host/sys/atomic_file.h"
#include "host/sys/file_lock.h"

struct FileStream {
  int fd = -1;
  uint32_t error = 0;
  bool atEnd = false;
  bool replacement = false;  // writes an AtomicReplacement's temporary file
  int64_t readOnlySize = -1;  // for a read-only stream, the size found at open
  host::AtomicReplacement pending;
};

namespace {

bool FlagsForMode(const char* mode, int* flags) {
  struct Mode {
    const char* name;
    int flags;
  };
  static const Mode kModes[] = {
      {"r", O_RDONLY},
      {"rb", O_RDONLY},
      {"w", O_WRONLY | O_CREAT | O_TRUNC},
      {"wb", O_WRONLY | O_CREAT | O_TRUNC},
      {"r+", O_RDWR | O_CREAT},
      {"r+b", O_RDWR | O_CREAT},
      {"w+", O_RDWR | O_CREAT | O_TRUNC},
      {"w+b", O_RDWR | O_CREAT | O_TRUNC},
  };
  if (!mode) return false;
  for (const Mode& m : kModes) {
    if (std::strcmp(mode, m.name) == 0) {
      *flags = m.flags;
      return true;
    }
  }
  return false;
}

// Total bytes of itemCount items, or false when that does not fit a size_t.
bool TotalBytes(size_t itemSize, size_t itemCount, size_t* total) {
  if (itemSize == 0 || itemCount == 0) {
    *total = 0;
    return true;
  }
  if (itemCount > SIZE_MAX / itemSize) return false;
  *total = itemSize * itemCount;
  return true;
}

}  // namespace

namespace {

FileStream* Open(const std::string& path, int flags, struct stat* status) {
  auto* stream = new (std::nothrow) FileStream;
  if (!stream) return nullptr;
  // O_NONBLOCK keeps a FIFO placed where a file was expected from blocking the
  // open; only regular files are accepted as streams.
  do {
    stream->fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
  } while (stream->fd < 0 && errno == EINTR);
  if (stream->fd < 0) {
    const int error = errno;  // ELOOP tells a caller the path is a link
    delete stream;
    errno = error;
    return nullptr;
  }
  // Once the file is known to be a regular one the flag has done its work.
  // Reads of a regular file never look at it (Linux has had no mandatory
  // locks since 5.15), so a stream that only reads keeps it rather than pay a
  // system call; one that writes has it cleared. F_SETFL changes only the
  // status flags (the access mode and creation flags in its argument are
  // ignored), and of those the open set just O_NONBLOCK, so setting the open's
  // flags clears that one alone.
  struct stat& st = *status;
  const bool readOnly = (flags & O_ACCMODE) == O_RDONLY;
  bool ok = ::fstat(stream->fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    ok = false;
    errno = EINVAL;
  }
  if (ok && !readOnly) ok = ::fcntl(stream->fd, F_SETFL, flags) == 0;
  if (!ok) {
    const int error = errno;
    ::close(stream->fd);
    delete stream;
    errno = error;
    return nullptr;
  }
  if (readOnly) stream->readOnlySize = st.st_size;
  return stream;
}

}  // namespace

FileStream* FileOpen(const std::string& path, const char* mode) {
  int flags;
  if (!FlagsForMode(mode, &flags)) return nullptr;
  struct stat status;
  return Open(path, flags, &status);
}

FileStream* FileOpenReadNoLink(const std::string& path, struct stat* status) {
  return Open(path, O_RDONLY | O_NOFOLLOW, status);
}

int FileClose(FileStream* stream) {
  if (!stream) return -1;
  if (stream->replacement) {
    FileDiscard(stream);
    return 0;
  }
  if (stream->fd >= 0) {
    int fd = stream->fd;
    stream->fd = -1;
    if (::close(fd) != 0) {
      stream->error = static_cast<uint32_t>(errno);
      return -1;
    }
  }
  delete stream;
  return 0;
}

namespace {
// Reads until size bytes, the end of the file or an error, retrying
// interrupted calls; from the stream's position when offset is negative,
// else at offset without moving it. Returns the bytes read (0 on an error,
// which the stream keeps) and sets the stream's end flag.
size_t ReadFully(FileStream* stream, void* buffer, size_t size, int64_t offset) {
  auto* p = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = offset < 0 ? ::read(stream->fd, p + done, size - done)
                                 : ::pread(stream->fd, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      stream->error = static_cast<uint32_t>(errno);
      return 0;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  stream->error = 0;
  stream->atEnd = size > 0 && done == 0;
  return done;
}
}  // namespace

size_t FileRead(void* buffer, size_t itemSize, size_t itemCount, FileStream* stream) {
  if (!stream) return 0;
  size_t total;
  if (!TotalBytes(itemSize, itemCount, &total)) {
    stream->error = EOVERFLOW;
    return 0;
  }
  const size_t done = ReadFully(stream, buffer, total, -1);
  return itemSize ? done / itemSize : 0;
}

size_t FileWrite(const void* buffer, size_t itemSize, size_t itemCount, FileStream* stream) {
  if (!stream) return 0;
  size_t total;
  if (!TotalBytes(itemSize, itemCount, &total)) {
    stream->error = EOVERFLOW;
    return 0;
  }
  auto* p = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < total) {
    ssize_t n = host::WriteThroughHook(stream->fd, p + done, total - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      stream->error = n < 0 ? static_cast<uint32_t>(errno) : static_cast<uint32_t>(EIO);
      return done / itemSize;
    }
    done += static_cast<size_t>(n);
  }
  stream->error = 0;
  return itemSize ? done / itemSize : 0;
}

int64_t FileSize(FileStream* stream) {
  if (!stream) return -1;
  if (stream->readOnlySize >= 0) {
    stream->error = 0;
    return stream->readOnlySize;
  }
  struct stat st;
  if (::fstat(stream->fd, &st) != 0) {
    stream->error = static_cast<uint32_t>(errno);
    return -1;
  }
  stream->error = 0;
  return st.st_size;
}

size_t FileReadAt(FileStream* stream, uint64_t offset, void* buffer, size_t size) {
  if (!stream) return 0;
  if (offset > static_cast<uint64_t>(INT64_MAX) - size) {
    stream->error = EOVERFLOW;
    return 0;
  }
  return ReadFully(stream, buffer, size, static_cast<int64_t>(offset));
}

size_t FileReadSpansAt(FileStream* stream, uint64_t offset, const FileSpan* spans, size_t count) {
  if (!stream) return 0;
  size_t total = 0;
  for (size_t i = 0; i < count; ++i) {
    if (spans[i].size > SIZE_MAX - total) {
      stream->error = EOVERFLOW;
      return 0;
    }
    total += spans[i].size;
  }
  if (offset > static_cast<uint64_t>(INT64_MAX) - total) {
    stream->error = EOVERFLOW;
    return 0;
  }
  // Up to IOV_MAX pieces a call; a short read goes on from where it stopped,
  // inside a piece when need be.
  constexpr size_t kMaxPieces = IOV_MAX < 1024 ? IOV_MAX : 1024;
  iovec pieces[kMaxPieces];
  size_t done = 0;
  size_t next = 0;      // the first piece not yet filled
  size_t nextDone = 0;  // bytes of it already filled
  while (next < count) {
    int n = 0;
    for (size_t i = next; i < count && n < static_cast<int>(kMaxPieces); ++i) {
      const size_t skip = i == next ? nextDone : 0;
      if (spans[i].size == skip) continue;
      pieces[n++] = iovec{static_cast<uint8_t*>(spans[i].data) + skip, spans[i].size - skip};
    }
    if (n == 0) break;
    const ssize_t got = ::preadv(stream->fd, pieces, n, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      stream->error = static_cast<uint32_t>(errno);
      return 0;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
    for (size_t left = static_cast<size_t>(got); next < count;) {
      const size_t room = spans[next].size - nextDone;
      if (left < room) {
        nextDone += left;
        break;
      }
      left -= room;
      ++next;
      nextDone = 0;
    }
  }
  stream->error = 0;
  stream->atEnd = total > 0 && done == 0;
  return done;
}

uint32_t FileSeek(FileStream* stream, int64_t offset, int origin) {
  if (!stream) return EBADF;
  int whence = origin == kFileSeekStart ? SEEK_SET : origin == kFileSeekCurrent ? SEEK_CUR
             : origin == kFileSeekEnd   ? SEEK_END : -1;
  if (whence < 0) {
    stream->error = EINVAL;
    return stream->error;
  }
  if (::lseek(stream->fd, static_cast<off_t>(offset), whence) < 0) {
    stream->error = static_cast<uint32_t>(errno);
    return stream->error;
  }
  stream->error = 0;
  stream->atEnd = origin == kFileSeekEnd && offset == 0;
  return 0;
}

int64_t FileTell(FileStream* stream) {
  if (!stream) return -1;
  off_t position = ::lseek(stream->fd, 0, SEEK_CUR);
  if (position < 0) {
    stream->error = static_cast<uint32_t>(errno);
    return -1;
  }
  stream->error = 0;
  return position;
}

uint32_t FileError(const FileStream* stream) { return stream ? stream->error : EBADF; }

bool FileAtEnd(const FileStream* stream) { return stream && stream->atEnd; }

int FileRemove(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : -1; }

FileStream* FileOpenReplacement(const std::string& path, unsigned mode) {
  auto* stream = new (std::nothrow) FileStream;
  if (!stream) return nullptr;
  if (!host::AtomicReplaceBegin(path, mode, &stream->pending)) {
    const int error = errno;  // why, for the caller's message
    delete stream;
    errno = error;
    return nullptr;
  }
  stream->fd = stream->pending.fd;
  stream->replacement = true;
  return stream;
}

int FileCommit(FileStream* stream) {
  if (!stream || !stream->replacement) return -1;
  // A turn this process holds at the file goes on with the new one.
  host::FileLockHandOver handOver(stream->pending.path, stream->pending.fd);
  bool ok = host::AtomicReplaceCommit(&stream->pending);
  const int error = errno;
  handOver.Finish(ok);
  delete stream;
  errno = error;
  return ok ? 0 : -1;
}

void FileDiscard(FileStream* stream) {
  if (!stream) return;
  if (stream->replacement) host::AtomicReplaceAbort(&stream->pending);
  else if (stream->fd >= 0) ::close(stream->fd);
  delete stream;
}
