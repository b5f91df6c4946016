// Replacing files reached through links, and reading whole files within a
// bound.
#include "host/sys/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

  // A name with nothing there yet is a new file, made with its folders.
  ASSERT_TRUE(Write(Path("new/deeper/file"), "made"));
  EXPECT_EQ(Get(Path("new/deeper/file")), "made");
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

}  // namespace
