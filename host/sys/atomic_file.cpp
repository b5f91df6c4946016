#include "host/sys/atomic_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {
namespace {

WriteFunction g_writeHook = nullptr;

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = WriteThroughHook(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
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

}  // namespace

void AtomicFileSetWriteHook(WriteFunction hook) { g_writeHook = hook; }

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = ParentOf(path);
  if (parent != path && !MakeFolders(parent)) return false;
  if (::mkdir(path.c_str(), 0700) == 0) return true;
  return errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool AtomicReplaceBegin(const std::string& path, unsigned mode, AtomicReplacement* out) {
  *out = AtomicReplacement();
  std::string folder = ParentOf(path);
  if (!MakeFolders(folder)) return false;

  // The pid keeps two processes writing the same file from sharing a
  // temporary name; O_EXCL refuses a stale one left by a crash, so remove it.
  std::string temp = path + ".tmp." + std::to_string(::getpid());
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return false;
  // The replacement takes over the permissions of the file it replaces.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  out->fd = fd;
  out->path = path;
  out->temp = temp;
  return true;
}

bool AtomicReplaceCommit(AtomicReplacement* r) {
  if (r->fd < 0) return false;
  bool ok = ::fsync(r->fd) == 0;
  ok = (::close(r->fd) == 0) && ok;
  r->fd = -1;
  ok = ok && ::rename(r->temp.c_str(), r->path.c_str()) == 0;
  if (!ok) {
    ::unlink(r->temp.c_str());
    return false;
  }
  SyncFolder(ParentOf(r->path));
  return true;
}

void AtomicReplaceAbort(AtomicReplacement* r) {
  if (r->fd < 0) return;
  ::close(r->fd);
  r->fd = -1;
  ::unlink(r->temp.c_str());
}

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

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* out) {
  out->clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t chunk[4096];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    out->insert(out->end(), chunk, chunk + n);
  }
  ::close(fd);
  return true;
}

}  // namespace host
