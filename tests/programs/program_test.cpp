/*
 * Tests how program records are opened, edited, saved and closed, both through the program calls
 * and as raw bytes. The reading tests hand the kFun1 record, often with a few bytes patched, to
 * MakeFunctionSet, and Open then puts the result in program_, which the other calls work on. The
 * writing tests edit program_, close or save it and open the same name again, so that what they
 * compare comes from storage and not from memory. The variables in record 1 and the breakpoints in
 * the app info block are also read straight from the program's database.
 */
#include <cerrno>
#include <functional>
#include <map>

#include "host/sys/atomic_file.h"
#include "tests/programs/program_fixture.h"

namespace {

// "label  FUN1", "return" as a new program writes it.
const std::vector<uint8_t> kFun1 = {0x00, 0x04, 0x25, 0x00, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0xFF, 0x00,
                                    0x00, 0x26, 0x00, 0x00, 0x00, 0x2A, 0xFF, 0x46, 0x55, 0x4E, 0x31, 0x00};

// Flags fill bytes 0 and 1 and the version bytes 2 and 3, high byte first: version 0x1400 with
// flags 0x0004 gives 00 04 14 00. The record is taken by value, so kFun1 stays unchanged for the
// other tests; it must hold at least four bytes.
std::vector<uint8_t> WithVersion(std::vector<uint8_t> record, uint16_t version, uint16_t flags) {
  record[0] = static_cast<uint8_t>(flags >> 8);
  record[1] = static_cast<uint8_t>(flags);
  record[2] = static_cast<uint8_t>(version >> 8);
  record[3] = static_cast<uint8_t>(version);
  return record;
}

TEST_F(ProgramTest, ReadsTheSmallestRealProgram) {
  MakeFunctionSet(u"nbrQFun", kFun1);
  ASSERT_EQ(Open(u"nbrQFun"), ERR_NONE);
  EXPECT_EQ(ProgramFlags(program_), kProgFullStack);
  EXPECT_EQ(ProgramVersion(program_), 0x2500);
  EXPECT_EQ(ProgramStepCount(program_), 2);
  EXPECT_EQ(ProgramSymbolText(program_, 0), u"FUN1");
  // The list is one longer than the program's symbols: "<not set>" follows the single name FUN1.
  EXPECT_EQ(ProgramLabelNames(program_), (std::vector<std::u16string>{u"FUN1", u"<not set>"}));
  EXPECT_EQ(Listing(), (std::vector<std::string>{"label  FUN1", "return"}));
  // The end marker is where walking stops. Index 2, the first past the two steps, and index 99
  // both give its position, and the step after it is the marker again, so a walk that goes too far
  // stays put.
  const uint32_t end = ProgramEndMarker(program_);
  EXPECT_EQ(ProgramStepAt(program_, 2), end);
  EXPECT_EQ(ProgramStepAt(program_, 99), end);
  EXPECT_EQ(ProgramNextStep(program_, end), end);
  EXPECT_EQ(ProgramStepIndex(program_, ProgramStepAt(program_, 1)), 1);
  // Only the "nbrQ" in front is dropped for display; a name without it comes back whole.
  EXPECT_EQ(ProgramDisplayName(u"nbrQFun"), u"Fun");
  EXPECT_EQ(ProgramDisplayName(u"Plain"), u"Plain");
}

TEST_F(ProgramTest, VersionsAndTheFlagReadingRule) {
  struct Case {
    uint16_t version, flags;
    Status status;
    // Flags expected after opening, which can differ from the stored ones; 0 is a filler where the
    // version is refused.
    uint16_t read;
  };
  // Acceptance is no plain upper limit: 0x2200 is refused while 0x2100 and 0x2300 open. The
  // version also decides which flag bits count: 0x0014 is read as 0x0004 at version 0x2100 but
  // whole at 0x2300, and at 0x1000 the stored 0x00FF is read as 0x000D.
  const Case cases[] = {
      {0x2200, 0x0004, ERR_PROG_INCOMPATIBLE, 0}, {0x2090, 0x0004, ERR_NONE, 0x0004},
      {0x2100, 0x0014, ERR_NONE, 0x0004},         {0x2300, 0x0014, ERR_NONE, 0x0014},
      {0x1000, 0x00FF, ERR_NONE, 0x000D},         {0x9999, 0, ERR_PROG_INCOMPATIBLE, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a name of its own, nbrQv0, nbrQv1 and so on. The names are plain ASCII, so
    // widening them character by character is enough.
    std::string name = "nbrQv" + std::to_string(n++);
    std::u16string wide(name.begin(), name.end());
    MakeFunctionSet(wide, WithVersion(kFun1, c.version, c.flags));
    EXPECT_EQ(Open(wide), c.status) << std::hex << c.version;
    // ERR_NONE is zero, so the flags are asked for only when the case expects the program to open.
    if (!c.status) {
      EXPECT_EQ(ProgramFlags(program_), c.read) << std::hex << c.version;
    }
  }
}

TEST_F(ProgramTest, SavingAChangedOldRecordUpgradesIt) {
  MakeFunctionSet(u"nbrQOld", WithVersion(kFun1, 0x1400, 0x0004));
  ASSERT_EQ(Open(u"nbrQOld"), ERR_NONE);
  // A single edit is enough to make the close write the record in the current version. The
  // reopened program then carries kProgUpgraded beside the flag it had.
  ASSERT_EQ(ProgramSetLabelButton(program_, 0, 3), ERR_NONE);
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  ASSERT_EQ(Open(u"nbrQOld"), ERR_NONE);
  EXPECT_EQ(ProgramVersion(program_), kProgramVersion);
  EXPECT_EQ(ProgramFlags(program_), kProgFullStack | kProgUpgraded);

  // An unchanged record keeps its version.
  MakeFunctionSet(u"nbrQOld2", WithVersion(kFun1, 0x2100, 0x0004));
  ASSERT_EQ(Open(u"nbrQOld2"), ERR_NONE);
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  ASSERT_EQ(Open(u"nbrQOld2"), ERR_NONE);
  EXPECT_EQ(ProgramVersion(program_), 0x2100);
}

// What the editor leaves with: a save that keeps the program open, changes
// judged by what the file holds, and a close that writes nothing.
TEST_F(ProgramTest, SavingWritesNowAndKeepsTheProgramOpenWhateverHappens) {
  Create();
  // The name is copied while the program is open, because it is still needed for reading the file
  // after program_ has been discarded.
  const std::u16string name = ProgramInfo(program_).name;
  const std::vector<uint8_t> file = FileBytes(name);
  EXPECT_FALSE(ProgramHasChanges(program_));
  ASSERT_EQ(ProgramInsertStep(program_, 1, 20), ERR_NONE);
  EXPECT_TRUE(ProgramHasChanges(program_));
  ASSERT_EQ(ProgramDeleteStep(program_, 1), ERR_NONE);
  EXPECT_FALSE(ProgramHasChanges(program_)) << "the same bytes back are no change";
  ASSERT_EQ(ProgramSetVariable(program_, 3, 2.5), ERR_NONE);
  EXPECT_TRUE(ProgramHasChanges(program_));

  // A full disk: the program stays open as it was, the file as it was.
  host::AtomicFileSetWriteHook([](int, const void*, size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  });
  // The save hands the errno value on as its status.
  EXPECT_EQ(ProgramSave(program_), static_cast<Status>(ENOSPC));
  // The hook stays in force until it is replaced, so it has to go before the save below that must
  // succeed.
  host::AtomicFileSetWriteHook(nullptr);
  EXPECT_EQ(FileBytes(name), file);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"label  FUN1", "return"}));
  EXPECT_EQ(ProgramGetVariable(program_, 3), 2.5);
  EXPECT_TRUE(ProgramHasChanges(program_));
  // This step is the third one counted after reopening: label, the inserted step, return.
  ASSERT_EQ(ProgramInsertStep(program_, 1, 20), ERR_NONE) << "still editable";

  ASSERT_EQ(ProgramSave(program_), ERR_NONE);
  EXPECT_FALSE(ProgramHasChanges(program_));
  const std::vector<uint8_t> saved = FileBytes(name);
  EXPECT_NE(saved, file);
  // Set after the successful save and before the discard, so variable 4 must read 0 again at the
  // end, while variable 3, set before the save, keeps 2.5.
  ASSERT_EQ(ProgramSetVariable(program_, 4, 1.0), ERR_NONE);
  ProgramDiscard(program_);
  program_ = nullptr;
  EXPECT_EQ(FileBytes(name), saved) << "a discarded program writes nothing";
  ASSERT_EQ(Open(name), ERR_NONE);
  EXPECT_EQ(ProgramStepCount(program_), 3);
  EXPECT_EQ(ProgramGetVariable(program_, 3), 2.5);
  EXPECT_EQ(ProgramGetVariable(program_, 4), 0.0);
}

