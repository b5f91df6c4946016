// Turns at a file between processes: a second process is forked for each
// case, and the two tell each other through pipes where they are, so that no
// case depends on how fast either runs.
#include "host/sys/file_lock.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host/sys/atomic_file.h"
#include "tests/support/temp_folder.h"

namespace {

// A process of its own: runs body with a pipe to and from the test and
// leaves with its exit status (what body returns).
class Peer {
 public:
  template <typename Body>
  explicit Peer(Body body) {
    int up[2], down[2];
    EXPECT_EQ(::pipe(up), 0);
    EXPECT_EQ(::pipe(down), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      ::_exit(body(up[1], down[0]));
    }
    ::close(up[1]);
    ::close(down[0]);
    from_ = up[0];
    to_ = down[1];
  }
  // A case that failed part-way leaves no process waiting for ever.
  ~Peer() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    Finish();
  }
  // The next byte the peer sent; 0 when it ended without sending one.
  char Heard() {
    char c = 0;
    return ::read(from_, &c, 1) == 1 ? c : 0;
  }
  void Tell(char c) { ASSERT_EQ(::write(to_, &c, 1), 1); }
  int Fd() const { return from_; }
  int Finish() {
    if (pid_ <= 0) return status_;
    ::close(to_);
    ::close(from_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int from_ = -1, to_ = -1, status_ = -1;
};

void Send(int fd, char c) {
  if (::write(fd, &c, 1) != 1) ::_exit(90);
}
char Receive(int fd) {
  char c = 0;
  return ::read(fd, &c, 1) == 1 ? c : 0;
}

// The peer's wait hook: tells the test once that it waits, then waits on.
int g_toTest = -1;
bool TellWhenWaiting(void*, const std::string&, int waitedMs) {
  if (waitedMs == 0) Send(g_toTest, 'w');
  return true;
}

bool GiveUp(void* heard, const std::string&, int) {
  ++*static_cast<int*>(heard);
  return false;
}

// Replaces the file as the store does, the lock going on with the new file.
void Replace(const std::string& path, const std::string& text) {
  host::AtomicReplacement r;
  ASSERT_TRUE(host::AtomicReplaceBegin(path, 0644, &r));
  ASSERT_EQ(host::WriteThroughHook(r.fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  host::FileLockHandOver handOver(r.path, r.fd);
  const bool done = host::AtomicReplaceCommit(&r);
  handOver.Finish(done);
  ASSERT_TRUE(done);
}

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_.path() + "/set.pdb";
    std::ofstream(path_) << "old";
  }
  void TearDown() override { host::FileLockSetWaitHook(nullptr, nullptr); }
  TempFolder folder_;
  std::string path_;
};

// Another process holding the file: a take waits, the hook hears of it first
// with 0, and giving up fails with ECANCELED; once the holder lets go the
// take succeeds at once.
TEST_F(FileLockTest, ATakeWaitsForAnotherProcessAndTheHookCanGiveUp) {
  Peer holder([&](int up, int down) {
    host::FileLock lock;
    if (lock.Take(path_) != 0) return 1;
    Send(up, 'l');
    Receive(down);  // until told to let go
    return 0;
  });
  ASSERT_EQ(holder.Heard(), 'l');
  int asked = 0;
  host::FileLockSetWaitHook(GiveUp, &asked);
  host::FileLock lock;
  EXPECT_EQ(lock.Take(path_), ECANCELED);
  EXPECT_FALSE(lock.Held());
  EXPECT_EQ(asked, 1);
  holder.Tell('x');
  EXPECT_EQ(holder.Finish(), 0);
  EXPECT_EQ(lock.Take(path_), 0);
  EXPECT_TRUE(lock.Held());
  EXPECT_EQ(asked, 1) << "a free file is taken without asking";
}

// The holder replaces the file while another process waits for it: that one
// gets the old file's lock, finds the name leads elsewhere, and waits again
// for the new file, which the holder still has. A newcomer that opens the new
// file waits too. When the holder lets go, exactly one of them has the file
// the name leads to.
TEST_F(FileLockTest, AReplacementKeepsTheTurnWithTheHolderAndWaitersFollowIt) {
  host::FileLock lock;
  ASSERT_EQ(lock.Take(path_), 0);
  auto waiter = [&](int up, int down) {
    g_toTest = up;
    host::FileLockSetWaitHook(TellWhenWaiting, nullptr);
    host::FileLock mine;
    if (mine.Take(path_) != 0) return 1;
    std::ifstream in(path_);
    std::string text;
    in >> text;
    Send(up, text == "new" ? 'l' : '?');
    Receive(down);
    return 0;
  };
  Peer early(waiter);
  ASSERT_EQ(early.Heard(), 'w');
  Replace(path_, "new");
  Peer late(waiter);  // opens the new file
  ASSERT_EQ(late.Heard(), 'w') << "the new file is the holder's too";
  EXPECT_TRUE(host::FileLockHeld(path_));
  lock.Release();
  EXPECT_FALSE(host::FileLockHeld(path_));

  // One of the two has it now and saw the new text; the other still waits.
  pollfd both[] = {{early.Fd(), POLLIN, 0}, {late.Fd(), POLLIN, 0}};
  ASSERT_EQ(::poll(both, 2, -1), 1) << "one at a time";
  Peer* first = both[0].revents ? &early : &late;
  Peer* second = first == &early ? &late : &early;
  EXPECT_EQ(first->Heard(), 'l');
  int asked = 0;
  host::FileLockSetWaitHook(GiveUp, &asked);
  host::FileLock probe;
  EXPECT_EQ(probe.Take(path_), ECANCELED) << "the file the name leads to is the waiter's";
  first->Tell('x');
  EXPECT_EQ(first->Finish(), 0);
  EXPECT_EQ(second->Heard(), 'l');
  second->Tell('x');
  EXPECT_EQ(second->Finish(), 0);
}

// Within one process a lock is counted: a second take of the same file
// (through a link, too) does not wait for the first, and the file stays held
// until the last one lets go.
TEST_F(FileLockTest, TakesWithinOneProcessAreCounted) {
  const std::string link = folder_.path() + "/link.pdb";
  ASSERT_EQ(::symlink("set.pdb", link.c_str()), 0);
  host::FileLock outer, inner;
  ASSERT_EQ(outer.Take(path_), 0);
  ASSERT_EQ(inner.Take(link), 0);
  outer.Release();
  EXPECT_TRUE(host::FileLockHeld(path_));
  int asked = 0;
  Peer other([&](int up, int) {
    host::FileLockSetWaitHook(GiveUp, &asked);
    host::FileLock lock;
    Send(up, lock.Take(path_) == ECANCELED ? 'b' : 'f');
    return 0;
  });
  EXPECT_EQ(other.Heard(), 'b') << "a link leads to the same file, held here";
  other.Finish();
  inner.Release();
  EXPECT_FALSE(host::FileLockHeld(path_));
}

// What is no regular file is never locked, and nothing opened could hang (a
// FIFO without a writer would block an ordinary open).
TEST_F(FileLockTest, OnlyRegularFilesAreLocked) {
  const std::string fifo = folder_.path() + "/fifo.pdb";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string dangling = folder_.path() + "/dangling.pdb";
  ASSERT_EQ(::symlink("nowhere.pdb", dangling.c_str()), 0);
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {fifo, EINVAL},
      {folder_.path(), EISDIR},
      {folder_.path() + "/missing.pdb", ENOENT},
      {dangling, ENOENT},
      {"/dev/null", EINVAL},
  };
  for (const auto& c : cases) {
    host::FileLock lock;
    EXPECT_EQ(lock.Take(c.path), c.error) << c.path;
    EXPECT_FALSE(lock.Held()) << c.path;
  }
  EXPECT_FALSE(std::ifstream(folder_.path() + "/nowhere.pdb").good()) << "nothing is created";
}

}  // namespace
