/*
 * Exercises the loader and writer of Palm-style database files, both through hand-built byte
 * images and through databases built in memory. Most tests store a database or write an image to a
 * temporary folder, load it into the fixture's db_ and compare entries, handle contents or raw
 * big-endian fields. The fixture restarts the handle heap and fixes the clock for each test, so
 * handle positions and dates can be predicted. Allocation and write hooks simulate exhausted
 * memory and full disks. They are global, so TearDown clears them before the next test runs.
 */
#include "platform/pdb_file.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/sys/atomic_file.h"
#include "tests/platform/pdb_test_support.h"
#include "tests/support/temp_folder.h"

using namespace pdbtest;

namespace {

// SetUp installs this as the clock, so the dates the writer stamps can be compared exactly.
constexpr int64_t kNow = 1700000000;  // 2023-11-14, seconds since 1970

// Owns the temporary folder, one loaded database and the heap's first free entry. A test that
// builds or loads any other OpenDatabase has to release it itself, before TearDown stops the heap.
class PdbFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stopping first drops whatever heap an earlier test left, so each test starts with an empty
    // one.
    MemStop();
    ASSERT_EQ(MemStart(), ERR_NONE);
    PdbSetClockForTesting([] { return kNow; });
    // The first free entry: after any load that failed, HandleNew must get it
    // again, which shows that nothing was left allocated.
    Handle probe = HandleNew(1);
    firstFree_ = probe;
    HandleFree(probe);
  }
  void TearDown() override {
    // The handles in db_ live in the heap, so they must be given back before MemStop ends it.
    DbImageRelease(&db_);
    MemSetAllocationHookForTesting(nullptr);
    host::AtomicFileSetWriteHook(nullptr);
    PdbSetClockForTesting(nullptr);
    MemStop();
  }

  std::string Path(const char* name = "db.pdb") const { return folder_.path() + "/" + name; }

  // Passes an image through a real file and into db_. The previous content of db_ is released
  // first, so one test can call this repeatedly without an old database still holding handle
  // entries.
  Status LoadImage(const Image& image) {
    WriteFile(Path("in.pdb"), image.bytes);
    DbImageRelease(&db_);
    return Load(Path("in.pdb"), &db_);
  }

  // Relies on HandleNew taking the first free entry: if a failed load kept the handle it made
  // there, h would land on a later entry. The fields of db_ are checked as well, since a stale
  // pointer in them would be released again in TearDown.
  bool NothingAllocated() {
    Handle h = HandleNew(1);
    bool fresh = h == firstFree_;
    HandleFree(h);
    return fresh && db_.records.items == nullptr && db_.resources.items == nullptr &&
           db_.appInfo == nullptr && db_.sortInfo == nullptr && db_.numEntries == 0;
  }

  // A record database image with the given info blocks and records, laid out
  // as the writer lays it out (each block padded to an even size).
  OpenDatabase Build(const std::vector<uint8_t>& appInfo, const std::vector<uint8_t>& sortInfo,
                     const std::vector<std::vector<uint8_t>>& records) {
    // The caller owns the handles in the result and must pass it to DbImageRelease. An empty info
    // vector means no block at all, not a block of size 0.
    OpenDatabase db{};
    PdbSetName(&db.header, u"Sample");
    db.header.type = 0x44415441;
    db.header.creator = 0x74657374;
    if (!appInfo.empty()) db.appInfo = NewHandleWith(appInfo);
    if (!sortInfo.empty()) db.sortInfo = NewHandleWith(sortInfo);
    // Unique IDs count up from 0x101 in record order, which lets the tests compute the ID expected
    // at index i as 0x101 + i.
    uint32_t id = 0x000101;
    for (const auto& r : records) AddRecord(&db, r, 0x40, id++);
    return db;
  }

  TempFolder folder_;
  // Zeroed from the start, because LoadImage and TearDown release it even when nothing has been
  // loaded yet.
  OpenDatabase db_{};
  Handle firstFree_ = nullptr;
};

