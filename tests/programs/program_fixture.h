// Program tests run against a private store (documents, volumes and settings
// in a temporary home) and a fresh calculator.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/calc_state.h"
#include "engine/key_press.h"
#include "engine/notifier.h"
#include "engine/operations.h"
#include "host/sys/folders.h"
#include "host/sys/settings_store.h"
#include "platform/alerts.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/program_listing.h"
#include "programs/runner.h"
#include "programs/step_codec.h"
#include "programs/validator.h"
#include "tests/support/temp_folder.h"

// Owns at most one open program, in program_. The helpers that close it also set the pointer to
// null, so TearDown does not close it a second time; a test that hands the program to another
// owner, as with RunnerLoadProgram, must set program_ to null itself.
class ProgramTest : public ::testing::Test {
 protected:
  // The order matters: memory is started before the store, and the settings root and folders point
  // into home_ before StoreInit, so that the store opens there and not in the user's own folders.
  void SetUp() override {
    MemStop();
    ASSERT_EQ(MemStart(), ERR_NONE);
    host::SettingsSetRootForTesting(home_.path() + "/.config");
    // The unnamed stream creates an empty file and closes it at the end of the statement, so the
    // path given to the folders below exists.
    std::ofstream{home_.path() + "/mountinfo"};
    host::FoldersForTesting folders{home_.path(), home_.path() + "/mountinfo", {}};
    host::FoldersSetForTesting(&folders);
    ASSERT_EQ(StoreInit(), ERR_NONE);
    NotifyReset();
    CalcReset();
    OperationsReset();
    RunnerInstall();
    RunnerSetHooks(RunnerHooks{});
    ProgramCreateReset();
    AlertReset();
    // The lambda captures nothing; the fixture reaches it through the self pointer. Each alert is
    // kept as "title: text", for example "Program Too Big: Program memory exhausted.", and
    // answered with alertAnswer_.
    AlertSetPresenter(
        [](void* self, const AlertMessage& m) {
          auto* test = static_cast<ProgramTest*>(self);
          test->alerts_.push_back(std::u16string(m.title) + u": " + std::u16string(m.text));
          return test->alertAnswer_;
        },
        this);
  }
  // Runs the setup backwards: whatever the runner holds and then program_ are let go while the
  // store still works, and memory stops last.
  void TearDown() override {
    RunnerUnload();
    if (program_) ProgramClose(program_);
    StoreShutdown();
    AlertReset();
    OperationsReset();
    host::FoldersSetForTesting(nullptr);
    host::SettingsSetRootForTesting("");
    MemStop();
  }

  // A new program "nbrQProg N" holding "label  FUN1", "return", open read-write.
  Program* Create() {
    // This overwrites program_, so a test that has a program open calls CloseProgram first. EXPECT
    // is used because gtest's ASSERT macros need a function that returns void.
    EXPECT_EQ(ProgramCreate(&program_), ERR_NONE);
    return program_;
  }

  // A function set whose record 0 is exactly these bytes.
  uint32_t MakeFunctionSet(const std::u16string& name, const std::vector<uint8_t>& record) {
    EXPECT_EQ(DbCreate(0, name, kFunctionSetCreator, kFunctionSetType, false), ERR_NONE);
    const uint32_t id = DbFind(0, name);
    OpenDatabase* db = DbOpen(0, id, kDbModeReadWrite);
    uint16_t index = 0;
    Handle h = RecordNew(db, &index, static_cast<uint32_t>(record.size()));
    std::copy(record.begin(), record.end(), static_cast<uint8_t*>(HandleLock(h)));
    HandleUnlock(h);
    RecordRelease(db, index, true);
    EXPECT_EQ(DbClose(db), ERR_NONE);
    return id;
  }

  // The pointer is set to null before the open, so a refused open does not leave the closed
  // program behind in program_.
  Status Open(const std::u16string& name, uint16_t mode = kDbModeReadWrite) {
    if (program_) ProgramClose(program_);
    program_ = nullptr;
    return ProgramOpenByName(name, mode, &program_);
  }

  Status CloseProgram() {
    Status s = ProgramClose(program_);
    program_ = nullptr;
    return s;
  }

  // A copy, so that it can be compared after later edits have changed the record.
  std::vector<uint8_t> Record() const {
    return std::vector<uint8_t>(ProgramRecordBytes(program_), ProgramRecordBytes(program_) + ProgramRecordSize(program_));
  }