TEST_F(ProgramTest, RecordsThatCannotBeWalkedAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
  };
  // Copies kFun1 and changes one byte, so that each case breaks a single rule and the rest of the
  // record stays well formed.
  auto patched = [](size_t at, uint8_t value) {
    std::vector<uint8_t> r = kFun1;
    r[at] = value;
    return r;
  };
  std::vector<uint8_t> unterminated = kFun1;
  unterminated.back() = 'X';  // "FUN1X" without its zero
  // RETURN sits at byte 17 with the end marker right behind it at byte 18, so any step there
  // longer than one byte runs over the marker.
  std::vector<uint8_t> crossing = kFun1;
  crossing[17] = 16;  // RETURN becomes =const, 10 bytes long, past the end marker
  // The counts are checked against what the 24 bytes can hold: a code length of 0xF0 claims 240
  // bytes, and a symbol count of 2 finds just the one text "FUN1". A symbol count of 0xFF is 255,
  // one over the limit.
  const Case cases[] = {
      {"code length past the record", patched(5, 0xF0)},
      {"end marker missing", patched(18, 0x00)},
      {"a step running past the end marker", crossing},
      {"symbol text without its terminator", unterminated},
      {"more symbols than texts", patched(7, 0x02)},
      {"symbol count over 254", patched(7, 0xFF)},
      {"string count with no texts", patched(9, 0x01)},
      {"too short for a header", std::vector<uint8_t>(kFun1.begin(), kFun1.begin() + 8)},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "nbrQBad" + std::to_string(n++);
    std::u16string wide(name.begin(), name.end());
    MakeFunctionSet(wide, c.record);
    EXPECT_EQ(Open(wide), ERR_DB_CORRUPT) << c.what;
    // A refused record must leave no half-opened program behind.
    EXPECT_EQ(program_, nullptr) << c.what;
  }
}