// Compares the written bytes themselves, so a mistake that the reader and the writer share cannot
// cancel out.
TEST_F(PdbFileTest, WriterLaysOutBlocksAtEvenOffsetsAfterTheEntries) {
  struct Case {
    const char* what;
    std::vector<uint8_t> appInfo, sortInfo;
    std::vector<std::vector<uint8_t>> records;
    size_t fileSize;
    uint32_t appInfoID, sortInfoID;
    std::vector<uint32_t> offsets;
  };
  // Data begins at 78 + 8 * records + 2: the 72-byte header, 6 bytes of list head, the entries and
  // two zero bytes. With two records that is 96; the 5-byte app info is padded to 6, so the
  // records sit at 102 and 104, and the one-byte second record is padded to end the file at 106.
  const Case cases[] = {
      {"empty", {}, {}, {}, 80, 0, 0, {}},
      {"one 3-byte record", {}, {}, {{1, 2, 3}}, 92, 0, 0, {88}},
      {"5-byte app info, two records", {1, 2, 3, 4, 5}, {}, {{9, 9}, {7}}, 106, 96, 0, {102, 104}},
      {"sort info alone", {}, {0xAA}, {{1, 2}}, 92, 0, 88, {90}},
      {"both blocks", {1, 2, 3}, {4, 5, 6}, {}, 88, 80, 84, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenDatabase db = Build(c.appInfo, c.sortInfo, c.records);
    ASSERT_EQ(Store(Path(), db), ERR_NONE);
    DbImageRelease(&db);
    std::vector<uint8_t> file = ReadFile(Path());
    ASSERT_EQ(file.size(), c.fileSize);
    // Offsets 52 and 56 hold the positions of the app info and sort info blocks; 0 means the block
    // is absent.
    EXPECT_EQ(bytes::GetBE32(file.data() + 52), c.appInfoID);
    EXPECT_EQ(bytes::GetBE32(file.data() + 56), c.sortInfoID);
    EXPECT_EQ(bytes::GetBE32(file.data() + 72), 0u);  // one list, no next
    ASSERT_EQ(bytes::GetBE16(file.data() + 76), c.offsets.size());
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      // An entry is a 4-byte data offset, an attribute byte and a 3-byte unique ID. Reading four
      // bytes from the attribute on and masking with 0xFFFFFF leaves the ID.
      EXPECT_EQ(bytes::GetBE32(file.data() + 78 + 8 * i), c.offsets[i]);
      EXPECT_EQ(file[78 + 8 * i + 4], 0x40);
      EXPECT_EQ(bytes::GetBE32(file.data() + 78 + 8 * i + 4) & 0xFFFFFF, 0x101 + i);
    }
    size_t listEnd = 78 + 8 * c.offsets.size();
    EXPECT_EQ(file[listEnd], 0);
    EXPECT_EQ(file[listEnd + 1], 0);
    // Dates are now in the 1904 base; backup date and modification number 0.
    EXPECT_EQ(bytes::GetBE32(file.data() + 36), static_cast<uint32_t>(kNow + kPdbEpochOffset));
    EXPECT_EQ(bytes::GetBE32(file.data() + 40), static_cast<uint32_t>(kNow + kPdbEpochOffset));
    EXPECT_EQ(bytes::GetBE32(file.data() + 44), 0u);
    EXPECT_EQ(bytes::GetBE32(file.data() + 48), 0u);
  }

  // Reading the 92-byte file back: the pad byte belongs to the record.
  OpenDatabase db = Build({}, {}, {{1, 2, 3}});
  ASSERT_EQ(Store(Path(), db), ERR_NONE);
  DbImageRelease(&db);
  ASSERT_EQ(Load(Path(), &db_), ERR_NONE);
  ASSERT_EQ(db_.numEntries, 1);
  // An entry holds no length, so a record extends to the next offset or to the end of the file: 92
  // - 88 = 4, one more than was stored.
  EXPECT_EQ(Data(db_.records.items[0].handle), (std::vector<uint8_t>{1, 2, 3, 0}));
  EXPECT_EQ(db_.records.items[0].size, 4);
  EXPECT_EQ(db_.header.creationDate, kNow);
  // The file holds 0, the start of the 1904 base, which becomes a negative count of seconds since
  // 1970.
  EXPECT_EQ(db_.header.backupDate, -kPdbEpochOffset);
  EXPECT_EQ(PdbName(db_.header), "Sample");
}

