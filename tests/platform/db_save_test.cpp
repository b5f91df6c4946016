// Writing an open database without closing it, telling whether its file is
// still the one it was read from, saving it under another name, renames that
// are all or nothing, and one file put in another's place in one step.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "host/sys/file_lock.h"
#include "tests/platform/store_fixture.h"

namespace fs = std::filesystem;
using namespace pdbtest;

namespace {

// A disk that fills up after `room` more bytes.
size_t g_room = 0;
// The write hook the tests install to make saves fail. It can return a short count first: with 100
// bytes of room and 2000 asked for, 100 bytes reach the file and the next call fails with ENOSPC.
// A caller has to carry on after the short write to meet the error.
ssize_t FullDisk(int fd, const void* data, size_t n) {
  if (g_room == 0) {
    errno = ENOSPC;
    return -1;
  }
  n = std::min(n, g_room);
  g_room -= n;
  return ::write(fd, data, n);
}

// Poke changes the open image only, while FirstByte opens the file afresh, so the two together
// show whether a change has reached the disk.
class SaveTest : public StoreTest {
 protected:
  // Changes record 0's first byte of an open image, as an edit does.
  static void Poke(OpenDatabase* db, uint8_t value) {
    // The record has to be unlocked and then released as changed, which is what gives a later save
    // or close something to write. A failed ASSERT here leaves only this helper, and the test
    // itself goes on.
    Handle h = RecordGet(db, 0);
    ASSERT_NE(h, nullptr);
    static_cast<uint8_t*>(HandleLock(h))[0] = value;
    HandleUnlock(h);
    ASSERT_EQ(RecordRelease(db, 0, true), ERR_NONE);
  }
  // Record 0's first byte as the file holds it.
  static int FirstByte(uint32_t id) {
    OpenDatabase* db = DbOpen(0, id, kDbModeReadOnly);
    // No stored byte can be mistaken for -1, since a byte reads back as 0 to 255.
    if (!db) return -1;
    const int value = static_cast<const uint8_t*>(HandleLock(RecordQuery(db, 0)))[0];
    HandleUnlock(RecordQuery(db, 0));
    DbClose(db);
    return value;
  }
  // The tests take an unchanged inode as the sign that nothing was written, which relies on a
  // write putting a new file in the old one's place. A missing file gives 0.
  static ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
};

// Takes one image through a save with nothing changed, saves that run out of room, a save that
// works and the close.
TEST_F(SaveTest, SaveWritesTheImageAndKeepsItOpenOrLeavesBothAsTheyWere) {
  const uint32_t id = MakeDatabase(u"Kept", {std::vector<uint8_t>(2000, 1)});
  const std::string path = PathOf("Kept.pdb");
  OpenDatabase* db = DbOpen(0, id, kDbModeReadWrite);
  ASSERT_NE(db, nullptr);
  const ino_t before = Inode(path);
  EXPECT_EQ(DbSave(db), ERR_NONE);
  EXPECT_EQ(Inode(path), before) << "nothing changed: nothing written";

  Poke(db, 9);
  const std::vector<uint8_t> old = ReadFile(path);
  // The list of files is kept too, so that a part-written file left behind by a failed save would
  // show.
  const std::vector<std::string> files = AllFiles();
  host::AtomicFileSetWriteHook(FullDisk);
  // Record 0 alone is 2000 bytes, so each of these runs out before the whole image is written: 0
  // at the first write, 100 and 1500 part of the way through.
  for (size_t room : {size_t{0}, size_t{100}, size_t{1500}}) {
    g_room = room;
    EXPECT_EQ(DbSave(db), static_cast<Status>(ENOSPC)) << "the system's reason, for the message";
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(AllFiles(), files);
  }
  // The last failure used up the room, so with the hook still in place the next save would fail
  // too.
  host::AtomicFileSetWriteHook(nullptr);
  ASSERT_EQ(DbSave(db), ERR_NONE) << "the image kept its change through the failures";
  EXPECT_EQ(DbCheckFile(db), ERR_NONE) << "its own write is no change behind its back";
  const ino_t saved = Inode(path);
  EXPECT_EQ(DbClose(db), ERR_NONE);
  EXPECT_EQ(Inode(path), saved) << "saved: the close writes nothing more";
  EXPECT_EQ(FirstByte(id), 9);
}

// Each case opens a new database, alters its file behind the open image and asks DbCheckFile what
// it sees.
TEST_F(SaveTest, CheckFileTellsAFileGoneOrChangedFromTheOneRead) {
  const struct {
    const char* what;
    void (*change)(const std::string& path);
    Status expected;
  } cases[] = {
      {"untouched", [](const std::string&) {}, ERR_NONE},
      {"deleted", [](const std::string& p) { fs::remove(p); }, ERR_DB_NO_FILE},
      {"replaced by another file",
       [](const std::string& p) {
         // The copy holds the same bytes under another inode, so comparing size or contents would
         // not reveal the exchange.
         fs::copy_file(p, p + ".new");
         fs::rename(p + ".new", p);
       },
       ERR_DB_CHANGED},
      {"written in place, same size",
       [](const std::string& p) {
         std::vector<uint8_t> bytes = ReadFile(p);
         bytes.back() ^= 1;
         // Opening with ios::in as well keeps the stream from truncating the file, so it stays the
         // same inode and size with one bit changed.
         std::ofstream(p, std::ios::binary | std::ios::in).write(reinterpret_cast<char*>(bytes.data()),
                                                                static_cast<std::streamsize>(bytes.size()));
         // Whatever the file system's clock grain, the time differs.
         struct timespec times[2] = {{0, UTIME_OMIT}, {12345, 0}};
         ::utimensat(AT_FDCWD, p.c_str(), times, 0);
       },
       ERR_DB_CHANGED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t id = MakeDatabase(u"Watched", {{1, 2, 3}});
    const std::string path = PathOf("Watched.pdb");
    OpenDatabase* db = DbOpen(0, id, kDbModeReadWrite);
    ASSERT_NE(db, nullptr);
    c.change(path);
    EXPECT_EQ(DbCheckFile(db), c.expected);
    // Saving puts the image's own file there again.
    ASSERT_EQ(DbMarkModified(db), ERR_NONE);
    // DbSave skips an image with no changes, hence the mark above. It does not refuse when the
    // file is gone or changed: a caller that cares must ask DbCheckFile first.
    ASSERT_EQ(DbSave(db), ERR_NONE);
    EXPECT_EQ(DbCheckFile(db), ERR_NONE);
    DbDiscard(db);
    // The next case creates a database of the same name.
    fs::remove(path);
  }
}

TEST_F(SaveTest, DiscardWritesNothing) {
  const uint32_t id = MakeDatabase(u"Left", {{1, 2, 3}});
  const std::vector<uint8_t> before = ReadFile(PathOf("Left.pdb"));
  OpenDatabase* db = DbOpen(0, id, kDbModeReadWrite);
  ASSERT_NE(db, nullptr);
  Poke(db, 7);
  // The change is still pending here, and DbClose would have written it.
  DbDiscard(db);
  EXPECT_EQ(ReadFile(PathOf("Left.pdb")), before);
}

// The refusals and the failed write come first, on the same image, to show that it can still be
// saved afterwards.
TEST_F(SaveTest, SaveAsWritesANewFileAndLeavesTheOldOne) {
  const uint32_t id = MakeDatabase(u"First", {{1, 2, 3}});
  MakeDatabase(u"Taken", {});
  const std::vector<uint8_t> first = ReadFile(PathOf("First.pdb"));
  OpenDatabase* db = DbOpen(0, id, kDbModeReadWrite);
  ASSERT_NE(db, nullptr);
  Poke(db, 8);
  EXPECT_EQ(DbSaveAs(db, u"Taken"), ERR_DB_EXISTS);
  EXPECT_EQ(DbSaveAs(db, u"a/b"), ERR_DB_BAD_NAME);
  host::AtomicFileSetWriteHook(FullDisk);
  g_room = 50;
  EXPECT_EQ(DbSaveAs(db, u"Second"), static_cast<Status>(ENOSPC));
  EXPECT_FALSE(fs::exists(PathOf("Second.pdb")));
  host::AtomicFileSetWriteHook(nullptr);
  EXPECT_EQ(db->id, id) << "a failure keeps the image on its own file";

  ASSERT_EQ(DbSaveAs(db, u"Second"), ERR_NONE);
  EXPECT_EQ(ReadFile(PathOf("First.pdb")), first);
  // The image has moved to the new file, so its id is now that of Second.
  EXPECT_EQ(db->id, DbFind(0, u"Second"));
  std::u16string name;
  ASSERT_EQ(DbInfo(0, db->id, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr),
            ERR_NONE);
  EXPECT_EQ(name, u"Second");
  const uint32_t second = db->id;
  // The pending change went into Second alone: it starts with 8, while First still starts with 1.
  EXPECT_EQ(FirstByte(second), 8);
  Poke(db, 6);
  EXPECT_EQ(DbClose(db), ERR_NONE);
  EXPECT_EQ(ReadFile(PathOf("First.pdb")), first) << "later writes go to the new file";
  EXPECT_EQ(FirstByte(second), 6);
}

// The name is kept in the file's header as well as in the file name, so a failed header write must
// leave both alone. The error is ERR_DB_FILE_WRITE, where DbSave passes on the system's own code.
TEST_F(SaveTest, ARenameWhoseHeaderCannotBeWrittenKeepsItsOldName) {
  const uint32_t first = MakeDatabase(u"Fragile", {std::vector<uint8_t>(5000, 7)});
  const std::vector<uint8_t> before = ReadFile(PathOf("Fragile.pdb"));
  host::AtomicFileSetWriteHook(FullDisk);
  g_room = 10;
  uint32_t id = first;
  EXPECT_EQ(DbRename(&id, u"Sturdy"), ERR_DB_FILE_WRITE);
  host::AtomicFileSetWriteHook(nullptr);
  EXPECT_FALSE(fs::exists(PathOf("Sturdy.pdb")));
  EXPECT_EQ(ReadFile(PathOf("Fragile.pdb")), before);
  EXPECT_EQ(id, first);
  ASSERT_EQ(DbRename(&id, u"Sturdy"), ERR_NONE) << "the id still names the file where it is";
  EXPECT_TRUE(fs::exists(PathOf("Sturdy.pdb")));
}

// On success the new file takes over the old one's name and id, and its own former name
// disappears.
TEST_F(SaveTest, ReplacePutsTheNewFileInTheOldOnesPlaceOrChangesNothing) {
  const uint32_t old = MakeDatabase(u"Target", {{1, 1, 1}});
  const uint32_t made = MakeDatabase(u"Made 1", {std::vector<uint8_t>(3000, 2)});
  const std::vector<uint8_t> oldBytes = ReadFile(PathOf("Target.pdb"));
  const std::vector<uint8_t> madeBytes = ReadFile(PathOf("Made 1.pdb"));

  // The new file's header cannot take the name: both stay as they were.
  host::AtomicFileSetWriteHook(FullDisk);
  for (size_t room : {size_t{0}, size_t{40}, size_t{2000}}) {
    g_room = room;
    // A fresh copy for each attempt, because DbReplace writes the resulting id back through the
    // pointer.
    uint32_t id = made;
    EXPECT_EQ(DbReplace(&id, old, u"Target"), ERR_DB_FILE_WRITE);
    EXPECT_EQ(id, made);
    EXPECT_EQ(ReadFile(PathOf("Target.pdb")), oldBytes);
    EXPECT_EQ(ReadFile(PathOf("Made 1.pdb")), madeBytes);
  }
  host::AtomicFileSetWriteHook(nullptr);
  uint32_t id = made;
  EXPECT_EQ(DbReplace(&id, old, u"a/b"), ERR_DB_BAD_NAME);
  EXPECT_EQ(ReadFile(PathOf("Target.pdb")), oldBytes);

  ASSERT_EQ(DbReplace(&id, old, u"Target"), ERR_NONE);
  EXPECT_EQ(id, old) << "the id of the place";
  EXPECT_FALSE(fs::exists(PathOf("Made 1.pdb")));
  const std::vector<uint8_t> now = ReadFile(PathOf("Target.pdb"));
  // The sizes must match before the comparison below, which reads as far into madeBytes as the new
  // file is long.
  ASSERT_EQ(now.size(), madeBytes.size());
  // The name stands at the start of the header and ends in a zero byte, where the string stops.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(now.data())), "Target");
  // The first 32 bytes are the name field, the one part expected to differ from the file as it was
  // made.
  EXPECT_TRUE(std::equal(now.begin() + 32, now.end(), madeBytes.begin() + 32)) << "the new program, whole";
}

// Another program's turn at a file (an flock on a description of the file
// of its own, as another process has): every write, rename, replacement and
// removal of it waits, and gives up with ERR_DB_IN_USE when told to, leaving
// everything as it was. Once the turn is over they all go through.
TEST_F(SaveTest, WritesOfAFileWaitForAnotherProgramsTurnAtIt) {
  const uint32_t id = MakeDatabase(u"Busy", {{1, 2, 3}});
  const uint32_t made = MakeDatabase(u"Other", {{4, 5, 6}});
  const std::string path = PathOf("Busy.pdb");
  OpenDatabase* db = DbOpen(0, id, kDbModeReadWrite);
  ASSERT_NE(db, nullptr);
  Poke(db, 9);
  const std::vector<uint8_t> old = ReadFile(path);
  const std::vector<std::string> files = AllFiles();

  // A flock belongs to the open file description, so this separate open conflicts with the
  // database's own locking even inside one process.
  const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX), 0);
  // Static because a lambda passed as a plain function pointer cannot capture a local. It is set
  // to 0 separately so that a repeated run starts afresh.
  static int asked;
  asked = 0;
  host::FileLockSetWaitHook(
      [](void*, const std::string&, int waitedMs) {
        // Only the first question of each wait comes with 0 ms, so this counts waits and not
        // questions. From 5 ms on the answer is false, which ends the wait.
        if (waitedMs == 0) ++asked;
        return waitedMs < 5;
      },
      nullptr);
  const std::u16string newName = u"Renamed", version = u"Busy";
  const uint16_t attributes = 8;
  uint32_t renamed = id, replacing = made;
  EXPECT_EQ(DbSave(db), ERR_DB_IN_USE);
  EXPECT_EQ(DbSetInfo(0, id, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr),
            ERR_DB_IN_USE);
  EXPECT_EQ(DbRename(&renamed, newName), ERR_DB_IN_USE);
  EXPECT_EQ(DbReplace(&replacing, id, version), ERR_DB_IN_USE);
  EXPECT_EQ(DbDelete(0, id), ERR_DB_IN_USE);
  // One wait each for the save, the change of attributes, the rename, the replacement and the
  // removal.
  EXPECT_EQ(asked, 5) << "each waited, asking the hook, until it gave up";
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(AllFiles(), files);
  EXPECT_EQ(renamed, id);
  EXPECT_EQ(replacing, made);

