#include "host/sys/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/sys/crc32.h"

namespace host {
namespace {

// The kernel's own limit on links followed in one path (MAXSYMLINKS).
constexpr int kMaxLinks = 40;

WriteFunction g_writeHook = nullptr;

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = WriteThroughHook(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool ReadLink(const std::string& link, std::string* to) {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return false;
    if (static_cast<size_t>(n) < buffer.size()) {
      buffer.resize(static_cast<size_t>(n));
      *to = buffer;
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Why the file at path may no longer be replaced, as an errno value, or 0:
// what Begin checked can change before the rename (a second hard link made,
// a FIFO or a device put in the file's place).
int ChangedSinceBegin(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return 0;  // gone: the rename makes it anew
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (S_ISLNK(st.st_mode)) return 0;               // renamed over, the link itself goes
  if (!S_ISREG(st.st_mode)) return ENOTSUP;
  return st.st_nlink > 1 ? EMLINK : 0;
}

}  // namespace

void AtomicFileSetWriteHook(WriteFunction hook) { g_writeHook = hook; }

bool MakeFolders(const std::string& path) {
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  std::string parent = ParentOf(path);
  if (parent != path && !MakeFolders(parent)) return false;
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  if (errno != EEXIST) return false;
  if (::stat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

namespace {

// ReplacementTarget, also giving the status of the final file (from the
// lstat that found it: it is no link) when one exists; *exists is false for
// a new file.
bool ResolveTarget(const std::string& path, std::string* target, struct stat* targetStat, bool* exists) {
  std::string current = path;
  *exists = false;
  for (int links = 0;; ++links) {
    struct stat& st = *targetStat;
    if (::lstat(current.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      if (links == 0) {  // nothing there yet: a new file
        *target = path;
        return true;
      }
      *target = current;
      return false;  // a dangling link; errno is ENOENT
    }
    if (S_ISLNK(st.st_mode)) {
      if (links == kMaxLinks) {
        errno = ELOOP;
        return false;
      }
      std::string to;
      if (!ReadLink(current, &to)) return false;
      // The kernel resolves the joined path component by component, so a
      // ".." in the link means the same here as when the link is followed.
      const size_t slash = current.find_last_of('/');
      current = to[0] == '/' || slash == std::string::npos ? to : current.substr(0, slash + 1) + to;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (!S_ISREG(st.st_mode)) {  // a device, a FIFO, a socket
      *target = current;
      errno = ENOTSUP;
      return false;
    }
    if (st.st_nlink > 1) {
      errno = EMLINK;
      return false;
    }
    *target = current;
    *exists = true;
    return true;
  }
}

}  // namespace

bool ReplacementTarget(const std::string& path, std::string* target) {
  struct stat st;
  bool exists;
  return ResolveTarget(path, target, &st, &exists);
}

int CheckReplaceableFile(const std::string& path, const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return ENOTSUP;
  if (status.st_nlink > 1) return EMLINK;
  if (!(status.st_mode & 0222)) return EACCES;
  if (::access(path.c_str(), W_OK) != 0) return errno;
  if (::access(ParentOf(path).c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

int CheckReplaceable(const std::string& path) {
  std::string target;
  struct stat st;
  bool exists;
  if (!ResolveTarget(path, &target, &st, &exists)) return errno;
  if (!exists) return ENOENT;
  return CheckReplaceableFile(target, st);
}

std::string SiblingPath(const std::string& path, const std::string& suffix) {
  const size_t slash = path.find_last_of('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string folder = path.substr(0, start);
  const std::string name = path.substr(start);
  long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  if (limit <= 0) limit = NAME_MAX;  // a folder not there yet: the usual limit
  const size_t room = static_cast<size_t>(limit);
  if (name.size() + suffix.size() <= room) return path + suffix;
  char mark[16];
  std::snprintf(mark, sizeof mark, "~%08x",
                static_cast<unsigned>(Crc32(reinterpret_cast<const uint8_t*>(name.data()), name.size())));
  const size_t fixed = std::strlen(mark) + suffix.size();
  size_t keep = room > fixed ? std::min(room - fixed, name.size()) : 0;
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return folder + name.substr(0, keep) + mark + suffix;
}

bool AtomicReplaceBegin(const std::string& path, unsigned mode, AtomicReplacement* out) {
  *out = AtomicReplacement();
  std::string target;
  struct stat st;
  bool exists;
  if (!ResolveTarget(path, &target, &st, &exists)) return false;
  if (exists) {
    if (const int why = CheckReplaceableFile(target, st)) {
      errno = why;
      return false;
    }
  }

  // The pid keeps two processes writing the same file from sharing a
  // temporary name; O_EXCL refuses a stale one left by a crash, so remove it.
  std::string temp = SiblingPath(target, ".tmp." + std::to_string(::getpid()));
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // The replacement takes over the permissions of the file it replaces.
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  out->fd = fd;
  out->path = target;
  out->temp = temp;
  return true;
}

bool AtomicReplaceCommit(AtomicReplacement* r) {
  if (r->fd < 0) {
    errno = EBADF;
    return false;
  }
  int error = 0;
  if (::fsync(r->fd) != 0) error = errno;
  if (::close(r->fd) != 0 && !error) error = errno;
  r->fd = -1;
  if (!error) error = ChangedSinceBegin(r->path);
  if (!error && ::rename(r->temp.c_str(), r->path.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(r->temp.c_str());
    errno = error;
    return false;
  }
  SyncFolder(ParentOf(r->path));
  return true;
}

void AtomicReplaceAbort(AtomicReplacement* r) {
  if (r->fd < 0) return;
  const int error = errno;  // the caller's reason outlives the clean-up
  ::close(r->fd);
  r->fd = -1;
  ::unlink(r->temp.c_str());
  errno = error;
}

void SyncFolderOf(const std::string& path) { SyncFolder(ParentOf(path)); }

ssize_t WriteThroughHook(int fd, const void* data, size_t size) {
  return g_writeHook ? g_writeHook(fd, data, size) : ::write(fd, data, size);
}

bool AtomicWriteFile(const std::string& path, const void* data, size_t size) {
  AtomicReplacement r;
  if (!AtomicReplaceBegin(path, 0600, &r)) return false;
  if (!WriteAll(r.fd, static_cast<const uint8_t*>(data), size)) {
    AtomicReplaceAbort(&r);
    return false;
  }
  return AtomicReplaceCommit(&r);
}

namespace {

bool ReadFile(const std::string& path, std::vector<uint8_t>* out, size_t maxSize, bool regularOnly) {
  out->clear();
  if (regularOnly) {
    // Looked at first, so that a device is never even opened.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    if (!S_ISREG(st.st_mode)) {
      errno = S_ISDIR(st.st_mode) ? EISDIR : ENOTSUP;
      return false;
    }
  }
  int fd;
  // O_NONBLOCK keeps a FIFO put in the file's place since the look from
  // blocking the open; a regular file's reads ignore it.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  auto fail = [&](int error) {
    ::close(fd);
    std::vector<uint8_t>().swap(*out);
    errno = error;
    return false;
  };
  struct stat st;
  if (::fstat(fd, &st) != 0) return fail(errno);
  if (S_ISDIR(st.st_mode)) return fail(EISDIR);
  if (regularOnly && !S_ISREG(st.st_mode)) return fail(ENOTSUP);
  if (S_ISREG(st.st_mode)) {
    if (static_cast<uint64_t>(st.st_size) > maxSize) return fail(EFBIG);
    out->reserve(static_cast<size_t>(st.st_size));
  }
  // The size is checked again while reading: a file may grow after fstat,
  // and pipes and devices have none to check.
  uint8_t chunk[16 * 1024];
  for (;;) {
    const size_t left = maxSize - out->size();
    const size_t want = left < sizeof chunk ? left + 1 : sizeof chunk;
    ssize_t n = ::read(fd, chunk, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    if (n == 0) break;
    if (static_cast<size_t>(n) > left) return fail(EFBIG);
    out->insert(out->end(), chunk, chunk + n);
  }
  ::close(fd);
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out, size_t maxSize) {
  return ReadFile(path, out, maxSize, false);
}

bool ReadRegularFile(const std::string& path, std::vector<uint8_t>* out, size_t maxSize) {
  return ReadFile(path, out, maxSize, true);
}

}  // namespace host
