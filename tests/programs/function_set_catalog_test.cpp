/*
 * Exercises the sorted list of function sets that is read from the store's folders plus one
 * built-in set, and the copying of sets within the store. The first query after a drop builds the
 * list, so a typical test writes databases straight to the store, asks for a count or a row to get
 * them listed, then changes the list and checks rows, posted notices and files. A database made
 * after that first query stays unknown until it is added or the list is dropped, which makes the
 * order of creation and first query matter. Comparing the rows with those of a fresh build shows
 * whether step-by-step changes kept list and store in agreement.
 */
#include "programs/function_set_catalog.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "host/sys/atomic_file.h"
#include "tests/programs/program_fixture.h"

namespace {

// "label  FUN1", "return": two steps.
const std::vector<uint8_t> kTwoSteps = {0x00, 0x04, 0x25, 0x00, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0xFF, 0x00,
                                        0x00, 0x26, 0x00, 0x00, 0x00, 0x2A, 0xFF, 0x46, 0x55, 0x4E, 0x31, 0x00};

// Takes the record by value, so kTwoSteps itself is never altered. The version sits in bytes 2 and
// 3, high byte first: 0x2310 is written as 0x23, 0x10.
std::vector<uint8_t> WithVersion(std::vector<uint8_t> record, uint16_t version) {
  record[2] = static_cast<uint8_t>(version >> 8);
  record[3] = static_cast<uint8_t>(version);
  return record;
}

// Cuts each UTF-16 unit down to one char, which keeps the text intact only for ASCII, as the names
// used here are.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// Adds a clean catalogue and a notice recorder to the program fixture. The catalogue is shared
// state that outlives a test object, so both SetUp and TearDown reset it.
class CatalogTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    CatalogDrop();
    CatalogHoldNotices(false);
    // Registered after the drop, so notices_ starts with nothing from the reset itself.
    ASSERT_EQ(NotifyRegister(kChannelCatalogue, this, &CatalogTest::Heard), ERR_NONE);
  }
  void TearDown() override {
    // The hooks go first: a test that stopped early at a failed ASSERT may have left one in place,
    // and the cleanup below would then run with failing allocations or writes.
    MemSetAllocationHookForTesting(nullptr);
    host::AtomicFileSetWriteHook(nullptr);
    CatalogDrop();
    CatalogHoldNotices(false);
    // The registration holds a pointer to this object, so it has to end before the object is
    // destroyed.
    NotifyUnregister(kChannelCatalogue, this);
    ProgramTest::TearDown();
  }

  // Static because the registration takes a plain function; the object comes back through self,
  // which is the pointer given to NotifyRegister.
  static int Heard(void* self, int, uint32_t what) {
    static_cast<CatalogTest*>(self)->notices_.push_back(what);
    return 1;
  }

  // A function set with one program record in any folder.
  uint32_t MakeSet(uint16_t folder, const std::u16string& name, const std::vector<uint8_t>& record = kTwoSteps) {
    // Uses EXPECT instead of ASSERT because ASSERT returns without a value and so cannot be used
    // in a function that returns an id.
    EXPECT_EQ(DbCreate(folder, name, kFunctionSetCreator, kFunctionSetType, false), ERR_NONE);
    const uint32_t id = DbFind(folder, name);
    OpenDatabase* db = DbOpen(folder, id, kDbModeReadWrite);
    EXPECT_NE(db, nullptr);
    if (!db) return id;
    uint16_t index = 0;
    // RecordNew reports the place of the new record through index, which RecordRelease needs
    // later. The bytes are copied while the handle is locked, and the lock is given up before the
    // record is released and the database closed.
    Handle h = RecordNew(db, &index, static_cast<uint32_t>(record.size()));
    std::copy(record.begin(), record.end(), static_cast<uint8_t*>(HandleLock(h)));
    HandleUnlock(h);
    RecordRelease(db, index, true);
    EXPECT_EQ(DbClose(db), ERR_NONE);
    return id;
  }

  // The catalogue as "name@folder steps", in order.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    // CatalogCount builds the list if there is none, so calling Rows is enough to trigger a build.
    // The built-in set shows up with -1 steps, as in "nbrQNumbrel Pro@0 -1".
    for (int32_t i = 0; i < CatalogCount(); ++i) {
      const CatalogEntry* e = CatalogEntryAt(i);
      rows.push_back(Narrow(e->name) + "@" + std::to_string(e->folder) + " " + std::to_string(e->steps));
    }
    return rows;
  }

  // What a fresh build from the store shows, to check that incremental
  // changes kept the catalogue where a rebuild would put it.
  std::vector<std::string> RebuiltRows() {
    CatalogDrop();
    return Rows();
  }

  // Looks with folder 0 preferred and discards the folder found. A miss gives -1, for which
  // CatalogEntryAt returns null, so callers can catch it with a null check.
  int32_t IndexOf(const std::u16string& name) {
    uint16_t folder = 0;
    return CatalogFind(name, &folder);
  }

  // Returns a set because a directory is listed in no particular order. Any regular file counts,
  // so a leftover of a failed write shows up as well as a database.
  std::set<std::string> FilesIn(uint16_t folder) {
    std::set<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(StoreFolderPath(folder)))
      if (e.is_regular_file()) files.insert(e.path().filename().string());
    return files;
  }

  // Record contents and the application-info block of a database.
  struct Contents {
    std::vector<std::vector<uint8_t>> records;
    std::vector<uint8_t> appInfo;
    // Compares both members, so a single EXPECT_EQ covers all record bytes and the
    // application-info block.
    bool operator==(const Contents&) const = default;
  };
  Contents Read(uint16_t folder, uint32_t id) {
    Contents c;
    OpenDatabase* db = DbOpen(folder, id, kDbModeReadOnly);
    EXPECT_NE(db, nullptr);
    if (!db) return c;
    // Copies the bytes out while the handle is locked, so the result stays usable after the
    // database is closed.
    auto bytes = [](Handle h) {
      const auto* p = static_cast<const uint8_t*>(HandleLock(h));
      std::vector<uint8_t> v(p, p + HandleSize(h));
      HandleUnlock(h);
      return v;
    };
    for (uint16_t i = 0; i < DbNumRecords(db); ++i) c.records.push_back(bytes(RecordQuery(db, i)));
    // A database without the block leaves appInfo empty, which makes "no block" compare equal only
    // to no block or an empty one.
    if (Handle info = DbGetAppInfo(db)) c.appInfo = bytes(info);
    DbClose(db);
    return c;
  }

  // What each notice carried, in order of arrival: a row index, or kCatalogAll when the whole
  // order may have changed.
  std::vector<uint32_t> notices_;
};