  ::close(other);  // the turn is over
  // The change made before the lock was taken is still in the image, so this save writes the 9
  // that FirstByte then reads.
  EXPECT_EQ(DbSave(db), ERR_NONE);
  EXPECT_EQ(FirstByte(id), 9);
  EXPECT_EQ(DbClose(db), ERR_NONE);
  EXPECT_EQ(DbReplace(&replacing, id, version), ERR_NONE);
  EXPECT_EQ(DbDelete(0, id), ERR_NONE);
  EXPECT_FALSE(fs::exists(path));
  host::FileLockSetWaitHook(nullptr, nullptr);
}

TEST_F(SaveTest, NamesAreUsableWhenCreateAndRenameWouldTakeThem) {
  // The longest good name has 31 characters, which leaves room for the ending zero in the 32-byte
  // field. A dot inside a name is allowed.
  for (const std::u16string& good : {std::u16string(u"nbrQSquares"), std::u16string(31, u'x'), std::u16string(u"a.b")})
    EXPECT_TRUE(DbNameUsable(good));
  // Either kind of slash, 32 characters, an empty name and the parent directory's name are all
  // refused.
  for (const std::u16string& bad : {std::u16string(u"nbrQa/b"), std::u16string(u"nbrQa\\b"), std::u16string(32, u'x'),
                                    std::u16string(u""), std::u16string(u"..")})
    EXPECT_FALSE(DbNameUsable(bad));
}

}  // namespace