TEST_F(ProgramTest, VariablesRecordLayout) {
  MakeFunctionSet(u"nbrQVars", kFun1);
  ASSERT_EQ(Open(u"nbrQVars"), ERR_NONE);
  EXPECT_EQ(ProgramGetVariable(program_, 40), 0);
  ASSERT_EQ(ProgramSetVariable(program_, 40, 2.5), ERR_NONE);
  Handle h = RecordQuery(ProgramDatabase(program_), 1);
  ASSERT_NE(h, nullptr);
  const uint8_t* r = static_cast<const uint8_t*>(HandleLock(h));
  // The record is a 16-bit count of bitmap words, the 32-bit words, then 8 bytes for each stored
  // value. Variable 40 falls in word 1 (40 / 32) at bit 8 (40 - 32), hence two words, the second
  // 00 00 01 00, and 2 + 8 + 8 = 18 bytes in all.
  const std::vector<uint8_t> expected = {0x00, 0x02, 0, 0, 0, 0, 0x00, 0x00, 0x01, 0x00,
                                         0x40, 0x04, 0, 0, 0, 0, 0, 0};  // 2.5 big-endian
  EXPECT_EQ(std::vector<uint8_t>(r, r + HandleSize(h)), expected);
  HandleUnlock(h);

  ASSERT_EQ(ProgramSetVariable(program_, 5, 5.5), ERR_NONE);
  ASSERT_EQ(ProgramSetVariable(program_, 3, 3.5), ERR_NONE);
  ASSERT_EQ(ProgramSetVariable(program_, 200, 200.5), ERR_NONE);  // grows the bitmap
  ASSERT_EQ(ProgramSetVariable(program_, 5, -5), ERR_NONE);        // replaces in place
  // Variables 4 and 1003 were not stored: 4 has a clear bit within the bitmap and 1003 lies beyond
  // its seven words, and both read as 0.
  for (auto [n, v] : {std::pair{40, 2.5}, {5, -5.0}, {3, 3.5}, {200, 200.5}, {4, 0.0}, {1003, 0.0}})
    EXPECT_EQ(ProgramGetVariable(program_, n), v) << n;
  // The record is asked for again, since the stores have changed its size since the last look.
  h = RecordQuery(ProgramDatabase(program_), 1);
  r = static_cast<const uint8_t*>(HandleLock(h));
  // Variable 200 is in word 6 (200 / 32), so seven words are needed. With the four values of 3, 5,
  // 40 and 200 that makes 2 + 28 + 32 = 62 bytes, and the first value starts at byte 30.
  EXPECT_EQ(HandleSize(h), 2u + 4 * 7 + 8 * 4);
  EXPECT_EQ(r[1], 7);  // seven bitmap words for variable 200
  // Values in ascending variable order: 3 before 5.
  EXPECT_EQ(r[2 + 28], 0x40);  // 3.5 = 40 0C ...
  EXPECT_EQ(r[2 + 28 + 1], 0x0C);
  HandleUnlock(h);

  // They survive closing; then CLRVARS-style clearing removes the record.
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  ASSERT_EQ(Open(u"nbrQVars"), ERR_NONE);
  EXPECT_EQ(ProgramGetVariable(program_, 200), 200.5);
  ASSERT_EQ(ProgramClearVariables(program_), ERR_NONE);
  EXPECT_EQ(ProgramGetVariable(program_, 200), 0);

  // A read-only program refuses stores.
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  ASSERT_EQ(Open(u"nbrQVars", kDbModeReadOnly), ERR_NONE);
  EXPECT_EQ(ProgramSetVariable(program_, 1, 1), ERR_DB_READ_ONLY);
  // The number is judged before the access mode: -1 gives the index error even though the program
  // is read-only.
  EXPECT_EQ(ProgramSetVariable(program_, -1, 1), ERR_DB_INDEX);
}