// The built-in set has no database: its id is 0 and its step count -1. That count is what tells it
// from an empty set, since CatalogInfoText gives "built-in" for -1 but "0 steps" for 0.
TEST_F(CatalogTest, EmptyStoreListsOnlyTheBuiltInSet) {
  ASSERT_EQ(CatalogCount(), 1);
  const CatalogEntry* e = CatalogEntryAt(0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->folder, 0);
  EXPECT_EQ(e->id, 0u);
  EXPECT_EQ(e->steps, -1);
  EXPECT_TRUE(IsBuiltInSetName(e->name));
  EXPECT_EQ(ProgramDisplayName(e->name), u"Numbrel Pro");
  EXPECT_EQ(CatalogVersionText(e->version), u"v2.5");
  EXPECT_EQ(CatalogInfoText(e->steps), u"built-in");

  uint16_t folder = 9;
  uint32_t id = 9;
  std::u16string name;
  EXPECT_EQ(CatalogGet(0, &folder, &id, &name), ERR_NONE);
  EXPECT_EQ(name, kBuiltInSetName);
  // With one row, index 1 is the first one past the end. CatalogGet answers a bad index with an
  // error, CatalogEntryAt with null.
  EXPECT_EQ(CatalogGet(1, &folder, &id, &name), ERR_DB_INDEX);
  EXPECT_EQ(CatalogGet(-1, &folder, &id, &name), ERR_DB_INDEX);
  EXPECT_EQ(CatalogEntryAt(1), nullptr);
  EXPECT_EQ(CatalogEntryAt(-1), nullptr);
  // The whole stored name has to match, with its prefix and in the same case.
  EXPECT_FALSE(IsBuiltInSetName(u"nbrQnumbrel Pro"));
  EXPECT_FALSE(IsBuiltInSetName(u"Numbrel Pro"));
  EXPECT_TRUE(notices_.empty()) << "building is quiet";
}

// The folder has no part in the order: "nbrQProg 1" of folder 1 comes before the sets of folder 0.
// The built-in set leads here only because N sorts before P.
TEST_F(CatalogTest, BuildListsEveryFunctionSetInNaturalOrder) {
  MakeSet(0, u"nbrQProg 10");
  MakeSet(0, u"nbrQProg 9");
  MakeSet(1, u"nbrQProg 1");
  // Not a function set: another creator.
  ASSERT_EQ(DbCreate(0, u"nbrQOther", FourCC("xxxx"), kFunctionSetType, false), ERR_NONE);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"nbrQNumbrel Pro@0 -1", "nbrQProg 1@1 2", "nbrQProg 9@0 2",
                                              "nbrQProg 10@0 2"}));
  // The ids are the store's: each entry opens its own file.
  for (int32_t i = 1; i < CatalogCount(); ++i) {
    uint16_t folder;
    uint32_t id;
    std::u16string name, header;
    // The loop starts at row 1 because row 0 is the built-in set, which has no file for DbInfo to
    // read.
    ASSERT_EQ(CatalogGet(i, &folder, &id, &name), ERR_NONE);
    ASSERT_EQ(DbInfo(folder, id, &header, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr),
              ERR_NONE);
    EXPECT_EQ(header, name);
  }
}

