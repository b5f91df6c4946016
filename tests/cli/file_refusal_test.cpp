// State files that could not be saved are refused before any key is pressed,
// nothing but a regular file is ever replaced, and the messages name the
// problem the user has to mend.
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cli/cli_main.h"
#include "engine/calc_state.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out, err;
};

Result Cli(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = CliMain(args, out, err);
  return {status, out.str(), err.str()};
}

// Runs the command in a child process as an ordinary user, so that
// permission bits hold: as nobody when the tests run as root (the superuser
// passes every access check), else as the user running them. status is -1
// when the child could not become that user.
Result CliAsUser(const std::vector<std::string>& args) {
  int pipe[2];
  if (::pipe(pipe) != 0) return {-1, "", "no pipe"};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe[0]);
    if (::getuid() == 0) {
      constexpr uid_t kNobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(100);
    }
    const Result r = Cli(args);
    const std::string report = r.out + '\0' + r.err;
    for (size_t done = 0; done < report.size();) {
      const ssize_t n = ::write(pipe[1], report.data() + done, report.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::_exit(r.status);
  }
  ::close(pipe[1]);
  std::string report;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 100) return {-1, "", "could not run as an ordinary user"};
  const size_t split = report.find('\0');
  return {WEXITSTATUS(status), report.substr(0, split), split == std::string::npos ? "" : report.substr(split + 1)};
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Every entry of a folder tree, links with what they say, so a test can see
// that nothing was made, replaced or left behind.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::string line = e.path().string();
    if (e.is_symlink()) line += " -> " + fs::read_symlink(e.path()).string();
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

mode_t TypeOf(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

class FileRefusalTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }
  TempFolder folder_;
};

// A state file that is, or leads to, a device or a FIFO: the save would have
// put a plain file in the node's place. Refused before any key, with what
// it is, and nothing is made beside it (no lock file in /dev).
TEST_F(FileRefusalTest, AStateFileThatIsADeviceOrAFifoIsRefused) {
  struct Node {
    std::string path;
    mode_t type;
    const char* words;
  };
  std::vector<Node> nodes;
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  nodes.push_back({Path("fifo"), S_IFIFO, "a named pipe (FIFO)"});
  // The null device's numbers, made here: the system's own is never put at
  // risk by a test.
  const bool devices = ::mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (devices) nodes.push_back({Path("null"), S_IFCHR, "a device"});
  fs::create_directory(Path("links"));
  for (const Node& node : nodes) fs::create_symlink(node.path, Path("links/" + fs::path(node.path).filename().string()));
  const std::vector<std::string> before = Entries(folder_.path());

  for (const Node& node : nodes) {
    const std::string link = Path("links/" + fs::path(node.path).filename().string());
    const struct {
      std::string path, message;
    } routes[] = {
        {node.path, "it is " + std::string(node.words) + ", not a regular file"},
        {link, "it leads to " + node.path + ", " + node.words + ", not to a regular file"},
    };
    for (const auto& route : routes) {
      SCOPED_TRACE(route.path);
      const Result r = Cli({"keys", "--state", route.path, "1", "+"});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "numbrel-cli: cannot write " + route.path + ": " + route.message + "; it is left unchanged\n");
    }
    EXPECT_EQ(TypeOf(node.path), node.type);
  }
  EXPECT_EQ(Entries(folder_.path()), before);
  if (!devices) GTEST_SKIP() << "FIFOs checked; making a device node needs root (CAP_MKNOD)";
}

