// What the numbrel-cli tests share: a command run in-process with what it
// printed, and a fixture that starts the memory, the store and the engine
// over a private home.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/cli_main.h"
#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "host/sys/folders.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "programs/program_edit.h"
#include "tests/support/temp_folder.h"

struct CliResult {
  int status;
  std::string out, err;
};

inline CliResult Cli(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = CliMain(args, out, err);
  return {status, out.str(), err.str()};
}

class CliHomeTest : public ::testing::Test {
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
  TempFolder home_;
};
