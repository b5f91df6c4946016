#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "cli/cli_main.h"
#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "engine/operations.h"
#include "host/sys/folders.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/step_codec.h"
#include "programs/validator.h"
#include "tests/support/temp_folder.h"

namespace {

struct Result {
  int status;
  std::string out, err;
};

Result Cli(std::vector<std::string> args) {
  std::ostringstream out, err;
  int status = CliMain(args, out, err);
  return {status, out.str(), err.str()};
}

// Writes function-set files with the editing operations, as the editor would.
class ProgramFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemStop();
    ASSERT_EQ(MemStart(), ERR_NONE);
    std::ofstream{home_.path() + "/mountinfo"};
    host::FoldersForTesting folders{home_.path(), home_.path() + "/mountinfo", {}};
    host::FoldersSetForTesting(&folders);
    ASSERT_EQ(StoreInit(), ERR_NONE);
    NotifyReset();
    CalcReset();
    ProgramCreateReset();
  }
  void TearDown() override {
    StoreShutdown();
    host::FoldersSetForTesting(nullptr);
  }

  // "SUM": n in X gives 1 + 2 + ... + n; "ASK": prompts and doubles the
  // answer; "LOUD": shows a text and pauses.
  std::string MakeSumProgram(bool validate) {
    Program* p = nullptr;
    EXPECT_EQ(ProgramCreate(&p), ERR_NONE);
    auto add = [&](uint8_t code) {
      const int i = ProgramStepCount(p);
      ProgramInsertStep(p, i, code);
      if (code == step::kIf || code == step::kLoop) ProgramDeleteStep(p, i + 1);
      return i;
    };
    ProgramSetLabelName(p, 0, u"SUM");
    ProgramDeleteStep(p, 1);
    int i = add(step::kSto);
    ProgramSetRegister(p, i, 0);
    i = add(step::kConstant);
    ProgramSetConstant(p, i, 0, u"0");
    add(step::kLoop);
    i = add(step::kRcl);
    ProgramSetRegister(p, i, 0);
    add(93);
    i = add(step::kDecr);
    ProgramSetRegister(p, i, 0);
    ProgramSetAction(p, i, 1);
    add(step::kEndLoop);
    add(step::kReturn);
    i = add(step::kLabel);
    ProgramSetLabelName(p, i, u"ASK");
    ProgramSetLabelButton(p, i, 7);
    i = add(step::kPrompt);
    ProgramSetString(p, i, u"How many?");
    add(21);
    add(93);
    add(step::kReturn);
    i = add(step::kLabel);
    ProgramSetLabelName(p, i, u"LOUD");
    i = add(step::kShow);
    ProgramSetString(p, i, u"Hello");
    add(step::kPause);
    add(step::kReturn);
    if (validate) {
      EXPECT_EQ(ProgramValidate(p, false).status, ERR_NONE);
    } else {
      ProgramSetFlags(p, ProgramFlags(p) | kProgUnvalidated);  // as a failed validation leaves it
    }
    const std::string path = StoreFolderPath(0) + "/" + [&] {
      std::u16string n = ProgramInfo(p).name;
      return std::string(n.begin(), n.end());
    }() + ".pdb";
    EXPECT_EQ(ProgramClose(p), ERR_NONE);
    return path;
  }

  TempFolder home_;
};

TEST_F(ProgramFilesTest, RunListAndValidate) {
  const std::string file = MakeSumProgram(false);
  Result r = Cli({"run", file, "--label", "SUM", "10"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not validated"), std::string::npos) << r.err;

  r = Cli({"validate", file});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "ok\n");

  r = Cli({"run", file, "--label", "SUM", "10"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "55.\n");

  r = Cli({"run", file, "--json", "--label", "SUM", "4"});
  EXPECT_NE(r.out.find("\"run_state\":\"ready\",\"position\":8"), std::string::npos) << r.out;

  r = Cli({"list", file});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(0, r.out.find("   9")),
            "   0  label  SUM\n"
            "   1  sto  0\n"
            "   2  =0\n"
            "   3  loop\n"
            "   4    rcl 0\n"
            "   5    +\n"
            "   6    decr 0 exit\n"
            "   7  end loop\n"
            "   8  return\n");
  EXPECT_NE(r.out.find("   9  label  ASK  [key 7]\n"), std::string::npos) << r.out;
}

TEST_F(ProgramFilesTest, PromptsShowAndPause) {
  const std::string file = MakeSumProgram(true);
  Result r = Cli({"run", file, "--label", "ASK", "--input", "21"});
  EXPECT_EQ(r.out, "42.\n");
  r = Cli({"run", file, "--label", "ASK", "--input", "", "7"});
  EXPECT_EQ(r.out, "14.\n");  // an empty answer keeps X
  r = Cli({"run", file, "--json", "--label", "ASK", "--input", "x1"});
  EXPECT_NE(r.out.find("\"run_state\":\"error\""), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("not a number"), std::string::npos);

  r = Cli({"run", file, "--label", "LOUD", "--no-pause", "3"});
  EXPECT_EQ(r.err, "Hello\n3.\n");
}

TEST_F(ProgramFilesTest, ValidateReportsTheProblemAndStep) {
  Program* p = nullptr;
  ASSERT_EQ(ProgramCreate(&p), ERR_NONE);
  ProgramInsertStep(p, 1, step::kGoto);
  const std::u16string name = ProgramInfo(p).name;
  ProgramClose(p);
  const std::string file = StoreFolderPath(0) + "/" + std::string(name.begin(), name.end()) + ".pdb";
  Result r = Cli({"validate", file});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "step 1: GOTO not set.\n");

  EXPECT_EQ(Cli({"run", home_.path() + "/missing.pdb"}).status, 1);
  std::ofstream(home_.path() + "/junk.pdb") << "not a database";
  EXPECT_EQ(Cli({"list", home_.path() + "/junk.pdb"}).status, 1);
  EXPECT_EQ(Cli({"run"}).status, 2);
  const std::string good = MakeSumProgram(true);
  EXPECT_EQ(Cli({"run", good, "--label", "NOPE"}).status, 2);
  EXPECT_EQ(Cli({"run", good, "frob"}).status, 2);
}

// Validation writes its offsets where a link leads: the link stays a link, and
// the file there, with its permissions, is what a later run finds validated.
TEST_F(ProgramFilesTest, ValidateThroughALinkWritesTheFileItLeadsTo) {
  const std::string made = MakeSumProgram(false);
  const std::string real = home_.path() + "/kept/Sum.pdb";
  const std::string link = home_.path() + "/Sum.pdb";
  std::filesystem::create_directory(home_.path() + "/kept");
  std::filesystem::rename(made, real);
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  std::filesystem::create_symlink("kept/Sum.pdb", link);

  Result r = Cli({"validate", link});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), "kept/Sum.pdb");
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
  r = Cli({"run", real, "--label", "SUM", "10"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "55.\n");
}

// A function set with a second name is not split in two: validation refuses
// to store its offsets and says why.
TEST_F(ProgramFilesTest, ValidateLeavesAHardLinkedFileAlone) {
  const std::string file = MakeSumProgram(false);
  const std::string twin = home_.path() + "/twin.pdb";
  std::filesystem::create_hard_link(file, twin);
  std::ifstream in(file, std::ios::binary);
  const std::string before(std::istreambuf_iterator<char>(in), {});

  Result r = Cli({"validate", twin});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "numbrel-cli: cannot store the checked offsets in " + twin +
                       ": it has other hard links; it is left unchanged\n");
  EXPECT_TRUE(std::filesystem::equivalent(file, twin));
  std::ifstream after(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), before);
}

}  // namespace
