// What a command prints must reach standard output whole, or the command
// says so and fails: a shell redirect to a full disk is the common backup.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "cli/cli_main.h"
#include "cli/output_buffer.h"
#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "host/sys/atomic_file.h"
#include "host/sys/folders.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "programs/program_edit.h"
#include "tests/cli/cli_spawn.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using Result = CliResult;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class OutputTest : public CliHomeTest {
 protected:
  void TearDown() override {
    host::AtomicFileSetWriteHook(nullptr);
    CliHomeTest::TearDown();
  }
  // A program of some thousand lines, long enough to take several writes.
  std::string MakeProgram() {
    std::string text = "program Long\nlabel  A\n";
    for (int i = 0; i < 3000; ++i) text += "sto + " + std::to_string(i % 20) + "\n";
    text += "return\n";
    text_ = home_.path() + "/long.nbr";
    std::ofstream(text_) << text;
    const std::string out = home_.path() + "/long.pdb";
    const Result r = Cli({"import", text_, "-o", out});
    EXPECT_EQ(r.status, 0) << r.err;
    return out;
  }

  std::string text_;
};

// Every command that prints, to a device that takes nothing: the status is
// 1 and the reason is told, where it used to be 0 with nothing written.
TEST_F(OutputTest, EveryCommandThatPrintsFailsOnAFullDevice) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  const std::string file = MakeProgram();
  const std::vector<std::vector<std::string>> commands = {
      {"--help"},
      {"--version"},
      {"keys", "--help"},
      {"keys", "2", "enter", "3", "+"},
      {"keys", "--json", "1"},
      {"format", "1.5"},
      {"parse", "1.5"},
      {"export", file},
      {"list", file},
      {"validate", file},
      {"run", file, "--label", "A"},
      {"run", file, "--json", "--label", "A"},
      {"import", text_, "-o", home_.path() + "/again.pdb"},
  };
  for (const auto& args : commands) {
    const SpawnResult r = SpawnCli(args, "/dev/full");
    EXPECT_EQ(r.status, 1) << args[0] << " " << args.back() << ": " << r.err;
    EXPECT_NE(r.err.find("numbrel-cli: cannot write standard output: the disk is full; nothing was written\n"),
              std::string::npos)
        << args[0] << ": " << r.err;
  }
  // A usage error prints nothing on standard output: it stays a usage error.
  EXPECT_EQ(SpawnCli({"keys", "--frob"}, "/dev/full").status, 2);

  // What does not depend on the output is done all the same: the state is saved.
  const std::string state = home_.path() + "/calc.state";
  EXPECT_EQ(SpawnCli({"keys", "--state", state, "6", "enter", "7", "*"}, "/dev/full").status, 1);
  EXPECT_EQ(Cli({"keys", "--state", state}).out, "42.\n");

  // The same commands to a file work, byte for byte as in-process.
  const std::string saved = home_.path() + "/saved.nbr";
  const SpawnResult r = SpawnCli({"export", file}, saved.c_str());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(saved), Cli({"export", file}).out);
}

// A disk that fills up in the middle of an export: the file a shell redirect
// made keeps what fitted, and the command says how much that is.
TEST_F(OutputTest, ADiskFullHalfwayThroughAnExportIsTold) {
  const std::string file = MakeProgram();
  const std::string whole = Cli({"export", file}).out;
  ASSERT_GT(whole.size(), 20000u);

  const std::string backup = home_.path() + "/backup.nbr";
  const int fd = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  static size_t room;
  room = 6000;  // what the disk has left
  host::AtomicFileSetWriteHook([](int to, const void* data, size_t size) -> ssize_t {
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t n = ::write(to, data, std::min(size, room));
    if (n > 0) room -= static_cast<size_t>(n);
    return n;
  });
  cli::OutputBuffer buffer(fd);
  std::ostream out(&buffer);
  std::ostringstream err;
  const int status = CliMain({"export", file}, out, err);
  host::AtomicFileSetWriteHook(nullptr);

  EXPECT_EQ(status, 1);
  EXPECT_EQ(err.str(), "numbrel-cli: cannot write standard output: the disk is full; only 6000 of " +
                           std::to_string(whole.size()) + " bytes were written\n");
  EXPECT_EQ(ReadFile(backup), whole.substr(0, 6000));
}

}  // namespace
