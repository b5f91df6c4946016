// Turns at a file between processes: an exclusive lock on the file itself,
// which every process that reads a file to write it back (a program run, a
// validation, an import over it, the application's write-backs) holds while
// it does, so that no update is lost and no older copy is written over a newer
// one.
//
// The lock is flock(2) on an open file description of the file a path leads
// to (links followed). It is advisory, so it costs nothing and leaves nothing
// behind: no lock file is made beside the user's files, nothing is created
// where a link could point, and a process that dies releases its locks. The
// files are replaced by rename, so the file locked can stop being the one the
// path names: a take that had to wait checks, once it has the lock, that the
// path still leads to that file, and else waits for the new one. A process
// that holds the lock and replaces the file hands the lock on to the new file
// before the rename (FileLockHandOver), so its turn lasts until it lets go.
//
// Within one process a lock is counted, not taken twice (a second flock of
// the same file from another descriptor would wait for itself forever), so
// the store's own writes pass through a turn its caller already holds.
// Single-threaded, like the store.
#pragma once

#include <string>

namespace host {

// Asked while a lock is held by another process: first with waitedMs 0 (the
// moment to tell the user), then every few milliseconds with the time waited
// so far; false gives up, and the take fails with ECANCELED. Without a hook
// a take waits for as long as it takes.
using FileLockWaitHook = bool (*)(void* context, const std::string& path, int waitedMs);
void FileLockSetWaitHook(FileLockWaitHook hook, void* context);

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { Release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock of the file path leads to, waiting while another process
  // holds it. 0 once held; ENOENT when nothing is there (also when the file
  // went away while this one waited); EINVAL for something that is no regular
  // file (a FIFO, a device: never opened in a way that could block); EISDIR;
  // ECANCELED when the wait hook gave up; else the system's error number.
  // A lock already held by this object is released first.
  int Take(const std::string& path);
  // Lets go (the file is free once no other FileLock of this process holds
  // it). Nothing happens when nothing is held.
  void Release();
  bool Held() const { return entry_ != nullptr; }

 private:
  struct FileLockEntry* entry_ = nullptr;
};

// Whether this process holds the lock of the file path leads to.
bool FileLockHeld(const std::string& path);

// Waits for an exclusive flock of an open descriptor, asking the wait hook as
// FileLock::Take does (path is what the hook is told). 0, ECANCELED or the
// system's error number. For locks kept on a file of their own (the saved
// state's companion lock file).
int LockDescriptor(int fd, const std::string& path);

// Keeps a lock with the file a path names while the file is replaced: built
// before the rename that puts the replacement in place of target, it locks
// the replacement too when this process holds the lock of target; Finish
// tells how the rename went, and the lock then stays with the replacement (or
// with the old file when the rename failed). Does nothing when the lock of
// target is not held here.
class FileLockHandOver {
 public:
  FileLockHandOver(const std::string& target, int replacementFd);
  FileLockHandOver(const std::string& target, const std::string& replacementPath);
  ~FileLockHandOver() { Finish(false); }
  FileLockHandOver(const FileLockHandOver&) = delete;
  FileLockHandOver& operator=(const FileLockHandOver&) = delete;
  void Finish(bool renamed);

 private:
  void Begin(const std::string& target, int fd);
  struct FileLockEntry* entry_ = nullptr;
  int fd_ = -1;
};

}  // namespace host