TEST_F(PdbFileTest, ABlockOfTheLargestSizeIsNotPaddedSoItLoadsAgain) {
  // A pad byte would take these blocks past kDbMaxRecordSize. The offsets therefore advance by
  // exactly that size from 96, where the data of a two-record file begins, while the 3-byte record
  // at the end is still padded to 4.
  OpenDatabase db = Build(std::vector<uint8_t>(kDbMaxRecordSize, 1), {},
                          {std::vector<uint8_t>(kDbMaxRecordSize, 2), {3, 3, 3}});
  ASSERT_EQ(Store(Path(), db), ERR_NONE);
  DbImageRelease(&db);
  std::vector<uint8_t> file = ReadFile(Path());
  EXPECT_EQ(bytes::GetBE32(file.data() + 78), 96u + kDbMaxRecordSize);
  EXPECT_EQ(bytes::GetBE32(file.data() + 86), 96u + 2 * kDbMaxRecordSize);  // odd, unpadded
  ASSERT_EQ(Load(Path(), &db_), ERR_NONE);
  EXPECT_EQ(db_.appInfoSize, kDbMaxRecordSize);
  EXPECT_EQ(db_.records.items[0].size, kDbMaxRecordSize);
  EXPECT_EQ(Data(db_.records.items[1].handle), (std::vector<uint8_t>{3, 3, 3, 0}));
}

TEST_F(PdbFileTest, EverythingReadIsWrittenBackTheSame) {
  // Odd sizes everywhere, written by hand without padding as other writers do.
  Image image;
  // App info at 96 ends where sort info starts at 99, and that ends at the first record at 100,
  // giving sizes 3 and 1. The records follow at 100 and 103, and the last one runs to the end of
  // the file at 108, so it has 5 bytes.
  image.Header("Round trip", 0x0008, 96, 99, 0x46554E53, 0x6E627251)
      .U32(0)
      .U16(2)
      .U32(100).U8(0x5A).U8(0x12).U8(0x34).U8(0x56)
      .U32(103).U8(0x90).U8(0).U8(0).U8(7)
      .Zeros(2)
      .Text("app").Text("s").Text("rec").Text("last!");
  // Offset 68 is the unique ID seed, the last four bytes of the 72-byte header.
  image.PutU32At(68, 0x00ABCDEF);
  ASSERT_EQ(LoadImage(image), ERR_NONE);
  EXPECT_EQ(db_.appInfoSize, 3);
  EXPECT_EQ(db_.sortInfoSize, 1);
  EXPECT_EQ(Data(db_.sortInfo), (std::vector<uint8_t>{'s'}));
  ASSERT_EQ(db_.numEntries, 2);
  EXPECT_EQ(db_.records.items[0].attributes, 0x5A);
  EXPECT_EQ(db_.records.items[0].uniqueID, 0x123456u);
  EXPECT_EQ(db_.records.items[1].attributes, 0x90);
  EXPECT_EQ(db_.records.items[1].uniqueID, 7u);
  EXPECT_EQ(Data(db_.records.items[1].handle), (std::vector<uint8_t>{'l', 'a', 's', 't', '!'}));

  ASSERT_EQ(Store(Path("out.pdb"), db_), ERR_NONE);
  OpenDatabase again{};
  ASSERT_EQ(Load(Path("out.pdb"), &again), ERR_NONE);
  EXPECT_EQ(PdbName(again.header), "Round trip");
  EXPECT_EQ(again.header.attributes, 0x0008);  // passed through untouched
  EXPECT_EQ(again.header.type, 0x46554E53u);
  EXPECT_EQ(again.header.creator, 0x6E627251u);
  EXPECT_EQ(again.header.uniqueIDSeed, 0x00ABCDEFu);
  EXPECT_EQ(Data(again.appInfo), (std::vector<uint8_t>{'a', 'p', 'p', 0}));  // padded once
  ASSERT_EQ(again.numEntries, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(again.records.items[i].attributes, db_.records.items[i].attributes);
    EXPECT_EQ(again.records.items[i].uniqueID, db_.records.items[i].uniqueID);
  }
  EXPECT_EQ(Data(again.records.items[0].handle), (std::vector<uint8_t>{'r', 'e', 'c', 0}));
  DbImageRelease(&again);
}

