#include "host/sys/file_lock.h"

#include <algorithm>
#include <cerrno>
#include <list>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

// One file this process holds the lock of: the descriptor that carries the
// lock, the file's identity and how many FileLocks share it.
struct FileLockEntry {
  int fd;
  dev_t device;
  ino_t inode;
  int count;
  bool live;  // false in a forked child: the lock is its parent's
};

namespace {

FileLockWaitHook g_hook = nullptr;
void* g_context = nullptr;

std::list<FileLockEntry>& HeldLocks();

// A child made by fork shares its parent's descriptors, and with them the
// locks: it must not think it holds them. Its copies are closed (the parent
// keeps the lock through its own) and the entries kept only for the FileLocks
// that still point at them.
void ForgetInherited() {
  for (FileLockEntry& e : HeldLocks()) {
    if (e.fd >= 0) ::close(e.fd);
    e.fd = -1;
    e.live = false;
  }
}

std::list<FileLockEntry>& HeldLocks() {
  static std::list<FileLockEntry> held;  // stable addresses: FileLocks point into it
  static const bool watched = ::pthread_atfork(nullptr, nullptr, ForgetInherited) == 0;
  (void)watched;
  return held;
}

FileLockEntry* Find(dev_t device, ino_t inode) {
  for (FileLockEntry& e : HeldLocks())
    if (e.live && e.device == device && e.inode == inode) return &e;
  return nullptr;
}

FileLockEntry* FindPath(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? Find(st.st_dev, st.st_ino) : nullptr;
}

void Drop(FileLockEntry* entry) {
  if (entry->fd >= 0) ::close(entry->fd);  // closing the last descriptor of it releases the lock
  HeldLocks().remove_if([&](const FileLockEntry& e) { return &e == entry; });
}

// Tries, and while another process holds the lock asks the hook and waits a
// little longer each time (from 1 ms up to 25 ms: a short turn costs little,
// a long one few wake-ups). *waited carries over from an earlier wait of the
// same take, so the hook hears waitedMs 0 once.
int WaitFor(int fd, const std::string& path, int* waited) {
  for (int slice = 1;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    if (g_hook && !g_hook(g_context, path, *waited)) return ECANCELED;
    ::poll(nullptr, 0, slice);  // a signal ends the nap early, and the hook hears of it next
    *waited += slice;
    slice = std::min(slice * 2, 25);
  }
}

int OpenForLock(const std::string& path, int flags, struct stat* st) {
  int fd;
  // O_NONBLOCK: opening a FIFO would otherwise wait for a writer.
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    const int error = S_ISDIR(st->st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

void FileLockSetWaitHook(FileLockWaitHook hook, void* context) {
  g_hook = hook;
  g_context = context;
}

int FileLock::Take(const std::string& path) {
  Release();
  int waited = 0;
  for (;;) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    if (FileLockEntry* held = Find(st.st_dev, st.st_ino)) {
      ++held->count;
      entry_ = held;
      return 0;
    }
    int fd = OpenForLock(path, O_RDONLY, &st);
    if (fd < 0) return errno;
    int status = WaitFor(fd, path, &waited);
    if (status == EBADF || status == ENOLCK) {
      // Where flock is carried out as a byte-range lock (NFS), an exclusive
      // one needs a descriptor open for writing.
      ::close(fd);
      if ((fd = OpenForLock(path, O_RDWR, &st)) < 0) return status;
      status = WaitFor(fd, path, &waited);
    }
    if (status != 0) {
      ::close(fd);
      return status;
    }
    // The file may have been replaced (or removed) while this one waited:
    // then the lock is on a file nobody uses any more.
    struct stat now;
    if (::stat(path.c_str(), &now) != 0) {
      const int error = errno;
      ::close(fd);
      return error;
    }
    if (now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      HeldLocks().push_back(FileLockEntry{fd, st.st_dev, st.st_ino, 1, true});
      entry_ = &HeldLocks().back();
      return 0;
    }
    ::close(fd);
  }
}

void FileLock::Release() {
  if (!entry_) return;
  if (--entry_->count == 0) Drop(entry_);
  entry_ = nullptr;
}

bool FileLockHeld(const std::string& path) { return FindPath(path) != nullptr; }

int LockDescriptor(int fd, const std::string& path) {
  int waited = 0;
  return WaitFor(fd, path, &waited);
}

FileLockHandOver::FileLockHandOver(const std::string& target, int replacementFd) {
  if (FindPath(target)) Begin(target, replacementFd >= 0 ? ::fcntl(replacementFd, F_DUPFD_CLOEXEC, 0) : -1);
}

FileLockHandOver::FileLockHandOver(const std::string& target, const std::string& replacementPath) {
  if (FindPath(target)) Begin(target, ::open(replacementPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
}

void FileLockHandOver::Begin(const std::string& target, int fd) {
  if (fd < 0) return;
  // Nobody else knows the replacement yet, so the lock is free; a process
  // that found it anyway loses nothing by the hand-over not happening.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  entry_ = FindPath(target);
  fd_ = fd;
}

void FileLockHandOver::Finish(bool renamed) {
  if (fd_ < 0) return;
  struct stat st;
  if (renamed && entry_ && entry_->live && ::fstat(fd_, &st) == 0) {
    // Whoever waited on the old file finds, once it is free, that the name
    // leads elsewhere, and waits for the new one, which is held here.
    ::close(entry_->fd);
    entry_->fd = fd_;
    entry_->device = st.st_dev;
    entry_->inode = st.st_ino;
  } else {
    ::close(fd_);
  }
  fd_ = -1;
  entry_ = nullptr;
}

}  // namespace host