// The places of the variables in record 1 are worked out once and kept: every
// way the record changes (a value replaced, one added below or above the
// others, the bitmap grown, the record cleared, removed, resized or remade
// through the store itself) must be followed, so every read agrees with what
// was stored, and with the record read again after closing.
TEST_F(ProgramTest, VariableTableFollowsEveryChangeOfRecordOne) {
  MakeFunctionSet(u"nbrQTable", kFun1);
  ASSERT_EQ(Open(u"nbrQTable"), ERR_NONE);
  // What each variable should read as; a number that is absent stands for 0, so clearing the map
  // matches an emptied record.
  std::map<int, double> model;
  auto expectModel = [&](const std::string& after) {
    // Every number is read after every step, because one wrong place would shift the values of
    // other variables too. -1 and 1004 lie just outside the numbers stored here and must read as
    // 0.
    for (int n = -1; n <= 1004; ++n) {
      const auto it = model.find(n);
      ASSERT_EQ(ProgramGetVariable(program_, n), it == model.end() ? 0.0 : it->second) << n << " after " << after;
    }
  };
  auto store = [&](int n, double v) {
    // A failed ASSERT leaves only this lambda, so the model is not updated for a store that was
    // refused.
    ASSERT_EQ(ProgramSetVariable(program_, n, v), ERR_NONE) << n;
    model[n] = v;
  };
  struct Step {
    const char* what;
    std::function<void()> run;
  };
  // Lets some steps change record 1 directly, without going through the program's variable calls.
  OpenDatabase* db = ProgramDatabase(program_);
  // The steps run in order on one program, each starting from the record the last one left.
  // Cutting to 7 bytes, for example, hits the 18-byte record of variable 40, whose two bitmap
  // words alone end at byte 10, so everything reads as 0 until the next store.
  const Step steps[] = {
      {"the first store makes the record", [&] { store(23, 1.5); }},
      {"a value replaced in place", [&] { store(23, -7); }},
      {"one added below, moving the other", [&] { store(17, 8); }},
      {"one added above", [&] { store(24, 3); }},
      {"the bitmap grown", [&] { store(1003, 42); }},
      {"one added below all, in the first word", [&] { store(0, 0.25); }},
      {"values replaced after the growth", [&] { store(17, 9); store(1003, 43); store(0, 0.5); }},
      {"cleared", [&] { ASSERT_EQ(ProgramClearVariables(program_), ERR_NONE); model.clear(); }},
      {"stored again after clearing", [&] { store(24, 11); store(5, 12); }},
      {"record 1 removed through the store",
       [&] { ASSERT_EQ(RecordRemove(db, 1), ERR_NONE); model.clear(); }},
      {"made again", [&] { store(40, 2.5); }},
      {"record 1 cut short through the store (no longer holds its values)",
       [&] { ASSERT_EQ(RecordResize(db, 1, 7), ERR_NONE); model.clear(); }},
      {"a store rebuilds the damaged record", [&] { store(3, 3.5); store(3, 4.5); }},
  };
  for (const Step& step : steps) {
    step.run();
    expectModel(step.what);
  }
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  ASSERT_EQ(Open(u"nbrQTable"), ERR_NONE);
  expectModel("closing and opening again");
}