TEST_F(CatalogTest, NaturalOrderOfNames) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    // The expected sign of comparing a with b; swapping the two must give the opposite sign.
    int sign;
  };
  const Case cases[] = {
      {u"Prog 2", u"Prog 10", -1},    // numbers by value
      {u"Prog 12", u"Prog 13", -1},   // same length: digit by digit
      {u"Prog A", u"Prog 1", -1},     // a digit sorts after a non-digit
      {u"Prog", u"Prog 1", -1},       // a prefix first
      {u"Prog", u"Prog ", -1},
      {u"Prog", u"prog", -1},         // case counts: upper case first
      {u"Prog 1", u"Prog 1", 0},
      {u"", u"", 0},
      {u"", u"a", -1},
      {u"Prog 007", u"Prog 7", 1},    // a longer run sorts later
      {u"Prog 10a", u"Prog 10b", -1}, // equal numbers: go on after them
      {u"x12", u"x12y", -1},
      {u"a2b10", u"a2b9", 1},
      {u"nbrQNumbrel Pro", u"nbrQProg 1", -1},
  };
  for (const Case& c : cases) {
    // Both directions are checked, since sorting needs a comparison that agrees with itself when
    // its arguments are swapped.
    const int forward = CatalogCompareNames(c.a, c.b), backward = CatalogCompareNames(c.b, c.a);
    // Only the sign of the result counts, so it is reduced first: 5 gives 1 - 0 = 1, and -5 gives
    // 0 - 1 = -1.
    EXPECT_EQ((forward > 0) - (forward < 0), c.sign) << Narrow(c.a) << " vs " << Narrow(c.b);
    EXPECT_EQ((backward > 0) - (backward < 0), -c.sign) << Narrow(c.b) << " vs " << Narrow(c.a);
  }
}

TEST_F(CatalogTest, RowTextsOfVersionsAndSteps) {
  Create();  // "nbrQProg 1": label FUN1, return
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  MakeSet(0, u"nbrQOld", WithVersion(kTwoSteps, 0x2310));
  const CatalogEntry* made = CatalogEntryAt(IndexOf(u"nbrQProg 1"));
  // If the set were not listed, IndexOf would give -1 and the entry would be null, so this stops
  // the test before the pointer is used.
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(CatalogInfoText(made->steps), u"2 steps");
  EXPECT_EQ(CatalogVersionText(made->version), u"v2.5");
  const CatalogEntry* old = CatalogEntryAt(IndexOf(u"nbrQOld"));
  ASSERT_NE(old, nullptr);
  // The text shows the top two hex digits of the version, so 0x2310 reads v2.3 and its low byte
  // 0x10 is not shown.
  EXPECT_EQ(CatalogVersionText(old->version), u"v2.3");
  EXPECT_EQ(CatalogVersionText(0x1400), u"v1.4");
  EXPECT_EQ(CatalogInfoText(0), u"0 steps");
}

// Only an ending of " cpy" with optional digits counts as a copy mark. Its number goes up by one,
// from 9 to 10 for instance, but 65535 and anything larger go back to 1. The result is held to 19
// characters: "nbrQAbcdefghij cpy9" loses its j to make room for " cpy10".
TEST_F(CatalogTest, CopyNames) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"nbrQProg 1", u"nbrQProg 1 cpy"},
      {u"nbrQProg 1 cpy", u"nbrQProg 1 cpy1"},
      {u"nbrQProg 1 cpy1", u"nbrQProg 1 cpy2"},
      {u"nbrQP cpy9", u"nbrQP cpy10"},
      {u"nbrQP cpy65535", u"nbrQP cpy1"},
      {u"nbrQP cpy99999999", u"nbrQP cpy1"},
      {u"nbrQA cpy B", u"nbrQA cpy B cpy1"},   // " cpy" in the middle
      {u"nbrQA cpy B cpy3", u"nbrQA cpy B cpy4"},
      {u"nbrQA cpyX", u"nbrQA cpyX cpy1"},
      {u"nbrQProg 12", u"nbrQProg 12 cpy"},     // digits alone are not a copy number
      // At 19 characters the front gives way and the ending stays whole.
      {u"nbrQAbcdefghijklmno", u"nbrQAbcdefghijk cpy"},
      {u"nbrQAbcdefghijk cpy", u"nbrQAbcdefghij cpy1"},
      {u"nbrQAbcdefghij cpy1", u"nbrQAbcdefghij cpy2"},
      {u"nbrQAbcdefghij cpy9", u"nbrQAbcdefghi cpy10"},
      {u"nbrQA name of thirty-one chars", u"nbrQA name of t cpy"},
  };
  for (const auto& [name, copy] : cases) EXPECT_EQ(Narrow(FunctionSetCopyName(name)), Narrow(copy)) << Narrow(name);
}