TEST_F(PdbFileTest, RecordsOfEverySizeLoadIntactFromAnywhereInALargeFile) {
  // Small records by the thousand, so the file is read in many pieces, with
  // large ones among them (read straight into place) and sizes either side
  // of the change between the two; each record's bytes tell where it came
  // from.
  std::vector<std::vector<uint8_t>> records;
  for (int i = 0; i < 3000; ++i) {
    // Small sizes cycle through 2, 4, ... 140: i = 69 gives 140 and i = 70 gives 2 again. Every
    // size used here is even, so the writer adds no padding and the loaded data can be compared
    // with the source directly.
    size_t size = 2 * (i % 70) + 2;
    if (i % 250 == 7) size = 20000;
    if (i % 250 == 8) size = 16384;
    if (i % 250 == 9) size = 16382;
    if (i == 2999) size = 65534;
    std::vector<uint8_t> data(size);
    // Neighbouring records start 7 apart and successive bytes differ by 13, modulo 256, so data
    // taken from the next record or shifted by one byte does not match.
    for (size_t k = 0; k < size; ++k) data[k] = static_cast<uint8_t>(i * 7 + k * 13);
    records.push_back(data);
  }
  OpenDatabase db = Build({1, 2, 3, 4}, {}, records);
  ASSERT_EQ(Store(Path(), db), ERR_NONE);
  DbImageRelease(&db);
  // Makes sure the file is larger than 256 KiB, so that it really takes many reads.
  ASSERT_GT(ReadFile(Path()).size(), 4u * 64 * 1024);

  ASSERT_EQ(Load(Path(), &db_), ERR_NONE);
  EXPECT_EQ(PdbName(db_.header), "Sample");
  EXPECT_EQ(Data(db_.appInfo), (std::vector<uint8_t>{1, 2, 3, 4}));
  ASSERT_EQ(db_.numEntries, 3000);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(Data(db_.records.items[i].handle), records[i]) << "record " << i;
    EXPECT_EQ(db_.records.items[i].uniqueID, 0x000101u + i);
  }
}

TEST_F(PdbFileTest, ChainedRecordListsReadAsOneAndAreWrittenAsOne) {
  // List 1 (one entry) at 72 links to list 2 (two entries) after the data.
  Image image;
  // List 1 fills 72 to 86, two zero bytes follow, and "aaaa" lies at 88. List 2 starts at 92 with
  // 6 bytes of head and 16 of entries, which puts "bb" at 114 and "cc" at 116.
  image.Header("Chained", 0, 0, 0)
      .U32(92).U16(1)
      .U32(88).U8(1).U8(0).U8(0).U8(1)
      .Zeros(2)
      .Text("aaaa")
      .U32(0).U16(2)
      .U32(114).U8(2).U8(0).U8(0).U8(2)
      .U32(116).U8(3).U8(0).U8(0).U8(3)
      .Text("bbcc");
  ASSERT_EQ(image.bytes.size(), 118u);
  WriteFile(Path("in.pdb"), image.bytes);
  FileStream* file = FileOpen(Path("in.pdb"), "rb");
  // Counting and loading share one open stream, so the load has to work from wherever the count
  // leaves the position.
  EXPECT_EQ(PdbCountEntries(file), 3);
  ASSERT_EQ(PdbLoad(file, &db_), ERR_NONE);
  FileClose(file);
  ASSERT_EQ(db_.numEntries, 3);
  // The first record runs up to the next record's data, across list 2.
  EXPECT_EQ(db_.records.items[0].size, 114 - 88);
  EXPECT_EQ(Data(db_.records.items[1].handle), (std::vector<uint8_t>{'b', 'b'}));
  EXPECT_EQ(Data(db_.records.items[2].handle), (std::vector<uint8_t>{'c', 'c'}));
  EXPECT_EQ(db_.records.items[2].attributes, 3);

  ASSERT_EQ(Store(Path("out.pdb"), db_), ERR_NONE);
  std::vector<uint8_t> out = ReadFile(Path("out.pdb"));
  EXPECT_EQ(bytes::GetBE32(out.data() + 72), 0u);
  EXPECT_EQ(bytes::GetBE16(out.data() + 76), 3u);
  EXPECT_EQ(bytes::GetBE32(out.data() + 78), 104u);  // 80 + 3 * 8
  OpenDatabase again{};
  ASSERT_EQ(Load(Path("out.pdb"), &again), ERR_NONE);
  ASSERT_EQ(again.numEntries, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Data(again.records.items[i].handle), Data(db_.records.items[i].handle));
    EXPECT_EQ(again.records.items[i].uniqueID, static_cast<uint32_t>(i + 1));
  }
  DbImageRelease(&again);
}