  std::vector<std::string> Listing() {
    std::vector<std::string> lines;
    for (int i = 0; i < ProgramStepCount(program_); ++i) {
      // Each UTF-16 unit is narrowed to one char, which is exact for ASCII; the text tests convert
      // with Utf16ToUtf8 where other characters matter.
      std::u16string t = ProgramStepText(program_, ProgramStepAt(program_, i));
      lines.emplace_back(t.begin(), t.end());
    }
    return lines;
  }

  std::vector<uint8_t> FileBytes(const std::u16string& name) {
    std::string path = StoreFolderPath(0) + "/" + std::string(name.begin(), name.end()) + ".pdb";
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  TempFolder home_;
  Program* program_ = nullptr;
  std::vector<std::u16string> alerts_;
  int alertAnswer_ = kAlertCancel;
};

// Builds a program step by step with the editing operations, the way the
// editor does, appending before the end. Labels are named; jumps name them.
class ProgramBuilder {
 public:
  // Building on a program wipes it, so one program can serve several builders in turn.
  explicit ProgramBuilder(Program* p) : p_(p) {
    // Start from an empty program: drop the new program's two steps.
    while (ProgramStepCount(p_) > 0) ProgramDeleteStep(p_, 0);
  }
  // Appends a step and returns its index, which the operand setters below need to address it.
  int Step(uint8_t code) {
    const int index = ProgramStepCount(p_);
    EXPECT_EQ(ProgramInsertStep(p_, index, code), ERR_NONE) << int(code);
    // IF and LOOP bring their closers along; the builder writes those itself.
    if (code == step::kIf || code == step::kLoop) ProgramDeleteStep(p_, index + 1);
    return index;
  }
  ProgramBuilder& Key(std::initializer_list<int> codes) {
    for (int c : codes) Step(static_cast<uint8_t>(c));
    return *this;
  }
  ProgramBuilder& Label(const std::u16string& name) {
    int i = Step(step::kLabel);
    EXPECT_EQ(ProgramSetLabelName(p_, i, name), ERR_NONE);
    return *this;
  }
  // The label may come later: Done() resolves what was not known yet.
  ProgramBuilder& Jump(uint8_t code, const std::u16string& name) {
    // Only the index is remembered, so no step may be inserted or deleted before it until Done()
    // has run. An empty name leaves the jump at "<not set>".
    int i = Step(code);
    if (!name.empty()) pending_.push_back({i, name});
    return *this;
  }
  void Done() {
    for (const auto& [index, name] : pending_) ProgramSetLabelRef(p_, index, SymbolOf(name));
    pending_.clear();
  }
  ProgramBuilder& Constant(double v, const std::u16string& text) {
    int i = Step(step::kConstant);
    EXPECT_EQ(ProgramSetConstant(p_, i, v, text), ERR_NONE);
    return *this;
  }
  // The high bit of a register makes it indirect: Sto(7, 0x80 | 20) lists as "sto xor (A)", where
  // Sto(7, 20) would name A directly.
  ProgramBuilder& Sto(uint8_t op, uint8_t reg) {
    int i = Step(step::kSto);
    ProgramSetStoreOp(p_, i, op);
    ProgramSetRegister(p_, i, reg);
    return *this;
  }
  ProgramBuilder& Rcl(uint8_t reg) {
    int i = Step(step::kRcl);
    ProgramSetRegister(p_, i, reg);
    return *this;
  }
  ProgramBuilder& Cond(uint8_t code, uint8_t condition) {
    int i = Step(code);
    ProgramSetCondition(p_, i, condition);
    return *this;
  }
  ProgramBuilder& Counter(uint8_t code, uint8_t reg, uint8_t action) {
    int i = Step(code);
    ProgramSetRegister(p_, i, reg);
    ProgramSetAction(p_, i, action);
    return *this;
  }
  ProgramBuilder& Text(uint8_t code, const std::u16string& text) {
    int i = Step(code);
    EXPECT_EQ(ProgramSetString(p_, i, text), ERR_NONE);
    return *this;
  }
  // Finds a symbol by comparing texts one after another. An unknown name fails the test and gives
  // kNoIndex, so the caller can still go on.
  uint8_t SymbolOf(const std::u16string& name) {
    for (int s = 0; s < ProgramSymbolCount(p_); ++s)
      if (ProgramSymbolText(p_, s) == name) return static_cast<uint8_t>(s);
    ADD_FAILURE() << "no label";
    return kNoIndex;
  }

 private:
  Program* p_;
  std::vector<std::pair<int, std::u16string>> pending_;
};