TEST_F(CatalogTest, DuplicateCopiesHeaderBreakpointsAndRecords) {
  Program* p = Create();
  ASSERT_EQ(ProgramSetVariable(p, 3, 2.5), ERR_NONE);  // record 1
  ASSERT_EQ(ProgramToggleBreakpoint(p, 1), ERR_NONE);  // the application-info block
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  const uint32_t source = DbFind(0, u"nbrQProg 1");
  // The two values test what a copy takes over: the version 7 comes through unchanged, while
  // 0x7008 arrives as 0x0008, without the 0x7000 bits.
  const uint16_t attributes = 0x7008, version = 7;
  ASSERT_EQ(DbSetInfo(0, source, nullptr, &attributes, &version, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr),
            ERR_NONE);
  const Contents original = Read(0, source);
  // Makes sure there is something to copy beyond the program record. Without a second record and
  // an application-info block, the comparison below would prove little.
  ASSERT_EQ(original.records.size(), 2u);
  ASSERT_FALSE(original.appInfo.empty());

  uint16_t folder = 9;
  uint32_t id = 0;
  std::u16string name;
  ASSERT_EQ(FunctionSetDuplicate(0, source, &folder, &id, &name), ERR_NONE);
  EXPECT_EQ(name, u"nbrQProg 1 cpy");
  EXPECT_EQ(folder, 0);
  EXPECT_EQ(DbFind(0, name), id);
  EXPECT_EQ(Read(0, id), original);
  uint16_t copiedAttributes = 0, copiedVersion = 0;
  uint32_t type = 0, creator = 0;
  std::u16string header;
  ASSERT_EQ(DbInfo(0, id, &header, &copiedAttributes, &copiedVersion, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr, &type, &creator),
            ERR_NONE);
  // The name stored inside the copy must be the new one, not the source's carried over with the
  // rest of the header.
  EXPECT_EQ(header, name);
  EXPECT_EQ(copiedAttributes, 0x0008);
  EXPECT_EQ(copiedVersion, 7);
  EXPECT_EQ(type, kFunctionSetType);
  EXPECT_EQ(creator, kFunctionSetCreator);
  EXPECT_EQ(Read(0, source), original) << "the source is left alone";

  // The copy is a working program with the breakpoint and the variable.
  ASSERT_EQ(Open(name, kDbModeReadOnly), ERR_NONE);
  ASSERT_EQ(ProgramLoadBreakpoints(program_), ERR_NONE);
  EXPECT_EQ(ProgramBreakpoints(program_), (std::vector<uint16_t>{1}));
  EXPECT_EQ(ProgramGetVariable(program_, 3), 2.5);
  ASSERT_EQ(CloseProgram(), ERR_NONE);

  // Later copies take the next free names.
  ASSERT_EQ(FunctionSetDuplicate(0, source, &folder, &id, &name), ERR_NONE);
  EXPECT_EQ(name, u"nbrQProg 1 cpy1");
  // The source is now the cpy1 copy, so its number goes on to 2 instead of a second " cpy" being
  // appended.
  ASSERT_EQ(FunctionSetDuplicate(0, id, &folder, &id, &name), ERR_NONE);
  EXPECT_EQ(name, u"nbrQProg 1 cpy2");
  EXPECT_EQ(FilesIn(0), (std::set<std::string>{"nbrQProg 1.pdb", "nbrQProg 1 cpy.pdb", "nbrQProg 1 cpy1.pdb",
                                               "nbrQProg 1 cpy2.pdb"}));
}

TEST_F(CatalogTest, DuplicateStaysInTheSourceFolderOrFallsBackToFolderZero) {
  const uint32_t source = MakeSet(1, u"nbrQCard");
  uint16_t folder = 9;
  uint32_t id = 0;
  std::u16string name;
  ASSERT_EQ(FunctionSetDuplicate(1, source, &folder, &id, &name), ERR_NONE);
  EXPECT_EQ(folder, 1);
  EXPECT_EQ(name, u"nbrQCard cpy");

  // Folder 1 refuses new files: the copy goes to folder 0, under a name of
  // its own although the source's is free there, and past the copy name
  // folder 1 already has.
  static std::string refused;
  // A lambda without captures can still use a static, and the hook has to be such a lambda. The
  // path is assigned here and not in the declaration because a static is initialised only once,
  // while the folder may differ on another run of the test.
  refused = StoreFolderPath(1);
  host::AtomicFileSetWriteHook([](int fd, const void* data, size_t n) -> ssize_t {
    // The hook sees only a descriptor. On Linux this link leads to the path of the open file,
    // whose parent folder decides whether the write is refused. If the link cannot be read, the
    // path is empty and the write goes through.
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::error_code error;
    if (std::filesystem::read_symlink(link, error).parent_path() == refused) {
      // Fails as write does on a full disk, with -1 and errno set.
      errno = ENOSPC;
      return -1;
    }
    return ::write(fd, data, n);
  });
  const std::set<std::string> before = FilesIn(1);
  ASSERT_EQ(FunctionSetDuplicate(1, source, &folder, &id, &name), ERR_NONE);
  host::AtomicFileSetWriteHook(nullptr);
  EXPECT_EQ(folder, 0);
  // "nbrQCard cpy" exists in folder 1 from the first copy, so the one that lands in folder 0
  // becomes cpy1.
  EXPECT_EQ(name, u"nbrQCard cpy1");
  EXPECT_EQ(Read(0, id), Read(1, source));
  EXPECT_EQ(FilesIn(1), before) << "nothing left behind in the refusing folder";
  std::set<std::string> names;
  // Cuts each row at the @, so two sets of the same name in different folders would fall together
  // and bring the count below four: the built-in set, the source and its two copies.
  for (const std::string& row : RebuiltRows()) names.insert(row.substr(0, row.find('@')));
  EXPECT_EQ(names.size(), 4u) << "every set has a name of its own";
}

