// What a program that was run writes back when it is closed: only what the
// runs changed, merged into its file as it is by then. The desktop keeps a
// set loaded for a long time, so another program (numbrel-cli import --force,
// numbrel-cli run) may change the file meanwhile; none of that is undone.
#include <sys/stat.h>

#include <cstdio>

#include "tests/programs/program_fixture.h"

namespace {

constexpr int kA = 0, kB = 1, kD = 3;  // variable numbers

class RunWriteBackTest : public ProgramTest {
 protected:
  std::string PathOf(const std::u16string& name) const {
    return StoreFolderPath(0) + "/" + std::string(name.begin(), name.end()) + ".pdb";
  }
  // A validated program of a new set: label FUN1, the steps, return; its
  // variables set as given. Closed; returns the set's name.
  std::u16string MakeSet(std::initializer_list<uint8_t> steps, std::initializer_list<std::pair<int, double>> vars) {
    Program* p = nullptr;
    EXPECT_EQ(ProgramCreate(&p), ERR_NONE);
    int at = 1;
    for (uint8_t code : steps) EXPECT_EQ(ProgramInsertStep(p, at++, code), ERR_NONE);
    EXPECT_EQ(ProgramValidate(p, false).status, ERR_NONE);
    for (auto [n, v] : vars) EXPECT_EQ(ProgramSetVariable(p, n, v), ERR_NONE);
    const std::u16string name = ProgramInfo(p).name;
    EXPECT_EQ(ProgramClose(p), ERR_NONE);
    return name;
  }
  // Another program puts the set `from` in the place of `to`'s file, as an
  // import over it does.
  void ReplaceBehind(const std::u16string& from, const std::u16string& to) {
    ASSERT_EQ(std::rename(PathOf(from).c_str(), PathOf(to).c_str()), 0);
  }
  std::vector<std::string> ListingOf(const std::u16string& name) {
    Program* keep = program_;
    program_ = nullptr;
    EXPECT_EQ(Open(name, kDbModeReadOnly), ERR_NONE);
    std::vector<std::string> lines = program_ ? Listing() : std::vector<std::string>{};
    if (program_) ProgramClose(program_);
    program_ = keep;
    return lines;
  }
  double VariableOf(const std::u16string& name, int n) {
    Program* p = nullptr;
    EXPECT_EQ(ProgramOpenByName(name, kDbModeReadOnly, &p), ERR_NONE);
    const double v = p ? ProgramGetVariable(p, n) : -1;
    if (p) ProgramClose(p);
    return v;
  }
};

// The fault: the loaded copy was written back whole, so the program that
// replaced the file while it was loaded was lost. Now the new program stays;
// the variables the run stored go into it, and its own other variables stay.
TEST_F(RunWriteBackTest, TheRunsVariablesGoIntoTheProgramTheFileHoldsThen) {
  const std::u16string set = MakeSet({1, step::kSto}, {{kB, 1}});
  const std::u16string newer = MakeSet({2, 3, 93}, {{kA, 5}, {kB, 11}});
  const std::vector<std::string> newListing = ListingOf(newer);
  ASSERT_EQ(RunnerLoad(set), ERR_NONE);
  Program* loaded = RunnerProgram();
  // What STO A and STO D of a run do.
  ASSERT_EQ(ProgramSetVariable(loaded, kA, 42), ERR_NONE);
  ASSERT_EQ(ProgramSetVariable(loaded, kD, 7), ERR_NONE);
  ReplaceBehind(newer, set);

  EXPECT_EQ(RunnerUnload(), ERR_NONE);
  EXPECT_EQ(ListingOf(set), newListing) << "the program put there meanwhile";
  EXPECT_EQ(VariableOf(set, kA), 42);
  EXPECT_EQ(VariableOf(set, kD), 7);
  EXPECT_EQ(VariableOf(set, kB), 11) << "a variable the run did not store keeps the file's value";
}

// CLRVARS clears what the file holds by then, then the stores after it go in:
// the variables another run left (here with a new program) are cleared too.
TEST_F(RunWriteBackTest, ClearingClearsTheFileAsItIsNow) {
  const std::u16string set = MakeSet({}, {{kD, 4}});
  const std::u16string newer = MakeSet({1, 2}, {{kA, 9}});
  Program* run = nullptr;
  ASSERT_EQ(ProgramOpenByName(set, kDbModeReadWrite, &run), ERR_NONE);
  ASSERT_EQ(ProgramClearVariables(run), ERR_NONE);
  ASSERT_EQ(ProgramSetVariable(run, kB, 3), ERR_NONE);
  ReplaceBehind(newer, set);

  ASSERT_EQ(ProgramCloseRun(run), ERR_NONE);
  EXPECT_EQ(ListingOf(set).size(), 4u) << "the new program";
  EXPECT_EQ(VariableOf(set, kA), 0) << "cleared";
  EXPECT_EQ(VariableOf(set, kD), 0);
  EXPECT_EQ(VariableOf(set, kB), 3);

  // Clearing a copy that held no variables still clears the file's.
  Program* other = nullptr;
  ASSERT_EQ(ProgramOpenByName(set, kDbModeReadWrite, &other), ERR_NONE);
  ASSERT_EQ(ProgramClearVariables(other), ERR_NONE);
  ASSERT_EQ(ProgramCloseRun(other), ERR_NONE);
  ASSERT_EQ(ProgramOpenByName(set, kDbModeReadWrite, &run), ERR_NONE);
  ASSERT_EQ(DbNumRecords(ProgramDatabase(run)), 1) << "no variables in this copy";
  ASSERT_EQ(ProgramClearVariables(run), ERR_NONE);
  ASSERT_EQ(ProgramOpenByName(set, kDbModeReadWrite, &other), ERR_NONE);
  ASSERT_EQ(ProgramSetVariable(other, kA, 6), ERR_NONE);
  ASSERT_EQ(ProgramCloseRun(other), ERR_NONE);
  ASSERT_EQ(ProgramCloseRun(run), ERR_NONE);
  EXPECT_EQ(VariableOf(set, kA), 0);
}

// Breakpoints name steps by index: they go back while the file holds the
// program they were set in, and are left out of another one.
TEST_F(RunWriteBackTest, BreakpointsGoBackOnlyWithTheirProgram) {
  const std::u16string set = MakeSet({1, 2, 3}, {});
  const std::u16string newer = MakeSet({4, 5, 6, 7}, {});
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "replaced" : "the same program");
    Program* run = nullptr;
    ASSERT_EQ(ProgramOpenByName(set, kDbModeReadWrite, &run), ERR_NONE);
    ASSERT_EQ(ProgramToggleBreakpoint(run, 2), ERR_NONE);
    ASSERT_EQ(ProgramSetVariable(run, kA, 1), ERR_NONE);
    if (replaced) ReplaceBehind(newer, set);
    ASSERT_EQ(ProgramCloseRun(run), ERR_NONE);
    ASSERT_EQ(Open(set), ERR_NONE);
    ASSERT_EQ(ProgramLoadBreakpoints(program_), ERR_NONE);
    EXPECT_EQ(ProgramBreakpoints(program_), replaced ? std::vector<uint16_t>{} : std::vector<uint16_t>{2});
    EXPECT_EQ(ProgramStepCount(program_), replaced ? 6 : 5);
    EXPECT_EQ(ProgramGetVariable(program_, kA), 1);
    ASSERT_EQ(CloseProgram(), ERR_NONE);
  }
}

