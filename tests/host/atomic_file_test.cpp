// Replacing files reached through links, and reading whole files within a
// bound.
#include "host/sys/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/fifo_watch.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace host;

namespace {

class AtomicFileTest : public ::testing::Test {
 protected:
  void TearDown() override { AtomicFileSetWriteHook(nullptr); }

  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }

  static void Put(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
  }
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool Write(const std::string& path, const std::string& text) {
    return AtomicWriteFile(path, text.data(), text.size());
  }
  // Every entry under the folder, links included, with what each link says.
  std::vector<std::string> Entries() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder_.path())) {
      std::string line = e.path().string();
      if (e.is_symlink()) line += " -> " + fs::read_symlink(e.path()).string();
      out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  TempFolder folder_;
};

TEST_F(AtomicFileTest, ALinkStaysALinkAndItsTargetGetsTheNewBytes) {
  fs::create_directories(Path("a"));
  fs::create_directories(Path("b/c"));
  struct Case {
    const char* what;
    std::string link;    // the name written
    std::string target;  // the file it leads to
    std::vector<std::pair<std::string, std::string>> links;  // made in order: name, what it says
  };
  const Case cases[] = {
      {"relative link in the same folder", Path("state"), Path("real"), {{Path("state"), "real"}}},
      {"absolute link to another folder", Path("a/state"), Path("b/real"), {{Path("a/state"), Path("b/real")}}},
      // The middle link is relative to its own folder, not to the first link's.
      {"chain across folders",
       Path("a/first"),
       Path("b/c/real"),
       {{Path("a/first"), "../b/middle"}, {Path("b/middle"), "c/real"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.target, "old", 0640);
    for (const auto& [name, to] : c.links) fs::create_symlink(to, name);
    const std::vector<std::string> before = Entries();

    std::string target;
    ASSERT_TRUE(ReplacementTarget(c.link, &target));
    EXPECT_EQ(fs::canonical(target), fs::canonical(c.target));
    ASSERT_TRUE(Write(c.link, "new bytes"));

    EXPECT_EQ(Get(c.target), "new bytes");
    EXPECT_EQ(Entries(), before);  // every link as it was, no temporary file left
    struct stat st;
    ASSERT_EQ(::lstat(c.target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    for (const auto& [name, to] : c.links) fs::remove(name);
    fs::remove(c.target);
  }
}

TEST_F(AtomicFileTest, ALinkThatLeadsNowhereIsRefusedAndNothingIsCreated) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;
    int error;
    std::string missing;  // the name ReplacementTarget reports for a dangling link
  };
  const Case cases[] = {
      {"to a missing file", {{Path("state"), "gone"}}, ENOENT, Path("gone")},
      {"to a file in a missing folder", {{Path("state"), Path("unmounted/volume/state")}}, ENOENT,
       Path("unmounted/volume/state")},
      {"through a chain", {{Path("state"), "next"}, {Path("next"), "gone"}}, ENOENT, Path("gone")},
      {"in a loop", {{Path("state"), "other"}, {Path("other"), "state"}}, ELOOP, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [name, to] : c.links) fs::create_symlink(to, name);
    const std::vector<std::string> before = Entries();

    std::string missing;
    errno = 0;
    EXPECT_FALSE(ReplacementTarget(Path("state"), &missing));
    EXPECT_EQ(errno, c.error);
    if (!c.missing.empty()) {
      EXPECT_EQ(missing, c.missing);
    }
    errno = 0;
    EXPECT_FALSE(Write(Path("state"), "new"));
    EXPECT_EQ(errno, c.error);
    EXPECT_EQ(CheckReplaceable(Path("state")), c.error);
    EXPECT_EQ(Entries(), before);
    for (const auto& [name, to] : c.links) fs::remove(name);
  }
}

TEST_F(AtomicFileTest, AFileWithOtherHardLinksIsNeverSplit) {
  Put(Path("one"), "shared");
  fs::create_hard_link(Path("one"), Path("two"));
  fs::create_symlink("two", Path("link"));
  const std::vector<std::string> before = Entries();
  for (const char* name : {"one", "two", "link"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_FALSE(Write(Path(name), "new"));
    EXPECT_EQ(errno, EMLINK);
    EXPECT_EQ(CheckReplaceable(Path(name)), EMLINK);
  }
  EXPECT_EQ(Entries(), before);
  EXPECT_TRUE(fs::equivalent(Path("one"), Path("two")));
  EXPECT_EQ(Get(Path("one")), "shared");

  // A second name made while a replacement is being written: the commit
  // refuses instead of splitting it.
  Put(Path("single"), "alone");
  AtomicReplacement r;
  ASSERT_TRUE(AtomicReplaceBegin(Path("single"), 0600, &r));
  ASSERT_EQ(WriteThroughHook(r.fd, "new", 3), 3);
  fs::create_hard_link(Path("single"), Path("second"));
  errno = 0;
  EXPECT_FALSE(AtomicReplaceCommit(&r));
  EXPECT_EQ(errno, EMLINK);
  EXPECT_TRUE(fs::equivalent(Path("single"), Path("second")));
  EXPECT_EQ(Get(Path("single")), "alone");
  EXPECT_FALSE(fs::exists(r.temp));
}

TEST_F(AtomicFileTest, ReplaceableOnlyWhenAWritableFileIsThere) {
  Put(Path("plain"), "x");
  Put(Path("marked"), "x", 0444);
  fs::create_symlink("plain", Path("link"));
  fs::create_directory(Path("folder"));
  EXPECT_EQ(CheckReplaceable(Path("plain")), 0);
  EXPECT_EQ(CheckReplaceable(Path("link")), 0);
  EXPECT_EQ(CheckReplaceable(Path("marked")), EACCES);  // even for the superuser
  EXPECT_EQ(CheckReplaceable(Path("missing")), ENOENT);
  EXPECT_EQ(CheckReplaceable(Path("folder")), EISDIR);
  // Given the status of a path that is no link, the same answers.
  Put(Path("twice"), "x");
  fs::create_hard_link(Path("twice"), Path("again"));
  for (const char* name : {"plain", "marked", "folder", "twice"}) {
    SCOPED_TRACE(name);
    struct stat st;
    ASSERT_EQ(::lstat(Path(name).c_str(), &st), 0);
    EXPECT_EQ(CheckReplaceableFile(Path(name), st), CheckReplaceable(Path(name)));
  }
  EXPECT_EQ(CheckReplaceable(Path("twice")), EMLINK);
  fs::remove(Path("again"));
  fs::remove(Path("twice"));
  errno = 0;
  EXPECT_FALSE(Write(Path("folder"), "x"));
  EXPECT_EQ(errno, EISDIR);

  // A name with nothing there yet is a new file; its folder is never made
  // for it (a mistyped path, an unmounted volume).
  ASSERT_TRUE(Write(Path("new"), "made"));
  EXPECT_EQ(Get(Path("new")), "made");
  errno = 0;
  EXPECT_FALSE(Write(Path("absent/deeper/file"), "made"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(fs::exists(Path("absent")));
}

// A replacement renames a new file over the old one: done to a device or a
// FIFO it would put a plain file in its place (as root, in place of a system
// device). Each is refused however it is reached, and left as it was.
TEST_F(AtomicFileTest, NothingButARegularFileIsEverReplaced) {
  struct Node {
    const char* what;
    std::string path;
    mode_t type;
  };
  std::vector<Node> nodes;
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  nodes.push_back({"a FIFO", Path("fifo"), S_IFIFO});
  {
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = Path("socket");
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(sock);
    nodes.push_back({"a socket", path, S_IFSOCK});
  }
  // The null device's numbers, made here: the system's own is never put at
  // risk by a test.
  const bool devices = ::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (devices) nodes.push_back({"a character device", Path("null"), S_IFCHR});
  for (const Node& node : nodes) {
    const std::string name = fs::path(node.path).filename().string();
    fs::create_symlink(name, Path(name + "-link"));
    fs::create_symlink(name + "-link", Path(name + "-chain"));
  }
  const std::vector<std::string> before = Entries();

  for (const Node& node : nodes) {
    for (const std::string& route : {std::string(""), std::string("-link"), std::string("-chain")}) {
      const std::string path = node.path + route;
      SCOPED_TRACE(std::string(node.what) + " named " + path);
      std::string target;
      errno = 0;
      EXPECT_FALSE(ReplacementTarget(path, &target));
      EXPECT_EQ(errno, ENOTSUP);
      EXPECT_EQ(target, node.path);  // named, for the message
      EXPECT_EQ(CheckReplaceable(path), ENOTSUP);
      errno = 0;
      EXPECT_FALSE(Write(path, "new bytes"));
      EXPECT_EQ(errno, ENOTSUP);
      AtomicReplacement r;
      errno = 0;
      EXPECT_FALSE(AtomicReplaceBegin(path, 0600, &r));
      EXPECT_EQ(errno, ENOTSUP);
      EXPECT_EQ(r.fd, -1);
    }
    struct stat st;
    ASSERT_EQ(::lstat(node.path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, node.type) << node.what;
    EXPECT_EQ(CheckReplaceableFile(node.path, st), ENOTSUP) << node.what;
    if (node.type == S_IFCHR) {
      EXPECT_EQ(st.st_rdev, makedev(1, 3));
    }
  }
  EXPECT_EQ(Entries(), before);  // no temporary file left either

  // A FIFO put in the file's place while its replacement is being written.
  Put(Path("plain"), "old");
  AtomicReplacement r;
  ASSERT_TRUE(AtomicReplaceBegin(Path("plain"), 0600, &r));
  ASSERT_EQ(WriteThroughHook(r.fd, "new", 3), 3);
  fs::remove(Path("plain"));
  ASSERT_EQ(::mkfifo(Path("plain").c_str(), 0644), 0);
  errno = 0;
  EXPECT_FALSE(AtomicReplaceCommit(&r));
  EXPECT_EQ(errno, ENOTSUP);
  struct stat st;
  ASSERT_EQ(::lstat(Path("plain").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(fs::exists(r.temp));
  if (!devices) GTEST_SKIP() << "FIFOs and sockets checked; making a device node needs root (CAP_MKNOD)";
}

// Renaming over a file needs only its folder's permission, so a file the user
// marked read-only would be replaced all the same, and by the superuser any
// file; both are left alone, reached directly or through a link.
TEST_F(AtomicFileTest, AReadOnlyFileIsNeverReplaced) {
  Put(Path("kept"), "as it was", 0444);
  fs::create_symlink("kept", Path("link"));
  for (const char* name : {"kept", "link"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_FALSE(Write(Path(name), "new bytes"));
    EXPECT_EQ(errno, EACCES);
  }
  EXPECT_EQ(Get(Path("kept")), "as it was");
  struct stat st;
  ASSERT_EQ(::stat(Path("kept").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(Entries(), (std::vector<std::string>{Path("kept"), Path("link") + " -> kept"}));
}

// The temporary file and the lock are named after the file, so a name near
// the file system's limit once left no room for them: a file of a name that
// fits is saved whatever its length.
TEST_F(AtomicFileTest, ANameOfAnyLengthThatFitsHasRoomForItsCompanions) {
  const long limit = ::pathconf(folder_.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(limit, 16);
  const size_t room = static_cast<size_t>(limit);
  for (size_t length : {room - 5, room - 4, room}) {
    SCOPED_TRACE(length);
    const std::string path = Path(std::string(length, 'n'));
    ASSERT_TRUE(Write(path, "saved"));
    EXPECT_EQ(Get(path), "saved");
    EXPECT_EQ(Entries(), std::vector<std::string>{path});  // the temporary file gone
    fs::remove(path);
  }

  // A companion that fits is the name and the suffix; one that does not is
  // cut to fit, the same for every caller, different for every name.
  EXPECT_EQ(SiblingPath(Path("s.state"), ".lock"), Path("s.state.lock"));
  EXPECT_EQ(SiblingPath("s.state", ".lock"), "s.state.lock");
  const std::string fits(room - 5, 'f');
  EXPECT_EQ(SiblingPath(Path(fits), ".lock"), Path(fits + ".lock"));
  const std::string one(room, 'a'), other = std::string(room - 1, 'a') + "b";
  const std::string a = SiblingPath(Path(one), ".lock"), b = SiblingPath(Path(other), ".lock");
  for (const std::string& made : {a, b}) {
    const std::string name = fs::path(made).filename().string();
    EXPECT_LE(name.size(), room) << name;
    EXPECT_TRUE(name.ends_with(".lock")) << name;
    EXPECT_EQ(fs::path(made).parent_path(), folder_.path());
    const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    EXPECT_GE(fd, 0) << name << ": " << std::strerror(errno);
    if (fd >= 0) ::close(fd);
  }
  EXPECT_NE(a, b);
  EXPECT_EQ(SiblingPath(Path(one), ".lock"), a);
  // Cut between characters, never inside one (each é is two bytes).
  std::string accents;
  while (accents.size() + 2 <= room) accents += "\xC3\xA9";
  const std::string cut = fs::path(SiblingPath(Path(accents), ".tmp.12345")).filename().string();
  const size_t mark = cut.rfind('~');
  ASSERT_NE(mark, std::string::npos);
  EXPECT_EQ(mark % 2, 0u) << cut;
  EXPECT_EQ(cut.compare(0, mark, accents, 0, mark), 0);
}

TEST_F(AtomicFileTest, ReadWholeFileStopsAtItsBound) {
  struct Case {
    size_t size;
    bool read;
  };
  for (const Case& c : {Case{99, true}, Case{100, true}, Case{101, false}, Case{0, true}}) {
    SCOPED_TRACE(c.size);
    Put(Path("file"), std::string(c.size, 'z'));
    std::vector<uint8_t> out = {1, 2, 3};
    errno = 0;
    EXPECT_EQ(ReadWholeFile(Path("file"), &out, 100), c.read);
    if (c.read) {
      EXPECT_EQ(out, std::vector<uint8_t>(c.size, 'z'));
    } else {
      EXPECT_EQ(errno, EFBIG);
      EXPECT_TRUE(out.empty());
    }
  }

  // A device that never ends.
  std::vector<uint8_t> out;
  errno = 0;
  EXPECT_FALSE(ReadWholeFile("/dev/zero", &out, 1 << 20));
  EXPECT_EQ(errno, EFBIG);
  EXPECT_TRUE(out.empty());

  errno = 0;
  EXPECT_FALSE(ReadWholeFile(Path("missing"), &out, 100));
  EXPECT_EQ(errno, ENOENT);
  fs::create_directory(Path("folder"));
  errno = 0;
  EXPECT_FALSE(ReadWholeFile(Path("folder"), &out, 100));
  EXPECT_EQ(errno, EISDIR);
}

// A pipe has no size to check first: the reader stops one byte past the bound
// however much the writer still has, and takes all of a stream within it.
TEST_F(AtomicFileTest, ReadWholeFileFromAPipe) {
  const std::string fifo = Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    size_t written;  // 0: the writer never stops
    size_t bound;
    bool read;
  };
  for (const Case& c : {Case{0, 64 * 1024, false}, Case{5000, 5000, true}, Case{5001, 5000, false}}) {
    SCOPED_TRACE(c.written);
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      std::signal(SIGPIPE, SIG_DFL);
      int fd = ::open(fifo.c_str(), O_WRONLY);
      std::vector<char> block(c.written ? c.written : 4096, 'p');
      do {
        if (::write(fd, block.data(), block.size()) < 0) break;
      } while (c.written == 0);
      ::_exit(0);
    }
    std::vector<uint8_t> out;
    errno = 0;
    const bool read = ReadWholeFile(fifo, &out, c.bound);
    const int error = errno;
    int status = 0;
    ::waitpid(writer, &status, 0);  // it ends by SIGPIPE once the reader has gone
    EXPECT_EQ(read, c.read);
    if (c.read) {
      EXPECT_EQ(out, std::vector<uint8_t>(c.written, 'p'));
    } else {
      EXPECT_EQ(error, EFBIG);
      EXPECT_TRUE(out.empty());
    }
  }
}

// Settings and configuration are read only from regular files: a FIFO in a
// record's place, with nobody writing to it, would hold the reader for ever.
TEST_F(AtomicFileTest, ReadRegularFileTakesNothingElse) {
  Put(Path("file"), "text");
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", Path("fifo-link"));
  fs::create_directory(Path("folder"));
  std::vector<uint8_t> out;
  ASSERT_TRUE(ReadRegularFile(Path("file"), &out, 100));
  EXPECT_EQ(std::string(out.begin(), out.end()), "text");
  for (const char* name : {"fifo", "fifo-link"}) {
    SCOPED_TRACE(name);
    FifoWatch watch(Path("fifo"));
    out = {1};
    errno = 0;
    EXPECT_FALSE(ReadRegularFile(Path(name), &out, 100));
    EXPECT_EQ(errno, ENOTSUP);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(watch.Stop()) << "the FIFO was opened";
  }
  errno = 0;
  EXPECT_FALSE(ReadRegularFile("/dev/zero", &out, 100));  // only looked at: reading it is harmless
  EXPECT_EQ(errno, ENOTSUP);
  errno = 0;
  EXPECT_FALSE(ReadRegularFile(Path("folder"), &out, 100));
  EXPECT_EQ(errno, EISDIR);
  errno = 0;
  EXPECT_FALSE(ReadRegularFile(Path("missing"), &out, 100));
  EXPECT_EQ(errno, ENOENT);
  Put(Path("big"), std::string(101, 'b'));
  errno = 0;
  EXPECT_FALSE(ReadRegularFile(Path("big"), &out, 100));
  EXPECT_EQ(errno, EFBIG);
}

}  // namespace