// A name another folder holds is no free name: sets are found by name.
TEST_F(CatalogTest, CopiesAndNewProgramsTakeNoNameAnotherFolderHolds) {
  const uint32_t source = MakeSet(0, u"nbrQLoan");
  MakeSet(1, u"nbrQLoan cpy");
  MakeSet(1, u"nbrQProg 1");
  uint16_t folder = 9;
  uint32_t id = 0;
  std::u16string name;
  ASSERT_EQ(FunctionSetDuplicate(0, source, &folder, &id, &name), ERR_NONE);
  EXPECT_EQ(name, u"nbrQLoan cpy1");
  EXPECT_EQ(folder, 0);
  // The only "nbrQProg 1" is in folder 1, yet the new program has to pass over that number.
  Program* p = Create();
  EXPECT_EQ(ProgramInfo(p).name, u"nbrQProg 2");
  ASSERT_EQ(CloseProgram(), ERR_NONE);
}

// Every failure along the way, from the first allocation or file write to
// the last, leaves the store as it was.
TEST_F(CatalogTest, FailedDuplicateLeavesNoDatabaseBehind) {
  Program* p = Create();
  ASSERT_EQ(ProgramSetVariable(p, 3, 2.5), ERR_NONE);
  ASSERT_EQ(ProgramToggleBreakpoint(p, 1), ERR_NONE);
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  const uint32_t source = DbFind(0, u"nbrQProg 1");
  const std::set<std::string> before = FilesIn(0);
  const Contents original = Read(0, source);

  // Calls that may still succeed before the fault sets in. It is static so that the hooks, lambdas
  // without captures, can reach it.
  static int allowed;
  struct Fault {
    const char* what;
    void (*install)();
    void (*remove)();
  };
  const Fault faults[] = {
      {"allocation", [] { MemSetAllocationHookForTesting([](size_t) { return allowed-- > 0; }); },
       [] { MemSetAllocationHookForTesting(nullptr); }},
      {"file write",
       [] {
         host::AtomicFileSetWriteHook([](int fd, const void* data, size_t n) -> ssize_t {
           if (allowed-- > 0) return ::write(fd, data, n);
           errno = EIO;
           return -1;
         });
       },
       [] { host::AtomicFileSetWriteHook(nullptr); }},
  };
  for (const Fault& fault : faults) {
    int failures = 0;
    Status status = ERR_NONE;
    // Each round lets the fault set in one call later than the last. With a budget of 2, two calls
    // succeed and the third and all after it fail. The limit of 1000 ends the loop if the copy
    // never succeeds.
    for (int budget = 0; budget < 1000; ++budget) {
      allowed = budget;
      fault.install();
      uint16_t folder = 0;
      uint32_t id = 0;
      std::u16string name;
      status = FunctionSetDuplicate(0, source, &folder, &id, &name);
      // The hook is taken out before anything is checked, because reading and deleting databases
      // would run into it too.
      fault.remove();
      if (status == ERR_NONE) {
        EXPECT_EQ(Read(0, id), original) << fault.what;
        // Removes the finished copy so that the next kind of fault starts from the same files and
        // the same free name.
        ASSERT_EQ(DbDelete(0, id), ERR_NONE);
        break;
      }
      ++failures;
      EXPECT_EQ(FilesIn(0), before) << fault.what << " failing after " << budget;
    }
    EXPECT_EQ(status, ERR_NONE) << fault.what << ": never succeeded";
    // Shows that the fault really struck at several points. A hook that was never called would let
    // the very first round succeed, with no failures counted.
    EXPECT_GT(failures, 1) << fault.what;
  }
  EXPECT_EQ(Read(0, source), original);
}

