// The RUN annunciator while a real program runs: the interpreter runs inside
// the key handler, so the display has to show the change at once.
#include <filesystem>
#include <fstream>
#include <string>

#include "host/sys/folders.h"
#include "host/sys/settings_store.h"
#include "platform/db_store.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/program_text.h"
#include "programs/runner.h"
#include "tests/display/display_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

struct Seen {
  uint32_t shown = 0;
  std::vector<HostColour> place;
  bool called = false;
};

class RunTest : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    host::SettingsSetRootForTesting(home_.path() + "/.config");
    std::ofstream{home_.path() + "/mountinfo"};
    folders_ = host::FoldersForTesting{home_.path(), home_.path() + "/mountinfo", {}};
    host::FoldersSetForTesting(&folders_);
    ASSERT_EQ(StoreInit(), ERR_NONE);
    RunnerInstall();
    ProgramCreateReset();
  }
  void TearDown() override {
    RunnerSetHooks(RunnerHooks{});
    RunnerUnload();
    StoreShutdown();
    OperationsReset();
    host::FoldersSetForTesting(nullptr);
    host::SettingsSetRootForTesting("");
    DisplayTest::TearDown();
  }

  // Makes, validates and loads a function set holding the text's program.
  void Load(const std::string& text) {
    Program* program = nullptr;
    ASSERT_EQ(ProgramCreate(&program), ERR_NONE);
    std::vector<ProgramTextError> errors;
    ASSERT_TRUE(ProgramFromText(program, text, nullptr, &errors)) << (errors.empty() ? "" : errors[0].message);
    const std::u16string name = ProgramInfo(program).name;
    ASSERT_EQ(ProgramClose(program), ERR_NONE);
    ASSERT_EQ(RunnerLoad(name), ERR_NONE);
  }

  TempFolder home_;
  host::FoldersForTesting folders_;
};

Display*& Watched() {
  static Display* d = nullptr;
  return d;
}
Seen& Observed() {
  static Seen s;
  return s;
}

TEST_F(RunTest, RunIsLitWhileAProgramRunsAndShownWithoutTheMessageLoop) {
  Display* d = Make1300();
  HostPumpMessages();
  const uint32_t run = IndexOf(d, kElementRun);
  const Rect place = ElementRect(d, run);  // shared with END
  const std::vector<HostColour> idle = Snapshot(d, place);
  Load("program Run\nstack 16\nlabel  GO\nshow  Busy\nreturn\n");

  Watched() = d;
  Observed() = Seen{};
  RunnerHooks hooks;
  hooks.show = [](void*, const std::u16string&) {
    Observed().called = true;
    Observed().shown = Shown(Watched());
    Observed().place = Snapshot(Watched(), ElementRect(Watched(), IndexOf(Watched(), kElementRun)));
  };
  RunnerSetHooks(hooks);
  // As the calculator pane runs a key: updates suspended around the run.
  suspendUpdates(d);
  EXPECT_EQ(RunnerStart(0), kRunReady);
  ASSERT_TRUE(Observed().called);
  EXPECT_TRUE(Observed().shown & kElementRun);
  EXPECT_NE(Observed().place, idle);  // RUN was painted over END during the run
  resumeUpdates(d);
  EXPECT_FALSE(Shown(d) & kElementRun);
  HostPumpMessages();
  EXPECT_EQ(Snapshot(d, place), idle);
}

}  // namespace