TEST_F(PdbFileTest, ResourceDatabasesUseTenByteEntries) {
  OpenDatabase db{};
  PdbSetName(&db.header, u"Resources");
  // This attribute bit selects the resource form of the entries, for writing and for reading.
  db.header.attributes = kDbAttrResource;
  AddResource(&db, 0x74535452, 1000, {'h', 'i', 0});
  AddResource(&db, 0x636F6465, 1, {1, 2, 3, 4});
  ASSERT_EQ(Store(Path("r.prc"), db), ERR_NONE);
  DbImageRelease(&db);

  std::vector<uint8_t> file = ReadFile(Path("r.prc"));
  // Entries are a 4-byte type, a 2-byte ID and a 4-byte offset, so data begins at 78 + 2 * 10 + 2
  // = 100. The 3-byte resource is padded to 4, which puts the second at 104 and the end at 108.
  ASSERT_EQ(file.size(), 100u + 4 + 4);
  EXPECT_EQ(bytes::GetBE32(file.data() + 78), 0x74535452u);
  EXPECT_EQ(bytes::GetBE16(file.data() + 82), 1000u);
  EXPECT_EQ(bytes::GetBE32(file.data() + 84), 100u);
  EXPECT_EQ(bytes::GetBE32(file.data() + 94), 104u);

  ASSERT_EQ(Load(Path("r.prc"), &db_), ERR_NONE);
  ASSERT_EQ(db_.numEntries, 2);
  // Resources go into their own array, and the record array stays empty.
  EXPECT_EQ(db_.records.count, 0);
  EXPECT_EQ(db_.resources.items[0].type, 0x74535452u);
  EXPECT_EQ(db_.resources.items[0].id, 1000);
  EXPECT_EQ(Data(db_.resources.items[0].handle), (std::vector<uint8_t>{'h', 'i', 0, 0}));
  EXPECT_EQ(Data(db_.resources.items[1].handle), (std::vector<uint8_t>{1, 2, 3, 4}));
}

// The header keeps a name's low bytes, dots and all; earlier versions cut it
// before the last dot, and their headers still agree with the whole name.
TEST_F(PdbFileTest, HeaderNamesKeepTheirDotsAndAgreeWithEarlierCutOnes) {
  struct Case {
    std::u16string name;
    std::string field;
  };
  // The name field has 32 bytes and the last must stay zero, so at most 31 characters are kept. In
  // the mixed case 20 letters and the dot leave room for 10 more.
  const Case cases[] = {
      {u"Interest", "Interest"},
      {u"Interest.v2", "Interest.v2"},
      {u"a.b.c", "a.b.c"},
      {std::u16string(40, u'x'), std::string(31, 'x')},
      {std::u16string(31, u'y'), std::string(31, 'y')},
      {std::u16string(32, u'z'), std::string(31, 'z')},
      {std::u16string(20, u'v') + u"." + std::u16string(20, u'u'), std::string(20, 'v') + "." + std::string(10, 'u')},
      {u"\u0141\u00e9x", "\x41\xe9x"},  // the low byte of each character
      {u"", ""},
  };
  for (const Case& c : cases) {
    PdbHeader header{};
    PdbSetName(&header, c.name);
    EXPECT_EQ(PdbName(header), c.field);
    EXPECT_EQ(header.name[31], 0);
    EXPECT_TRUE(PdbNameAgrees(header, c.name));
  }

  struct Agreement {
    std::string held;
    std::u16string name;
    bool agrees;
  };
  // A held name agrees if it equals the field the whole name would give, or the name cut before
  // its last dot: "a.b.c" matches "a.b" but not "a". Being a mere prefix is not enough, as
  // "nbrQLoan 2" against "nbrQLoan 21" shows.
  const Agreement agreements[] = {
      {"nbrQLoan 2", u"nbrQLoan 2.1", true},  // written by an earlier version
      {"nbrQLoan 2", u"nbrQLoan 2", true},
      {"nbrQLoan 2.1", u"nbrQLoan 2.1", true},
      {"a.b", u"a.b.c", true},
      {"a", u"a.b.c", false},  // only the last dot was ever cut at
      {"nbrQLoan", u"copy", false},
      {"nbrQLoan 2", u"nbrQLoan 21", false},
      {std::string(31, 'w'), std::u16string(40, u'w'), true},  // the header keeps 31
  };
  for (const Agreement& a : agreements) {
    PdbHeader header{};
    // The header was zeroed and the held names have at most 31 characters, so the copy stays
    // terminated.
    std::memcpy(header.name, a.held.data(), a.held.size());
    EXPECT_EQ(PdbNameAgrees(header, a.name), a.agrees) << a.held;
  }

  // A held name is written back as it is.
  OpenDatabase db{};
  PdbSetName(&db.header, u"a.b.c");
  // The second round stores the name the first one loaded; a cut made on each write would shorten
  // it further every time.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Store(Path(), db), ERR_NONE);
    DbImageRelease(&db);
    ASSERT_EQ(Load(Path(), &db), ERR_NONE);
    EXPECT_EQ(PdbName(db.header), "a.b.c");
  }
  DbImageRelease(&db);
}