TEST_F(CatalogTest, FindPrefersTheFolderThenTheLastEntryOfTheName) {
  MakeSet(0, u"nbrQSame");
  MakeSet(1, u"nbrQSame");
  MakeSet(1, u"nbrQOnly");
  // The folder works both ways: it goes in as the preferred one and comes back as the folder of
  // the entry found.
  uint16_t folder = 1;
  int32_t i = CatalogFind(u"nbrQSame", &folder);
  ASSERT_GE(i, 0);
  EXPECT_EQ(CatalogEntryAt(i)->folder, 1);
  EXPECT_EQ(folder, 1);
  folder = 0;
  i = CatalogFind(u"nbrQSame", &folder);
  ASSERT_GE(i, 0);
  EXPECT_EQ(CatalogEntryAt(i)->folder, 0);

  // No entry in folder 0: the last one of the name, and its folder.
  folder = 0;
  i = CatalogFind(u"nbrQOnly", &folder);
  ASSERT_GE(i, 0);
  EXPECT_EQ(Narrow(CatalogEntryAt(i)->name), "nbrQOnly");
  EXPECT_EQ(folder, 1);
  // No set lives in folder 5, so the preference cannot be met although two entries have the name.
  folder = 5;
  i = CatalogFind(u"nbrQSame", &folder);
  ASSERT_GE(i, 0);
  EXPECT_EQ(folder, CatalogEntryAt(i)->folder);
  EXPECT_EQ(Narrow(CatalogEntryAt(i)->name), "nbrQSame");
  // Entries of the same name stand next to each other in the sorted list, so looking at the one
  // row that follows is enough.
  EXPECT_TRUE(i + 1 == CatalogCount() || Narrow(CatalogEntryAt(i + 1)->name) != "nbrQSame") << "the last of them";

  // Names match exactly, case included; a miss leaves the folder alone.
  folder = 3;
  EXPECT_EQ(CatalogFind(u"nbrQsame", &folder), -1);
  EXPECT_EQ(CatalogFind(u"Same", &folder), -1);
  EXPECT_EQ(folder, 3);
  EXPECT_EQ(CatalogFind(kBuiltInSetName, &folder), 0);
  EXPECT_EQ(folder, 0);
}

TEST_F(CatalogTest, AddKeepsNaturalOrderAndSaysWhatChanged) {
  MakeSet(0, u"nbrQP 2");
  // Asking for the count builds the list now, so the sets made below are not in it and have to
  // come in through CatalogAdd.
  ASSERT_EQ(CatalogCount(), 2);

  // In order where it is put: only its row is announced.
  const uint32_t q = MakeSet(0, u"nbrQQ");
  int32_t at = -5;
  // An index equal to the count is allowed and puts the entry at the end.
  ASSERT_EQ(CatalogAdd(2, 0, q, u"nbrQQ", &at), ERR_NONE);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(notices_, (std::vector<uint32_t>{2}));
  EXPECT_EQ(CatalogEntryAt(2)->steps, 2) << "added entries are read at once";

  // Put after its row (as a duplicate is): sorted again, every row announced.
  notices_.clear();
  const uint32_t p10 = MakeSet(0, u"nbrQP 10");
  // Index 1 is in front of "nbrQP 2", but 10 sorts after 2, so the entry moves on to row 2. The
  // last argument reports where it ended up, not where it was put.
  ASSERT_EQ(CatalogAdd(1, 0, p10, u"nbrQP 10", &at), ERR_NONE);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(notices_, (std::vector<uint32_t>{kCatalogAll}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"nbrQNumbrel Pro@0 -1", "nbrQP 2@0 2", "nbrQP 10@0 2", "nbrQQ@0 2"}));
  EXPECT_EQ(Rows(), RebuiltRows());

  notices_.clear();
  // With four rows, 4 is the last place an entry can be put and 5 is past it.
  EXPECT_EQ(CatalogAdd(5, 0, p10, u"nbrQP 10"), ERR_DB_INDEX);
  EXPECT_EQ(CatalogAdd(-1, 0, p10, u"nbrQP 10"), ERR_DB_INDEX);
  EXPECT_EQ(CatalogCount(), 4);
  EXPECT_TRUE(notices_.empty());
}

TEST_F(CatalogTest, AddOfASetTheFirstBuildAlreadyFoundListsItOnce) {
  Create();  // made before the catalogue is first used
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  const uint32_t id = DbFind(0, u"nbrQProg 1");
  int32_t at = -1;
  // CatalogCount() is itself the first use here: it builds two rows, the new set already among
  // them. The call then asks for place 2, but the entry stays at row 1 and that row is reported.
  ASSERT_EQ(CatalogAdd(CatalogCount(), 0, id, u"nbrQProg 1", &at), ERR_NONE);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"nbrQNumbrel Pro@0 -1", "nbrQProg 1@0 2"}));
  EXPECT_EQ(at, 1);
  // A pending rename of it then leaves exactly one row, under the new name.
  ASSERT_EQ(CatalogRename(at, u"nbrQAdder"), ERR_NONE);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"nbrQAdder@0 2", "nbrQNumbrel Pro@0 -1"}));
  EXPECT_EQ(Rows(), RebuiltRows());
}

