// The application and other programs (numbrel-cli) at one function set. The
// open set stays loaded for running as long as it is on the keys, so its file
// may be replaced or held by another program meanwhile: when the set leaves
// the keys, only what its runs stored goes back, into the file as it is then,
// in a turn at the file's lock; a file kept busy is reported, not frozen on.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "programs/function_set_catalog.h"
#include "programs/program.h"
#include "programs/runner.h"
#include "tests/app/app_fixture.h"
#include "ui/program_list/function_set_keys.h"
#include "ui/program_list/program_files.h"

namespace {

constexpr char kKeep[] = "program Keep\nstack 16\nlabel  A  [key g 7]\n=5\nsto A\nreturn\n";
constexpr char kNewer[] = "program Newer\nstack 16\nlabel  B  [key g 8]\nrcl A\n=2\n*\nreturn\n";

class DesktopWriteBackTest : public AppTest {
 protected:
  void TearDown() override {
    if (other_ >= 0) ::close(other_);
    AppTest::TearDown();
  }
  // Imports a program text as the application's Import does; its file.
  std::string Import(const char* text, const char* name) {
    const std::string source = home_.path() + "/" + name + ".nbr";
    std::ofstream(source) << text;
    int32_t row = -1;
    std::string message;
    EXPECT_TRUE(ImportProgramText(source, nullptr, &row, &message)) << message;
    return home_.path() + "/Documents/Numbrel Pro/nbrQ" + name + ".pdb";
  }
  // Keep on the keys, its key pressed once: A holds 5 in the loaded copy.
  std::string RunKeep() {
    Start();
    const std::string file = Import(kKeep, "Keep");
    CalcSetFunctionSet(0, u"nbrQKeep");
    HostPumpMessages();
    EXPECT_TRUE(RunnerIsLoaded());
    Press(kUserKeyBase + 0);
    EXPECT_EQ(ProgramGetVariable(RunnerProgram(), 0), 5);
    return file;
  }
  static void LeaveTheKeys() {
    CalcSetFunctionSet(0, kBuiltInSetName);
    HostPumpMessages();
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int other_ = -1;
};

// Another program put a new program in the file while Keep was on the keys:
// leaving it keeps the new program, with the A that Keep's run stored.
TEST_F(DesktopWriteBackTest, TheRunsVariablesGoIntoTheProgramPutThereMeanwhile) {
  const std::string file = RunKeep();
  const std::string newer = Import(kNewer, "Newer");
  ASSERT_EQ(std::rename(newer.c_str(), file.c_str()), 0);
  Recorded().alerts.clear();
  LeaveTheKeys();
  EXPECT_FALSE(RunnerIsLoaded());
  EXPECT_TRUE(Recorded().alerts.empty());

  Program* p = nullptr;
  ASSERT_EQ(ProgramOpenByName(u"nbrQKeep", kDbModeReadOnly, &p), ERR_NONE);
  EXPECT_EQ(ProgramSymbolText(p, 0), u"B") << "the newer program, not the loaded copy";
  EXPECT_EQ(ProgramGetVariable(p, 0), 5);
  ProgramClose(p);
}

// Another program holds the file (a numbrel-cli run waiting for an answer):
// the application waits a moment, then says what could not be saved and
// leaves the file as it was.
TEST_F(DesktopWriteBackTest, AFileAnotherProgramHoldsIsReportedNotWaitedForLong) {
  const std::string file = RunKeep();
  const std::string before = Bytes(file);
  other_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other_, 0);
  ASSERT_EQ(::flock(other_, LOCK_EX), 0);
  Recorded().alerts.clear();
  LeaveTheKeys();
  EXPECT_FALSE(RunnerIsLoaded());
  EXPECT_EQ(Recorded().alerts,
            std::vector<std::u16string>{u"Variables Not Saved: What \u201CKeep\u201D stored in its variables could not "
                                        u"be saved: another program is using the file. Its file is as it was."});
  EXPECT_EQ(Bytes(file), before);
}

}  // namespace