TEST_F(ProgramTest, BreakpointsKeepDescendingOrderAndAreWrittenAtClose) {
  Create();
  for (int i = 0; i < 12; ++i) ProgramInsertStep(program_, 1, 20);  // enough steps
  const std::u16string name = ProgramInfo(program_).name;
  // Toggled out of order on purpose, so the descending list shows that the program sorts them.
  for (int index : {5, 10, 7}) ASSERT_EQ(ProgramToggleBreakpoint(program_, index), ERR_NONE);
  EXPECT_EQ(ProgramBreakpoints(program_), (std::vector<uint16_t>{10, 7, 5}));
  EXPECT_TRUE(ProgramIsBreakpoint(program_, ProgramStepAt(program_, 7)));
  EXPECT_FALSE(ProgramIsBreakpoint(program_, ProgramStepAt(program_, 6)));
  ASSERT_EQ(CloseProgram(), ERR_NONE);

  ASSERT_EQ(Open(name), ERR_NONE);
  Handle block = DbGetAppInfo(ProgramDatabase(program_));
  ASSERT_NE(block, nullptr);
  const uint8_t* b = static_cast<const uint8_t*>(HandleLock(block));
  // A 16-bit count comes first, then the step indices in the same descending order, high byte
  // first: 3, then 10, 7 and 5.
  EXPECT_EQ(std::vector<uint8_t>(b, b + HandleSize(block)),
            (std::vector<uint8_t>{0x00, 0x03, 0x00, 0x0A, 0x00, 0x07, 0x00, 0x05}));
  HandleUnlock(block);
  ASSERT_EQ(ProgramLoadBreakpoints(program_), ERR_NONE);
  EXPECT_EQ(ProgramBreakpoints(program_), (std::vector<uint16_t>{10, 7, 5}));
  // Toggling an index that is already set takes it out.
  ASSERT_EQ(ProgramToggleBreakpoint(program_, 7), ERR_NONE);
  EXPECT_EQ(ProgramBreakpoints(program_), (std::vector<uint16_t>{10, 5}));
  ProgramClearBreakpoints(program_);
  ASSERT_EQ(CloseProgram(), ERR_NONE);

  ASSERT_EQ(Open(name), ERR_NONE);
  block = DbGetAppInfo(ProgramDatabase(program_));
  ASSERT_NE(block, nullptr);
  // Clearing all breakpoints leaves a block with just its count, not a missing block.
  EXPECT_EQ(HandleSize(block), 2u);  // the empty block 00 00
}

TEST_F(ProgramTest, LabelTableUsesTheLastLabelOfASymbol) {
  Create();
  ProgramBuilder b(program_);
  b.Label(u"A").Key({20}).Label(u"B");
  // Taken before the step is added, the count is the index the new step will get. B is expected at
  // step 2, so this one is step 3.
  int second = ProgramStepCount(program_);
  b.Step(step::kLabel);
  ProgramSetLabelRef(program_, second, b.SymbolOf(u"A"));  // a second LABEL naming A
  // The table is built after the label reference is set, so that it sees both labels naming A; the
  // later one wins.
  ASSERT_EQ(ProgramBuildLabelTable(program_), ERR_NONE);
  EXPECT_EQ(ProgramLabelTarget(program_, b.SymbolOf(u"A")), ProgramStepAt(program_, second));
  EXPECT_EQ(ProgramLabelTarget(program_, b.SymbolOf(u"B")), ProgramStepAt(program_, 2));
  // Symbol 200 has no label in this program, so there is no target.
  EXPECT_EQ(ProgramLabelTarget(program_, 200), kNoPosition);
}

}  // namespace