TEST_F(CatalogTest, DuplicateThenAddAfterTheRow) {
  MakeSet(0, u"nbrQProg 1");
  MakeSet(0, u"nbrQProg 2");
  const int32_t row = IndexOf(u"nbrQProg 1");
  uint16_t folder;
  uint32_t id, newId;
  ASSERT_EQ(CatalogGet(row, &folder, &id, nullptr), ERR_NONE);
  for (int copy = 0; copy < 2; ++copy) {
    uint16_t newFolder;
    std::u16string name;
    ASSERT_EQ(FunctionSetDuplicate(folder, id, &newFolder, &newId, &name), ERR_NONE);
    int32_t at = -1;
    // The row of the source stays valid since both copies sort after it. The second copy is put in
    // front of the first, and sorting moves it behind, as "cpy" is a prefix of "cpy1". That is why
    // the check below uses the row handed back.
    ASSERT_EQ(CatalogAdd(row + 1, newFolder, newId, name, &at), ERR_NONE);
    EXPECT_EQ(CatalogEntryAt(at)->id, newId);
  }
  EXPECT_EQ(Rows(), (std::vector<std::string>{"nbrQNumbrel Pro@0 -1", "nbrQProg 1@0 2", "nbrQProg 1 cpy@0 2",
                                              "nbrQProg 1 cpy1@0 2", "nbrQProg 2@0 2"}));
  EXPECT_EQ(Rows(), RebuiltRows());
}

TEST_F(CatalogTest, RenameKeepsCatalogueAndStoreInStep) {
  const uint32_t one = MakeSet(0, u"nbrQProg 1");
  MakeSet(0, u"nbrQProg 2");
  ASSERT_EQ(CatalogCount(), 3);
  ASSERT_EQ(CatalogRename(IndexOf(u"nbrQProg 1"), u"nbrQZeta"), ERR_NONE);
  EXPECT_EQ(notices_, (std::vector<uint32_t>{kCatalogAll}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"nbrQNumbrel Pro@0 -1", "nbrQProg 2@0 2", "nbrQZeta@0 2"}));
  // Renaming changes the name and the place in the list, while the id stays the same.
  EXPECT_EQ(CatalogEntryAt(2)->id, one);
  EXPECT_EQ(DbFind(0, u"nbrQZeta"), one);
  // DbFind answers 0 for a name it does not have.
  EXPECT_EQ(DbFind(0, u"nbrQProg 1"), 0u);
  EXPECT_EQ(Rows(), RebuiltRows());

  // Refused renames change nothing on either side.
  notices_.clear();
  EXPECT_NE(CatalogRename(IndexOf(u"nbrQZeta"), u"nbrQProg 2"), ERR_NONE);  // the name is taken
  EXPECT_NE(CatalogRename(0, u"nbrQBuilt"), ERR_NONE);                        // the built-in set has no file
  EXPECT_EQ(CatalogRename(3, u"nbrQX"), ERR_DB_INDEX);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"nbrQNumbrel Pro@0 -1", "nbrQProg 2@0 2", "nbrQZeta@0 2"}));
  EXPECT_EQ(FilesIn(0), (std::set<std::string>{"nbrQProg 2.pdb", "nbrQZeta.pdb"}));
  EXPECT_TRUE(notices_.empty());
}

TEST_F(CatalogTest, DeleteRemovesTheFileAndTheRow) {
  MakeSet(0, u"nbrQA");
  MakeSet(0, u"nbrQB");
  MakeSet(0, u"nbrQC");
  ASSERT_EQ(CatalogCount(), 4);
  const int32_t b = IndexOf(u"nbrQB");
  ASSERT_EQ(CatalogDelete(b), ERR_NONE);
  // The notice carries the index the row had before it went, here 1. The order of the remaining
  // rows is unchanged, so kCatalogAll is not posted.
  EXPECT_EQ(notices_, (std::vector<uint32_t>{static_cast<uint32_t>(b)}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"nbrQA@0 2", "nbrQC@0 2", "nbrQNumbrel Pro@0 -1"}));
  EXPECT_EQ(FilesIn(0), (std::set<std::string>{"nbrQA.pdb", "nbrQC.pdb"}));
  EXPECT_EQ(Rows(), RebuiltRows());

  // The built-in set, and a file already gone, stay listed.
  notices_.clear();
  EXPECT_EQ(CatalogDelete(IndexOf(kBuiltInSetName)), ERR_DB_DELETE);
  // The file is removed directly, without the catalogue knowing, so deleting its row meets a
  // missing file.
  std::filesystem::remove(StoreFolderPath(0) + "/nbrQA.pdb");
  EXPECT_EQ(CatalogDelete(IndexOf(u"nbrQA")), ERR_DB_DELETE);
  EXPECT_EQ(CatalogDelete(CatalogCount()), ERR_DB_INDEX);
  EXPECT_EQ(CatalogCount(), 3);
  EXPECT_TRUE(notices_.empty());
}

