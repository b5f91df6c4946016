// Open databases: records, application-info blocks, read-only images and the
// write-back at close.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>

#include "tests/platform/store_fixture.h"

namespace fs = std::filesystem;
using namespace pdbtest;

namespace {

class RecordsTest : public StoreTest {
 protected:
  // Opens a database of three records "r0", "r1", "r2".
  OpenDatabase* OpenThree(uint16_t mode = kDbModeReadWrite) {
    id_ = MakeDatabase(u"Three", {{'r', '0'}, {'r', '1'}, {'r', '2'}});
    path_ = PathOf("Three.pdb");
    return DbOpen(0, id_, mode);
  }

  // Parses the file at path_ afresh instead of looking at the open database, so call it after
  // DbClose to see what the close wrote. The bytes are copied out before the image is released.
  std::vector<std::vector<uint8_t>> RecordsOnDisk() {
    OpenDatabase db{};
    EXPECT_EQ(Load(path_, &db), ERR_NONE);
    std::vector<std::vector<uint8_t>> out;
    for (uint16_t i = 0; i < db.records.count; ++i) out.push_back(Data(db.records.items[i].handle));
    DbImageRelease(&db);
    return out;
  }

  // Set by OpenThree, or by a test that makes its own database. RecordsOnDisk reads path_, so it
  // must name the right file first.
  uint32_t id_ = 0;
  std::string path_;
};

// Stops at the terminating zero and leaves it out, so expected records that end in a zero byte are
// spelled out as lists.
std::vector<uint8_t> Bytes(const char* s) { return std::vector<uint8_t>(s, s + std::strlen(s)); }

TEST_F(RecordsTest, NewRecordsAreTakenUntilReleasedAndWrittenBackAtClose) {
  OpenDatabase* db = OpenThree();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(StoreLastError(), ERR_NONE);
  uint32_t id = 0;
  // The folder and resource flag start with values that the checks below reject, so they pass only
  // if DbOpenInfo really fills them in.
  uint16_t openCount = 0, mode = 0, folder = 9;
  bool resource = true;
  ASSERT_EQ(DbOpenInfo(db, &id, &openCount, &mode, &folder, &resource), ERR_NONE);
  EXPECT_EQ(id, id_);
  EXPECT_EQ(openCount, 1);
  EXPECT_EQ(mode, kDbModeReadWrite);
  EXPECT_EQ(folder, 0);
  EXPECT_FALSE(resource);

  // An index equal to the count appends; the new record is busy.
  uint16_t index = 3;
  Handle h = RecordNew(db, &index, 2);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(DbNumRecords(db), 4);
  EXPECT_TRUE(db->records.items[3].attributes & kRecBusy);
  EXPECT_EQ(RecordGet(db, 3), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_DB_BUSY);
  std::memcpy(HandleLock(h), "r3", 2);
  HandleUnlock(h);
  EXPECT_EQ(RecordRelease(db, 3, true), ERR_NONE);

  // Taken twice fails; a query still works and does not take it.
  EXPECT_EQ(RecordGet(db, 1), db->records.items[1].handle);
  EXPECT_EQ(RecordGet(db, 1), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_DB_BUSY);
  EXPECT_EQ(RecordQuery(db, 1), db->records.items[1].handle);
  EXPECT_EQ(StoreLastError(), ERR_NONE);
  EXPECT_EQ(RecordRelease(db, 1, false), ERR_NONE);

  // Inserting in the middle moves later records up.
  index = 1;
  // The order is now r0, new, r1, r2, r3. Removing record 0 brings the count from 5 back to 4 and
  // leaves "new" in front.
  h = RecordNew(db, &index, 3);
  ASSERT_NE(h, nullptr);
  std::memcpy(HandleLock(h), "new", 3);
  HandleUnlock(h);
  RecordRelease(db, 1, true);
  EXPECT_EQ(RecordRemove(db, 0), ERR_NONE);
  EXPECT_EQ(DbNumRecords(db), 4);

  EXPECT_EQ(DbClose(db), ERR_NONE);
  // A record of odd length comes back one zero byte longer: "new" was created with 3 bytes and is
  // read as 4. The two-byte records return unchanged.
  EXPECT_EQ(RecordsOnDisk(), (std::vector<std::vector<uint8_t>>{
                                 {'n', 'e', 'w', 0}, Bytes("r1"), Bytes("r2"), Bytes("r3")}));
}

TEST_F(RecordsTest, IndexesOutOfRangeAndNullArguments) {
  OpenDatabase* db = OpenThree();
  ASSERT_NE(db, nullptr);
  // Three records have indexes 0 to 2, so 3 is the first one out of range. Only RecordNew and
  // RecordAttach accept it, as a request to append.
  EXPECT_EQ(RecordQuery(db, 3), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_DB_INDEX);
  EXPECT_EQ(RecordGet(db, 3), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_DB_INDEX);
  EXPECT_EQ(RecordRelease(db, 3, true), ERR_DB_INDEX);
  EXPECT_EQ(RecordRemove(db, 3), ERR_DB_INDEX);
  EXPECT_EQ(RecordResize(db, 3, 10), ERR_DB_INDEX);
  EXPECT_EQ(DbNumRecords(db), 3);
  EXPECT_EQ(db->flags & kDbModified, 0);  // nothing changed

  EXPECT_EQ(DbClose(nullptr), ERR_BAD_HANDLE);
  EXPECT_EQ(RecordQuery(nullptr, 0), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_BAD_HANDLE);
  uint16_t index = 0;
  EXPECT_EQ(RecordAttach(db, &index, nullptr, nullptr), ERR_BAD_HANDLE);
  EXPECT_EQ(RecordNew(db, nullptr, 4), nullptr);
  EXPECT_EQ(DbClose(db), ERR_NONE);
}

TEST_F(RecordsTest, AnUnchangedDatabaseKeepsItsFileByteForByte) {
  OpenDatabase* db = OpenThree();
  ASSERT_NE(db, nullptr);
  const std::vector<uint8_t> before = ReadFile(path_);
  struct stat st;
  ::stat(path_.c_str(), &st);
  const ino_t inode = st.st_ino;

  RecordGet(db, 0);
  // The last argument says whether the record was changed. With false the close has nothing to
  // write back.
  RecordRelease(db, 0, false);  // taken and released clean: no change
  RecordQuery(db, 2);
  EXPECT_EQ(DbClose(db), ERR_NONE);
  EXPECT_EQ(ReadFile(path_), before);
  ::stat(path_.c_str(), &st);
  EXPECT_EQ(st.st_ino, inode);  // not even replaced by an identical copy
}

TEST_F(RecordsTest, ReadOnlyDatabasesRefuseEveryChangeAndAreNeverWritten) {
  OpenDatabase* db = OpenThree(kDbModeReadOnly);
  ASSERT_NE(db, nullptr);
  const std::vector<uint8_t> before = ReadFile(path_);
  // Offered to RecordAttach and DbSetAppInfo below. Both must refuse it without taking ownership.
  Handle spare = HandleNew(4);

  struct Case {
    const char* what;
    std::function<Status()> change;
  };
  // Calls that return a handle are turned into a status through StoreLastError, so one comparison
  // serves every case. Index 99 must also give ERR_DB_READ_ONLY, not ERR_DB_INDEX: the mode is
  // checked before the index.
  const Case cases[] = {
      {"RecordGet", [&] { return RecordGet(db, 0) ? ERR_NONE : StoreLastError(); }},
      {"RecordNew", [&] {
         uint16_t i = 0;
         return RecordNew(db, &i, 4) ? ERR_NONE : StoreLastError();
       }},
      {"RecordRemove", [&] { return RecordRemove(db, 0); }},
      {"RecordRemove out of range", [&] { return RecordRemove(db, 99); }},
      {"RecordRelease", [&] { return RecordRelease(db, 0, true); }},
      {"RecordResize", [&] { return RecordResize(db, 0, 100); }},
      {"RecordResize out of range", [&] { return RecordResize(db, 99, 100); }},
      {"RecordAttach", [&] {
         uint16_t i = 0;
         return RecordAttach(db, &i, spare, nullptr);
       }},
      {"DbSetAppInfo", [&] { return DbSetAppInfo(db, spare); }},
      {"DbMarkModified", [&] { return DbMarkModified(db); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.change(), ERR_DB_READ_ONLY);
  }
  // Reading still works.
  EXPECT_NE(RecordQuery(db, 0), nullptr);
  uint16_t index = 0;
  // Category 255 matches records of every category.
  EXPECT_NE(RecordNextInCategory(db, &index, 255), nullptr);
  EXPECT_EQ(DbNumRecords(db), 3);
  EXPECT_EQ(HandleSize(db->records.items[0].handle), 2u);
  // Even a modified flag set behind the store's back writes nothing.
  db->flags |= kDbModified;
  EXPECT_EQ(DbClose(db), ERR_NONE);
  EXPECT_EQ(ReadFile(path_), before);
  HandleFree(spare);  // refused, so still the caller's
}

TEST_F(RecordsTest, AttachReplacesInsertsOrAppends) {
  OpenDatabase* db = OpenThree();
  ASSERT_NE(db, nullptr);
  // Nonzero values, so that the reset to 0 after the replacement can be seen.
  db->records.items[1].attributes = 0x13;
  db->records.items[1].uniqueID = 0x123;

  // Passing a place for the old handle asks for a replacement. The replaced handle then belongs to
  // the caller, who has to free it.
  Handle replacement = NewHandleWith(Bytes("R1"));
  Handle old = nullptr;
  uint16_t index = 1;
  ASSERT_EQ(RecordAttach(db, &index, replacement, &old), ERR_NONE);
  EXPECT_EQ(Data(old), Bytes("r1"));
  HandleFree(old);
  EXPECT_EQ(db->records.items[1].attributes, 0);  // a new item: attributes and id start at 0
  EXPECT_EQ(db->records.items[1].uniqueID, 0u);
  EXPECT_EQ(db->records.items[1].size, 2);

  // Without a place for the old handle, index 0 inserts and moves the three records up. Index 500
  // is past the count of 4, so that record is appended and the index comes back as 4.
  index = 0;
  ASSERT_EQ(RecordAttach(db, &index, NewHandleWith(Bytes("first")), nullptr), ERR_NONE);
  index = 500;
  old = nullptr;
  ASSERT_EQ(RecordAttach(db, &index, NewHandleWith(Bytes("last")), &old), ERR_NONE);
  EXPECT_EQ(index, 4);
  EXPECT_EQ(old, nullptr);  // appended, nothing replaced
  EXPECT_EQ(DbNumRecords(db), 5);
  ASSERT_EQ(DbClose(db), ERR_NONE);
  EXPECT_EQ(RecordsOnDisk(), (std::vector<std::vector<uint8_t>>{
                                 {'f', 'i', 'r', 's', 't', 0}, Bytes("r0"), Bytes("R1"), Bytes("r2"),
                                 Bytes("last")}));
}

TEST_F(RecordsTest, RecordNewWhoseAttachFailsFreesItsHandle) {
  OpenDatabase* db = OpenThree();
  ASSERT_NE(db, nullptr);
  // Room for the record's handle, none for a larger entry array.
  Handle probe = HandleNew(1);
  HandleFree(probe);
  // Static because the hook is a lambda without captures and could not reach an ordinary local
  // variable.
  static int allowed;
  allowed = 1;
  // With allowed at 1 the first allocation passes (1 > 0) and the next is refused (0 > 0 is
  // false). The record's handle therefore exists when the attach fails, and has to be freed again.
  MemSetAllocationHookForTesting([](size_t) { return allowed-- > 0; });
  uint16_t index = 0;
  EXPECT_EQ(RecordNew(db, &index, 8), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_NO_MEMORY);
  // Must come off before HandleNew below, which the spent counter would refuse as well.
  MemSetAllocationHookForTesting(nullptr);
  EXPECT_EQ(DbNumRecords(db), 3);
  Handle next = HandleNew(1);
  EXPECT_EQ(next, probe);  // the failed record's entry is free again
  HandleFree(next);

  // Starting at 0 refuses the very first allocation, so this time not even the record's handle can
  // be made.
  allowed = 0;
  MemSetAllocationHookForTesting([](size_t) { return allowed-- > 0; });
  EXPECT_EQ(RecordNew(db, &index, 8), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_NO_MEMORY);
  MemSetAllocationHookForTesting(nullptr);
  // The hook is off here, so the refusal comes from the size limit and is reported as a bounds
  // error, not as lack of memory.
  EXPECT_EQ(RecordNew(db, &index, kDbMaxRecordSize + 1), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_DB_BOUNDS);
  EXPECT_EQ(DbClose(db), ERR_NONE);
}

TEST_F(RecordsTest, ResizeFollowsTheHandleRules) {
  OpenDatabase* db = OpenThree();
  ASSERT_NE(db, nullptr);
  Handle h = RecordGet(db, 0);
  void* p = HandleLock(h);
  // A locked record refuses to be resized, and its entry keeps the old size of 2.
  EXPECT_EQ(RecordResize(db, 0, 10), ERR_HANDLE_LOCKED);
  EXPECT_EQ(db->records.items[0].size, 2);
  HandleUnlock(h);
  ASSERT_EQ(RecordResize(db, 0, 10), ERR_NONE);
  EXPECT_EQ(db->records.items[0].size, 10);
  // A resize alone does not mark the database as changed. Without the release with true further
  // down, the close would have no reason to write the longer record.
  EXPECT_EQ(db->flags & kDbModified, 0);  // the release marks it
  // The earlier pointer dates from before the resize, so the record is locked again for a current
  // one. The fill covers offsets 2 to 9 and ends exactly at the new size of 10.
  p = HandleLock(h);
  EXPECT_EQ(RecordFill(p, 2, 8, '!'), ERR_NONE);
  HandleUnlock(h);
  EXPECT_EQ(RecordResize(db, 0, kDbMaxRecordSize + 1), ERR_DB_BOUNDS);
  RecordRelease(db, 0, true);
  ASSERT_EQ(DbClose(db), ERR_NONE);
  EXPECT_EQ(RecordsOnDisk()[0], Bytes("r0!!!!!!!!"));
}

TEST_F(RecordsTest, WritesAreBoundedByTheRecordsSize) {
  // The write calls take no size argument, so the limit of 8 has to come from the chunk itself.
  // That is why the record is a real chunk and not a local array.
  void* record = ChunkNew(8);
  ASSERT_NE(record, nullptr);
  auto* p = static_cast<uint8_t*>(record);
  std::memset(p, 0xEE, 8);
  const uint16_t u16 = 0x1234;
  const uint32_t u32 = 0xA1B2C3D4;
  const double d = -2.5;
  struct Case {
    const char* what;
    std::function<Status()> write;
    Status expected;
  };
  // A write fits when offset plus length is at most 8: 4 + 4 passes, 5 + 4 does not. The huge
  // values guard against 32-bit wraparound, where 1 + 0xFFFFFFFF would give 0 and 0xFFFFFFFF + 2
  // would give 1, both seemingly in range. An offset of 9 fails even with nothing to write.
  const Case cases[] = {
      {"4 bytes at size - 3", [&] { return RecordWrite(p, 5, "abcd", 4); }, ERR_DB_BOUNDS},
      {"4 bytes at size - 4", [&] { return RecordWrite(p, 4, "abcd", 4); }, ERR_NONE},
      {"offset past the end", [&] { return RecordWrite(p, 9, "", 0); }, ERR_DB_BOUNDS},
      {"huge length", [&] { return RecordWrite(p, 1, "a", 0xFFFFFFFF); }, ERR_DB_BOUNDS},
      {"u16 at 7", [&] { return RecordWriteU16(p, 7, &u16); }, ERR_DB_BOUNDS},
      {"u16 at 0", [&] { return RecordWriteU16(p, 0, &u16); }, ERR_NONE},
      {"u32 at 5", [&] { return RecordWriteU32(p, 5, &u32); }, ERR_DB_BOUNDS},
      {"double at 1", [&] { return RecordWriteDouble(p, 1, &d); }, ERR_DB_BOUNDS},
      {"fill 9", [&] { return RecordFill(p, 0, 9, 0); }, ERR_DB_BOUNDS},
      {"fill offset 0xFFFFFFFF", [&] { return RecordFill(p, 0xFFFFFFFF, 2, 0); }, ERR_DB_BOUNDS},
      {"null record", [&] { return RecordWrite(nullptr, 0, "a", 1); }, ERR_BAD_HANDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.write(), c.expected);
  }
  // The two accepted writes left the 16-bit value, high byte first, at 0 and "abcd" at 4. Bytes 2
  // and 3 still hold the 0xEE fill.
  const uint8_t expected[8] = {0x12, 0x34, 0xEE, 0xEE, 'a', 'b', 'c', 'd'};
  EXPECT_EQ(std::memcmp(p, expected, 8), 0);  // failed writes wrote nothing

  ASSERT_EQ(RecordWriteU32(p, 4, &u32), ERR_NONE);
  EXPECT_EQ(bytes::GetBE32(p + 4), u32);
  ASSERT_EQ(RecordWriteDouble(p, 0, &d), ERR_NONE);
  const uint8_t be[8] = {0xC0, 0x04, 0, 0, 0, 0, 0, 0};  // -2.5, big-endian binary64
  EXPECT_EQ(std::memcmp(p, be, 8), 0);
  // Moves bytes 0 to 6 up by one place within the same record. A plain forward copy would repeat
  // the first byte and leave 0xC0 in p[2] instead of 0x04.
  ASSERT_EQ(RecordWrite(p, 1, p, 7), ERR_NONE);  // overlapping copy
  EXPECT_EQ(p[1], 0xC0);
  EXPECT_EQ(p[2], 0x04);
  ChunkFree(record);
}

TEST_F(RecordsTest, NextInCategorySkipsDeletedAndSecretRecords) {
  id_ = MakeDatabase(u"Cats", {{0}, {1}, {2}, {3}, {4}, {5}});
  OpenDatabase* db = DbOpen(0, id_, kDbModeReadWrite);
  ASSERT_NE(db, nullptr);
  // The low four bits are the category: 0x41 is category 1 and 0x22 is category 2, each with a
  // status bit set.
  const uint8_t attributes[] = {0x01, kRecDeleted | 0x02, kRecSecret | 0x02, 0x02, 0x41, 0x22};
  for (int i = 0; i < 6; ++i) db->records.items[i].attributes = attributes[i];

  auto visit = [&](OpenDatabase* d, uint16_t category) {
    std::vector<int> seen;
    // RecordNextInCategory searches from i onwards and moves i to the match, so the loop's own
    // increment is needed to step past it. Without that the same record would be found again and
    // again.
    for (uint16_t i = 0; RecordNextInCategory(d, &i, category); ++i) seen.push_back(i);
    return seen;
  };
  EXPECT_EQ(visit(db, 255), (std::vector<int>{0, 3, 4, 5}));
  EXPECT_EQ(visit(db, 2), (std::vector<int>{3, 5}));  // busy and dirty bits do not hide a record
  // Running out of matches is reported as an index error, so this is the normal end of a walk.
  EXPECT_EQ(StoreLastError(), ERR_DB_INDEX);
  EXPECT_EQ(visit(db, 7), std::vector<int>{});
  // With this bit in the open mode the secret record 2 appears too. Record 1 is deleted and stays
  // hidden.
  db->mode |= kDbModeSecret;
  EXPECT_EQ(visit(db, 2), (std::vector<int>{2, 3, 5}));
  DbClose(db);
}

TEST_F(RecordsTest, AppInfoBlocksAreOwnedByTheDatabase) {
  OpenDatabase* db = OpenThree();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(DbGetAppInfo(db), nullptr);
  Handle info = DbNewHandle(db, 5);
  ASSERT_NE(info, nullptr);
  std::memcpy(HandleLock(info), "info!", 5);
  HandleUnlock(info);
  ASSERT_EQ(DbSetAppInfo(db, info), ERR_NONE);
  EXPECT_EQ(DbSetAppInfo(db, info), ERR_NONE);  // setting the same handle again keeps it
  ASSERT_EQ(DbClose(db), ERR_NONE);

  std::vector<uint8_t> file = ReadFile(path_);
  // Header offset 52 holds the position of the application-info block. Here that is 104: 80 bytes,
  // plus 8 for each of the three entries in the record list.
  EXPECT_EQ(bytes::GetBE32(file.data() + 52), 80u + 3 * 8);
  db = DbOpen(0, id_, kDbModeReadWrite);
  ASSERT_NE(db, nullptr);
  // The block was made with 5 bytes and, like a record of odd length, comes back with a zero
  // added.
  EXPECT_EQ(Data(DbGetAppInfo(db)), (std::vector<uint8_t>{'i', 'n', 'f', 'o', '!', 0}));
  EXPECT_EQ(db->appInfoSize, 6);
  ASSERT_EQ(DbSetAppInfo(db, nullptr), ERR_NONE);  // frees the block
  ASSERT_EQ(DbClose(db), ERR_NONE);
  // An offset of 0 in the header means that there is no application-info block.
  EXPECT_EQ(bytes::GetBE32(ReadFile(path_).data() + 52), 0u);
}

TEST_F(RecordsTest, ResourceDatabasesOpenCountAndWriteBackButOfferNoRecords) {
  ASSERT_EQ(DbCreate(0, u"Res", kCreatorNbrq, kTypeFuns, true), ERR_NONE);
  path_ = PathOf("Res.prc");
  OpenDatabase image{};
  // The resources are put in by loading the file as an image, adding to it and storing it again,
  // before the database is opened.
  ASSERT_EQ(Load(path_, &image), ERR_NONE);
  AddResource(&image, 0x74535452, 7, Bytes("seven"));
  AddResource(&image, 0x74535452, 8, Bytes("eight!"));
  ASSERT_EQ(Store(path_, image), ERR_NONE);
  DbImageRelease(&image);

  OpenDatabase* db = DbOpen(0, DbFind(0, u"Res"), kDbModeReadWrite);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(DbNumRecords(db), 2);
  EXPECT_EQ(RecordQuery(db, 0), nullptr);
  // Querying a record here gives null without an error, so null alone does not tell a caller that
  // something failed. RecordNew and RecordRemove do report an index error.
  EXPECT_EQ(StoreLastError(), ERR_NONE);
  uint16_t index = 0;
  EXPECT_EQ(RecordNew(db, &index, 4), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_DB_INDEX);
  EXPECT_EQ(RecordRemove(db, 0), ERR_DB_INDEX);
  // Nothing was changed, so the mark is what makes the close write the file. The reload below then
  // checks that the resources survive being written.
  ASSERT_EQ(DbMarkModified(db), ERR_NONE);
  ASSERT_EQ(DbClose(db), ERR_NONE);

  ASSERT_EQ(Load(path_, &image), ERR_NONE);
  ASSERT_EQ(image.resources.count, 2);
  EXPECT_EQ(image.resources.items[1].id, 8);
  EXPECT_EQ(Data(image.resources.items[1].handle), Bytes("eight!"));
  DbImageRelease(&image);
}

TEST_F(RecordsTest, DamagedFilesAreNotOpened) {
  id_ = MakeDatabase(u"Damaged", {{1, 2}});
  path_ = PathOf("Damaged.pdb");
  std::vector<uint8_t> file = ReadFile(path_);
  // The record list begins at byte 78, right after the header, and each entry starts with the
  // offset of its data.
  bytes::PutBE32(file.data() + 78, 5000);  // record offset past the end
  WriteFile(path_, file);
  EXPECT_EQ(DbOpen(0, id_, kDbModeReadWrite), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_DB_CORRUPT);
  // The refused open must not repair or rewrite the file.
  EXPECT_EQ(ReadFile(path_), file);
}

TEST_F(RecordsTest, AWriteBackThatFailsMidwayLeavesTheOldFile) {
  id_ = MakeDatabase(u"Precious", {std::vector<uint8_t>(3000, 'a'), std::vector<uint8_t>(3000, 'b')});
  path_ = PathOf("Precious.pdb");
  const std::vector<uint8_t> before = ReadFile(path_);
  const std::vector<std::string> files = AllFiles();

  // A disk that fills up after limit bytes, or a write that stops short.
  static size_t room;
  static bool shortWrite;
  // Lets room bytes through and then fails. With room at 50, a write of 200 bytes puts down 50,
  // and the next call reports a full disk or, with shortWrite, returns 0.
  host::AtomicFileSetWriteHook([](int fd, const void* data, size_t n) -> ssize_t {
    if (room == 0) {
      if (shortWrite) return 0;
      errno = ENOSPC;
      return -1;
    }
    n = std::min(n, room);
    room -= n;
    return ::write(fd, data, n);
  });
  for (bool s : {false, true}) {
    for (size_t limit : {size_t{0}, size_t{50}, size_t{100}, size_t{4000}, before.size() - 1}) {
      SCOPED_TRACE(limit);
      shortWrite = s;
      room = limit;
      OpenDatabase* db = DbOpen(0, id_, kDbModeReadWrite);
      ASSERT_NE(db, nullptr);
      // The new image holds records of 3000 and 4000 bytes, 1000 bytes more than the old one. Even
      // the largest limit, one byte less than the old file, therefore runs out before the image is
      // complete.
      ASSERT_EQ(RecordRemove(db, 0), ERR_NONE);
      uint16_t index = 5;
      Handle h = RecordNew(db, &index, 4000);
      ASSERT_NE(h, nullptr);
      RecordRelease(db, index, true);
      EXPECT_EQ(DbClose(db), ERR_DB_FILE_WRITE);
      // The old file has to be whole after each failure, and no temporary file may remain. This
      // also gives the next round the same starting point.
      EXPECT_EQ(ReadFile(path_), before);
      EXPECT_EQ(AllFiles(), files);
    }
  }
  // By now room is used up, so a hook left in place would make every later write fail.
  host::AtomicFileSetWriteHook(nullptr);

  // A folder that no longer exists: the write-back cannot even start.
  OpenDatabase* db = DbOpen(0, id_, kDbModeReadWrite);
  ASSERT_NE(db, nullptr);
  DbMarkModified(db);
  // The database is already open, so the folder can be swapped for a plain file of the same name.
  // No new file can be created under that path, and the close reports a different error from a
  // write that broke off.
  fs::remove_all(StoreFolderPath(0));
  std::ofstream(StoreFolderPath(0)) << "now a file";
  EXPECT_EQ(DbClose(db), ERR_DB_WRITE_BACK);
}

// A database reached through a symbolic link, here into a folder outside the
// store, is written where the link leads: the link stays, the file there gets
// the new image and keeps its permissions. So do header rewrites.
TEST_F(RecordsTest, AWriteBackThroughALinkReplacesTheFileItLeadsTo) {
  MakeDatabase(u"Three", {{'r', '0'}, {'r', '1'}, {'r', '2'}});
  const std::string elsewhere = Home() + "/elsewhere";
  fs::create_directory(elsewhere);
  path_ = elsewhere + "/Three.pdb";
  fs::rename(PathOf("Three.pdb"), path_);
  // Permissions that the check at the end can recognise, to show that the replaced file took them
  // over.
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  const std::string link = PathOf("Linked.pdb");
  // A relative target is resolved from the folder that holds the link, not from the working
  // directory.
  fs::create_symlink("../../elsewhere/Three.pdb", link);
  const std::vector<std::string> files = AllFiles();

  // The database is found under the name of the link, although the file it leads to is called
  // Three.
  id_ = DbFind(0, u"Linked");
  ASSERT_NE(id_, 0u);
  OpenDatabase* db = DbOpen(0, id_, kDbModeReadWrite);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(RecordRemove(db, 1), ERR_NONE);
  ASSERT_EQ(DbClose(db), ERR_NONE);
  // Changes only the version, which the header keeps as a big-endian 16-bit number at offset 34.
  // This second write also goes through the link.
  uint16_t version = 7;
  ASSERT_EQ(DbSetInfo(0, id_, nullptr, nullptr, &version, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr),
            ERR_NONE);

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "../../elsewhere/Three.pdb");
  EXPECT_EQ(RecordsOnDisk(), (std::vector<std::vector<uint8_t>>{Bytes("r0"), Bytes("r2")}));
  EXPECT_EQ(bytes::GetBE16(ReadFile(path_).data() + 34), 7);
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(AllFiles(), files);  // no temporary file in either folder
}

// A database file with a second name is never split into two files: it opens
// read-only, and a second name made while it is open stops the write-back.
TEST_F(RecordsTest, AFileWithOtherHardLinksKeepsThemAll) {
  id_ = MakeDatabase(u"Three", {{'r', '0'}, {'r', '1'}, {'r', '2'}});
  path_ = PathOf("Three.pdb");
  const std::string other = Home() + "/Three copy.pdb";
  const std::vector<uint8_t> before = ReadFile(path_);

  OpenDatabase* db = DbOpen(0, id_, kDbModeReadWrite);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(RecordRemove(db, 0), ERR_NONE);
  // Replacing a file under one name would leave the other name on the old contents. The second
  // name appears only after the open succeeded, so the close has to look at the link count itself.
  fs::create_hard_link(path_, other);
  EXPECT_EQ(DbClose(db), ERR_DB_WRITE_BACK);
  EXPECT_TRUE(fs::equivalent(path_, other));
  EXPECT_EQ(ReadFile(path_), before);

  // Now the file has two names from the start, so opening it for writing is refused at once, and
  // so is the header change below. Read-only access still works because it never replaces the
  // file.
  EXPECT_EQ(DbOpen(0, id_, kDbModeReadWrite), nullptr);
  EXPECT_EQ(StoreLastError(), ERR_DB_READ_ONLY);
  uint16_t version = 7;
  EXPECT_EQ(DbSetInfo(0, id_, nullptr, nullptr, &version, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr),
            ERR_DB_READ_ONLY);
  db = DbOpen(0, id_, kDbModeReadOnly);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(DbNumRecords(db), 3);
  EXPECT_EQ(DbClose(db), ERR_NONE);
  // Both names must still lead to one and the same file. Equal bytes alone would not show that.
  EXPECT_TRUE(fs::equivalent(path_, other));
  EXPECT_EQ(ReadFile(path_), before);
}

}  // namespace