// A state file marked read-only is kept as it is, also for the superuser and
// also through a link, and the keys are never pressed.
TEST_F(FileRefusalTest, AReadOnlyStateFileIsRefusedBeforeAnyKey) {
  const std::string state = Path("calc.state");
  ASSERT_EQ(Cli({"keys", "--state", state, "6"}).status, 0);
  ASSERT_EQ(::chmod(state.c_str(), 0444), 0);
  fs::create_symlink("calc.state", Path("link.state"));
  const std::vector<uint8_t> before = ReadBytes(state);
  for (const std::string& name : {state, Path("link.state")}) {
    SCOPED_TRACE(name);
    const Result r = Cli({"keys", "--state", name, "1", "+"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "numbrel-cli: cannot write " + name + ": it is read-only; it is left unchanged\n");
  }
  EXPECT_EQ(ReadBytes(state), before);
  struct stat st;
  ASSERT_EQ(::stat(state.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  // It still reads: the state can be looked at.
  EXPECT_EQ(Cli({"keys", "--json", "--state", Path("other.state")}).status, 0);
}

// A missing folder is a mistyped path or an unmounted volume: no folders are
// made for the state.
TEST_F(FileRefusalTest, AStateFileInAMissingFolderIsRefusedNotMade) {
  std::ofstream(Path("notes.txt")) << "notes";
  const struct {
    std::string path, message;
  } cases[] = {
      {Path("a/b/c/x"), "its folder " + Path("a/b/c") + " does not exist"},
      {Path("notes.txt/x"), "a part of its path is not a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Result r = Cli({"keys", "--state", c.path, "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "numbrel-cli: cannot write " + c.path + ": " + c.message + "\n");
  }
  EXPECT_EQ(Entries(folder_.path()), std::vector<std::string>{Path("notes.txt")});
}

// What stands in the lock file's place is named as what it is.
TEST_F(FileRefusalTest, ALockThatCannotBeTakenSaysWhy) {
  const std::string state = Path("calc.state");
  ASSERT_EQ(Cli({"keys", "--state", state, "6"}).status, 0);
  const std::vector<uint8_t> saved = ReadBytes(state);
  fs::remove(state + ".lock");
  const std::string prefix = "numbrel-cli: cannot lock " + state + " with " + state + ".lock: ";

  std::ofstream(Path("elsewhere")) << "someone's file";
  for (const char* to : {"elsewhere", "nowhere"}) {
    SCOPED_TRACE(to);
    fs::create_symlink(to, state + ".lock");
    const Result r = Cli({"keys", "--state", state, "1", "+"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, prefix +
                         "it is a symbolic link; a lock file is never followed (remove it: the next run makes a new "
                         "one)\n");
    fs::remove(state + ".lock");
  }
  EXPECT_FALSE(fs::exists(Path("nowhere")));
  EXPECT_EQ(ReadBytes(Path("elsewhere")).size(), 14u);

  ASSERT_EQ(::mkfifo((state + ".lock").c_str(), 0600), 0);
  Result r = Cli({"keys", "--state", state, "1", "+"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, prefix + "it is a named pipe (FIFO), not a regular file; remove it: the next run makes a new one\n");
  EXPECT_EQ(TypeOf(state + ".lock"), static_cast<mode_t>(S_IFIFO));
  fs::remove(state + ".lock");
  EXPECT_EQ(ReadBytes(state), saved);

  // A folder the user may not write: the state could not be saved, and the
  // message says so, not that something does not exist.
  fs::create_directory(Path("shut"));
  const std::string shut = Path("shut/calc.state");
  fs::copy_file(state, shut);
  ASSERT_EQ(::chmod(shut.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(Path("shut").c_str(), 0555), 0);
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
  r = CliAsUser({"keys", "--state", shut, "1", "+"});
  ASSERT_NE(r.status, -1) << r.err;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "numbrel-cli: cannot write " + shut + ": permission denied (its folder " + Path("shut") +
                       " cannot be written); it is left unchanged\n");
  EXPECT_EQ(Entries(Path("shut")), std::vector<std::string>{shut});
  ::chmod(Path("shut").c_str(), 0755);
}

// A state file's name can be as long as its folder allows: its temporary
// file and its lock are named to fit. Past that, the name is what is long.
TEST_F(FileRefusalTest, ALongStateFileNameIsSaved) {
  const long limit = ::pathconf(folder_.path().c_str(), _PC_NAME_MAX);
  ASSERT_GT(limit, 16);
  const size_t room = static_cast<size_t>(limit);
  for (const size_t length : {room - 5, room}) {
    SCOPED_TRACE(length);
    const std::string state = Path(std::string(length, 's'));
    Result r = Cli({"keys", "--state", state, "6", "enter", "7", "*"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadBytes(state).size(), kCalcStateSize);
    r = Cli({"keys", "--state", state, "1", "+"});
    EXPECT_EQ(r.out, "43.\n") << r.err;
    // The state and its lock, nothing else.
    EXPECT_EQ(Entries(folder_.path()).size(), 2u);
    fs::remove_all(folder_.path());
    fs::create_directory(folder_.path());
  }
  const std::string tooLong = Path(std::string(room + 1, 's'));
  const Result r = Cli({"keys", "--state", tooLong, "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "numbrel-cli: cannot write " + tooLong + ": its name is too long (a file name here has at most " +
                       std::to_string(room) + " bytes)\n");
}

// The system's reasons read as the rest of a message does, in lower case.
TEST_F(FileRefusalTest, AnUnreadableFunctionSetSaysSoInLowerCase) {
  const std::string text = Path("tiny.nbr");
  std::ofstream(text) << "program Tiny\nlabel  GO\n=2\nreturn\n";
  const std::string pdb = Path("tiny.pdb");
  ASSERT_EQ(Cli({"import", text, "-o", pdb}).status, 0);
  ASSERT_EQ(::chmod(pdb.c_str(), 0), 0);
  ASSERT_EQ(::chmod(folder_.path().c_str(), 0755), 0);
  const Result r = CliAsUser({"run", pdb, "--label", "GO"});
  ASSERT_NE(r.status, -1) << r.err;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "numbrel-cli: " + pdb + ": cannot be read: permission denied\n");
}

}  // namespace