TEST_F(CatalogTest, RefreshRereadsOneEntryAndAnnouncesIt) {
  MakeSet(0, u"nbrQOld", WithVersion(kTwoSteps, 0x2310));
  MakeSet(0, u"nbrQNewer", WithVersion(kTwoSteps, 0x2200));  // a version that does not open
  // Both indexes stay good until the add further down, as editing or refreshing an entry does not
  // move rows.
  const int32_t old = IndexOf(u"nbrQOld"), newer = IndexOf(u"nbrQNewer");
  EXPECT_EQ(CatalogEntryAt(newer)->steps, 0) << "listed, but unreadable";
  // The entry shows 0x2500, not the 0x2200 written in the file that could not be opened.
  EXPECT_EQ(CatalogEntryAt(newer)->version, 0x2500);

  // Edited elsewhere: one more step.
  ASSERT_EQ(Open(u"nbrQOld"), ERR_NONE);
  ASSERT_EQ(ProgramInsertStep(program_, 0, 1), ERR_NONE);
  ASSERT_EQ(CloseProgram(), ERR_NONE);
  // An edit made through the program calls does not reach the catalogue by itself: it keeps the
  // old count until the row is refreshed.
  EXPECT_EQ(CatalogEntryAt(old)->steps, 2);
  ASSERT_EQ(CatalogRefresh(old), ERR_NONE);
  EXPECT_EQ(CatalogEntryAt(old)->steps, 3);
  EXPECT_EQ(CatalogEntryAt(old)->version, 0x2500) << "saving brought it up to date";
  EXPECT_EQ(notices_, (std::vector<uint32_t>{static_cast<uint32_t>(old)}));

  // Gone from the disk: 0 steps, the version it had.
  const uint16_t version = 0x2310;
  std::filesystem::remove(StoreFolderPath(0) + "/nbrQOld.pdb");
  MakeSet(0, u"nbrQOld2", WithVersion(kTwoSteps, version));
  const int32_t old2 = CatalogCount();
  ASSERT_EQ(CatalogAdd(old2, 0, DbFind(0, u"nbrQOld2"), u"nbrQOld2"), ERR_NONE);
  // The entry was put at the end but may have been sorted elsewhere, so its row is looked up
  // again.
  const int32_t at = IndexOf(u"nbrQOld2");
  EXPECT_EQ(CatalogEntryAt(at)->version, version);
  std::filesystem::remove(StoreFolderPath(0) + "/nbrQOld2.pdb");
  // The refresh reports the error and still updates the entry, setting its steps to 0.
  EXPECT_NE(CatalogRefresh(at), ERR_NONE);
  EXPECT_EQ(CatalogEntryAt(at)->steps, 0);
  EXPECT_EQ(CatalogEntryAt(at)->version, version);
  EXPECT_EQ(CatalogInfoText(CatalogEntryAt(at)->steps), u"0 steps");
  EXPECT_EQ(CatalogRefresh(CatalogCount()), ERR_DB_INDEX);
}

TEST_F(CatalogTest, HeldNoticesAreNotPosted) {
  MakeSet(0, u"nbrQA");
  ASSERT_EQ(CatalogCount(), 2);
  CatalogHoldNotices(true);
  CatalogRefresh(1);
  // Drops the list while notices are held, so the hold must also cover the rebuild by the next
  // count and the add after it.
  CatalogDrop();
  EXPECT_EQ(CatalogCount(), 2);
  const uint32_t b = MakeSet(0, u"nbrQB");
  ASSERT_EQ(CatalogAdd(0, 0, b, u"nbrQB"), ERR_NONE);
  EXPECT_TRUE(notices_.empty());
  CatalogHoldNotices(false);
  CatalogRefresh(1);
  // Only the refresh made after the release arrives. Notices that fell into the hold are lost, not
  // saved up for later.
  EXPECT_EQ(notices_, (std::vector<uint32_t>{1}));
}

TEST_F(CatalogTest, ShortOfMemory) {
  // Nothing at all: not even the built-in entry, and the next use tries again.
  MemSetAllocationHookForTesting([](size_t) { return false; });
  EXPECT_EQ(CatalogCount(), 0);
  EXPECT_EQ(CatalogEntryAt(0), nullptr);
  MemSetAllocationHookForTesting(nullptr);
  // The failed build is not kept as an empty list, so one more query with memory available is
  // enough to recover.
  EXPECT_EQ(CatalogCount(), 1);

  // The array is full (capacity 1) and cannot grow.
  const uint32_t a = MakeSet(0, u"nbrQA");
  MemSetAllocationHookForTesting([](size_t) { return false; });
  EXPECT_EQ(CatalogAdd(1, 0, a, u"nbrQA"), ERR_NO_MEMORY);
  MemSetAllocationHookForTesting(nullptr);
  EXPECT_EQ(CatalogCount(), 1);
  EXPECT_TRUE(notices_.empty());
  // The same call works once memory is back, so the refused add left nothing behind that gets in
  // its way.
  ASSERT_EQ(CatalogAdd(1, 0, a, u"nbrQA"), ERR_NONE);
  EXPECT_EQ(CatalogCount(), 2);
}

}  // namespace