// Nothing stored: nothing written, not even the same bytes. A file that went
// away stays away (the run's copy is not written anew), and the loss is told.
// A copy opened read-only or kept in memory writes nothing.
TEST_F(RunWriteBackTest, NothingIsWrittenWithoutAChangeOrAFile) {
  const std::u16string set = MakeSet({1}, {{kA, 2}});
  const std::string path = PathOf(set);
  struct stat before {}, after {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  Program* run = nullptr;
  ASSERT_EQ(ProgramOpenByName(set, kDbModeReadWrite, &run), ERR_NONE);
  EXPECT_EQ(ProgramGetVariable(run, kA), 2);
  EXPECT_EQ(ProgramCloseRun(run), ERR_NONE);
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "not rewritten";

  for (uint16_t mode : {kDbModeReadOnly, uint16_t{kDbModeReadWrite | kDbModeScratch}}) {
    OpenDatabase* db = DbOpen(0, DbFind(0, set), mode);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(ProgramOpen(db, db->mode, &run), ERR_NONE);
    ProgramSetVariable(run, kA, 8);
    EXPECT_EQ(ProgramCloseRun(run), ERR_NONE);
    EXPECT_EQ(VariableOf(set, kA), 2) << mode;
  }

  ASSERT_EQ(ProgramOpenByName(set, kDbModeReadWrite, &run), ERR_NONE);
  ASSERT_EQ(ProgramSetVariable(run, kA, 8), ERR_NONE);
  ASSERT_EQ(std::remove(path.c_str()), 0);
  EXPECT_EQ(ProgramCloseRun(run), ERR_DB_NO_FILE);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