TEST_F(PdbFileTest, HeaderRoundTripsIncludingDatesBeforeAndAfter1970) {
  PdbHeader h{};
  PdbSetName(&h, u"Dates");
  h.attributes = 0x8009;
  h.version = 0x1234;
  // The file holds these dates plus kPdbEpochOffset in 32 unsigned bits, so the three chosen
  // values become 0, the offset itself and 0xFFFFFFFF, both ends of the range included.
  h.creationDate = -kPdbEpochOffset;       // 1904 itself
  h.modificationDate = 0;                  // 1970
  h.backupDate = 0xFFFFFFFFll - kPdbEpochOffset;  // the last second a file can hold
  h.modificationNumber = 77;
  h.appInfoID = 0x100;
  h.sortInfoID = 0x200;
  h.type = 0x41424344;
  h.creator = 0x45464748;
  h.uniqueIDSeed = 0x00FFFFFF;
  FileStream* file = FileOpen(Path(), "w+b");
  ASSERT_EQ(PdbWriteHeader(file, h), ERR_NONE);
  EXPECT_EQ(FileTell(file), 72);
  PdbHeader back{};
  // The stream stands at 72 after the write and nothing rewinds it here, so PdbReadHeader must go
  // to the start itself.
  ASSERT_EQ(PdbReadHeader(file, &back), ERR_NONE);
  FileClose(file);
  // Compares all 32 bytes, so the ones after the terminating zero have to survive too.
  EXPECT_EQ(std::memcmp(&back.name, &h.name, 32), 0);
  EXPECT_EQ(back.attributes, h.attributes);
  EXPECT_EQ(back.version, h.version);
  EXPECT_EQ(back.creationDate, h.creationDate);
  EXPECT_EQ(back.modificationDate, h.modificationDate);
  EXPECT_EQ(back.backupDate, h.backupDate);
  EXPECT_EQ(back.modificationNumber, 77u);
  EXPECT_EQ(back.appInfoID, 0x100u);
  EXPECT_EQ(back.sortInfoID, 0x200u);
  EXPECT_EQ(back.type, h.type);
  EXPECT_EQ(back.creator, h.creator);
  EXPECT_EQ(back.uniqueIDSeed, h.uniqueIDSeed);
  std::vector<uint8_t> raw = ReadFile(Path());
  EXPECT_EQ(bytes::GetBE32(raw.data() + 36), 0u);
  EXPECT_EQ(bytes::GetBE32(raw.data() + 40), static_cast<uint32_t>(kPdbEpochOffset));
  EXPECT_EQ(bytes::GetBE32(raw.data() + 44), 0xFFFFFFFFu);
}

// A valid file to damage: app info at 96 (4 bytes), records at 100 and 104.
Image ValidImage() {
  // The header, the list head, two entries and two zero bytes take 96 bytes; the three 4-byte
  // blocks then end the file at 108. The damage cases depend on these positions.
  Image image;
  image.Header("Victim", 0, 96, 0)
      .U32(0).U16(2)
      .U32(100).U8(0).U8(0).U8(0).U8(1)
      .U32(104).U8(0).U8(0).U8(0).U8(2)
      .Zeros(2)
      .Text("info").Text("rec1").Text("rec2");
  return image;
}

TEST_F(PdbFileTest, DamagedStructureIsCorruptWithNothingAllocated) {
  // Shows that the undamaged image loads, so each failure below is due to its damage alone.
  ASSERT_EQ(LoadImage(ValidImage()), ERR_NONE);
  DbImageRelease(&db_);
  db_ = OpenDatabase{};

  struct Case {
    const char* what;
    std::function<void(Image&)> damage;
  };
  // Each case breaks one rule: lists and offsets must lie within the 108 bytes, a next list must
  // lie further on, and blocks must come in the order app info, sort info, records. For example,
  // setting 105 at 78 puts the first record behind the second at 104, which would give it a
  // negative size.
  const Case cases[] = {
      {"shorter than a header", [](Image& i) { i.bytes.resize(71); }},
      {"no record list", [](Image& i) { i.bytes.resize(77); }},
      {"entries past the end", [](Image& i) { i.PutU16At(76, 40); }},
      {"huge entry count", [](Image& i) { i.PutU16At(76, 0xFFFF); }},
      {"next list past the end", [](Image& i) { i.PutU32At(72, 0x7FFFFFF0); }},
      {"next list is itself", [](Image& i) { i.PutU32At(72, 72); }},
      {"next list backwards", [](Image& i) { i.PutU32At(72, 80); }},
      {"record past the end", [](Image& i) { i.PutU32At(86, 200); }},
      {"records backwards", [](Image& i) { i.PutU32At(78, 105); }},
      {"record inside the list", [](Image& i) { i.PutU32At(78, 40); }},
      {"app info past the end", [](Image& i) { i.PutU32At(52, 0xFFFFFFFF); }},
      {"app info after the first record", [](Image& i) { i.PutU32At(52, 102); }},
      {"app info inside the header", [](Image& i) { i.PutU32At(52, 10); }},
      {"sort info before app info", [](Image& i) { i.PutU32At(56, 94); }},
      {"sort info past the records", [](Image& i) { i.PutU32At(56, 108); }},
      {"record over 64 KiB",
       [](Image& i) {
         // The last record runs to the end of the file, so the added zeros make it 4 + 70000 bytes
         // long.
         i.Zeros(70000);
       }},
      {"app info over 64 KiB",
       [](Image& i) {
         // With no entries left, app info runs from 96 to the end of the file at 70080, which
         // makes it 69984 bytes.
         i.PutU16At(76, 0);
         i.bytes.resize(80);
         i.Zeros(70000);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image = ValidImage();
    c.damage(image);
    // Nothing may be allocated on the way to the verdict.
    static int allocations;
    // The hook's lambda captures nothing and can reach only a static counter, which has to be
    // reset for each case.
    allocations = 0;
    MemSetAllocationHookForTesting([](size_t) {
      ++allocations;
      return true;
    });
    EXPECT_EQ(LoadImage(image), ERR_DB_CORRUPT);
    MemSetAllocationHookForTesting(nullptr);
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(NothingAllocated());
  }
}

TEST_F(PdbFileTest, ChainsOfListsAreBoundedInLengthAndCount) {
  // Two lists of 20,000 entries each: more than an entry array can hold.
  Image image;
  // The second list directly follows the first one's entries, at 72 + 6 + 160000 = 160078. Each
  // list would be acceptable in length, but together they have 40,000 entries, so the limit must
  // apply to the running total.
  image.Header("Many", 0, 0, 0).U32(72 + 6 + 20000 * 8).U16(20000);
  for (int i = 0; i < 20000; ++i) image.U32(0).U32(0);
  image.U32(0).U16(20000);
  for (int i = 0; i < 20000; ++i) image.U32(0).U32(0);
  // The offsets can be filled in only now that the size of the whole image is known.
  for (int i = 0; i < 20000; ++i) image.PutU32At(78 + 8 * i, static_cast<uint32_t>(image.bytes.size()));
  WriteFile(Path("in.pdb"), image.bytes);
  FileStream* file = FileOpen(Path("in.pdb"), "rb");
  EXPECT_EQ(PdbCountEntries(file), -1);
  EXPECT_EQ(PdbLoad(file, &db_), ERR_DB_CORRUPT);
  FileClose(file);
  EXPECT_TRUE(NothingAllocated());

  // One list of 32,767 empty records is the most that loads.
  Image most;
  most.Header("Most", 0, 0, 0).U32(0).U16(32767);
  uint32_t end = 78 + 32767 * 8;
  // Every record starts at the end of the file, so each has size 0; equal offsets are valid.
  for (int i = 0; i < 32767; ++i) most.U32(end).U32(static_cast<uint32_t>(i));
  ASSERT_EQ(LoadImage(most), ERR_NONE);
  EXPECT_EQ(db_.numEntries, 32767);
  EXPECT_EQ(db_.records.items[32766].uniqueID, 32766u);
  // A record of size 0 still has a handle.
  EXPECT_EQ(HandleSize(db_.records.items[0].handle), 0u);
}

TEST_F(PdbFileTest, AllocationFailureAtAnyPointLeavesNothingBehind) {
  static int allowed;
  // Lets the first allowed calls succeed and refuses the rest. The counter goes on below zero, so
  // later calls fail as well.
  MemSetAllocationHookForTesting([](size_t) { return allowed-- > 0; });
  // app info, entry array, the two records' data (one allocation for all the
  // records): three allocations.
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    allowed = n;
    Status status = LoadImage(ValidImage());
    // With n = 0 the app info fails and with n = 2 the record data, both giving ERR_DB_MEMORY.
    // Only the entry array, at n = 1, gives ERR_NO_MEMORY.
    EXPECT_EQ(status, n == 1 ? ERR_NO_MEMORY : ERR_DB_MEMORY);
    // NothingAllocated makes a handle of its own, which needs allocations to succeed again.
    allowed = 1 << 20;
    EXPECT_TRUE(NothingAllocated());
  }
  // Exactly three must be enough, which confirms that the loop above reached every allocation.
  allowed = 3;
  EXPECT_EQ(LoadImage(ValidImage()), ERR_NONE);
}

TEST_F(PdbFileTest, StreamThatCannotReadGivesReadErrors) {
  FileStream* file = FileOpen(Path(), "wb");  // write-only: every read fails
  ASSERT_NE(file, nullptr);
  PdbHeader h;
  EXPECT_EQ(PdbReadHeader(file, &h), ERR_DB_FILE_READ);
  EXPECT_EQ(PdbCountEntries(file), -1);
  // Here the failed reads appear as a corrupt database, unlike the read error that PdbReadHeader
  // gives for the same stream.
  EXPECT_EQ(PdbLoad(file, &db_), ERR_DB_CORRUPT);
  FileClose(file);
}

TEST_F(PdbFileTest, WriteFailuresAreReportedAtEveryPoint) {
  OpenDatabase db = Build({1, 2, 3}, {4}, {{1, 2, 3, 4, 5}, std::vector<uint8_t>(70000 / 2, 9)});
  ASSERT_EQ(Store(Path(), db), ERR_NONE);
  // Taken from a store that succeeded, so that size - 1 below stops the writer one byte before the
  // end.
  const size_t size = ReadFile(Path()).size();

  static size_t room;
  // Acts as a disk with room bytes left: a write that does not fit is shortened, and the next one
  // fails with ENOSPC. With 71, the header lacks its last byte.
  host::AtomicFileSetWriteHook([](int fd, const void* data, size_t n) -> ssize_t {
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    n = std::min(n, room);
    room -= n;
    return ::write(fd, data, n);
  });
  // The limits fall before the first byte, inside the header, right after it at 72, at 100 where
  // the padded app info ends, and one byte short of the whole file.
  for (size_t limit : {size_t{0}, size_t{1}, size_t{71}, size_t{72}, size_t{100}, size - 1}) {
    SCOPED_TRACE(limit);
    room = limit;
    EXPECT_EQ(Store(Path(), db), ERR_DB_FILE_WRITE);
  }
  host::AtomicFileSetWriteHook(nullptr);

  // A record handle grown past what a file entry can describe is refused
  // before anything is written.
  ASSERT_EQ(HandleResize(db.records.items[0].handle, 70000), ERR_NONE);
  EXPECT_EQ(Store(Path(), db), ERR_DB_FILE_WRITE);
  EXPECT_EQ(ReadFile(Path()).size(), 0u);
  DbImageRelease(&db);
}

}  // namespace
