// Interchange with an independent implementation of the file format: Debian's
// Palm::PDB (libpalm-pdb-perl) reads the files we write, and we read the
// files it writes, with the same header, info blocks, records and resources.
#include <sys/wait.h>

#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <tuple>
#include <cstdio>
#include <string>

#include "tests/platform/store_fixture.h"

using namespace pdbtest;

namespace {

const std::string kScript = std::string(NUMBREL_SOURCE_DIR) + "/tests/platform/pdb_interop.pl";

// Runs a command; its standard output, or a failure naming it.
::testing::AssertionResult RunCommand(const std::string& command, std::string* output) {
  output->clear();
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return ::testing::AssertionFailure() << "cannot start " << command;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
  int status = ::pclose(pipe);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return ::testing::AssertionFailure() << command << " failed (is libpalm-pdb-perl installed?)";
  return ::testing::AssertionSuccess();
}

std::string Hex(const std::vector<uint8_t>& data) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : data) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// One line of the dump, without its end (data in hex follows).
std::string Line(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Line(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// The dump in the script's form. Perl keeps a record's category only when the
// record is neither deleted nor busy, so the samples use attribute bytes that
// it can represent.
std::string Dump(const PdbHeader& h, Handle appInfo, Handle sortInfo,
                 const std::vector<std::tuple<uint8_t, uint32_t, std::vector<uint8_t>>>& records,
                 const std::vector<std::tuple<uint32_t, uint16_t, std::vector<uint8_t>>>& resources) {
  std::string out = "name=" + PdbName(h) + "\n";
  out += Line("attributes=%d version=%d", h.attributes, h.version) + "\n";
  out += Line("type=%08" PRIx32 " creator=%08" PRIx32 " seed=%" PRIu32, h.type, h.creator, h.uniqueIDSeed) + "\n";
  out += Line("dates=%" PRId64 ",%" PRId64 ",%" PRId64 " modnum=%" PRIu32, h.creationDate,
              h.modificationDate, h.backupDate, h.modificationNumber) +
         "\n";
  out += "appinfo=" + (appInfo ? Hex(Data(appInfo)) : "-") + "\n";
  out += "sort=" + (sortInfo ? Hex(Data(sortInfo)) : "-") + "\n";
  for (const auto& [attributes, id, data] : records)
    out += Line("record attributes=%d id=%" PRIu32 " data=", attributes, id) + Hex(data) + "\n";
  for (const auto& [type, id, data] : resources)
    out += Line("resource type=%08" PRIx32 " id=%d data=", type, id) + Hex(data) + "\n";
  return out;
}

std::string DumpImage(const OpenDatabase& db) {
  std::vector<std::tuple<uint8_t, uint32_t, std::vector<uint8_t>>> records;
  std::vector<std::tuple<uint32_t, uint16_t, std::vector<uint8_t>>> resources;
  for (uint16_t i = 0; i < db.records.count; ++i) {
    const RecordItem& r = db.records.items[i];
    records.emplace_back(r.attributes, r.uniqueID, Data(r.handle));
  }
  for (uint16_t i = 0; i < db.resources.count; ++i) {
    const ResourceItem& r = db.resources.items[i];
    resources.emplace_back(r.type, r.id, Data(r.handle));
  }
  return Dump(db.header, db.appInfo, db.sortInfo, records, resources);
}

// What a reader must see of a block we write: its bytes and the pad byte.
std::vector<uint8_t> Padded(std::vector<uint8_t> data) {
  if (data.size() % 2) data.push_back(0);
  return data;
}

class InteropTest : public StoreTest {
 protected:
  std::string PerlDump(const std::string& path) {
    std::string out;
    EXPECT_TRUE(RunCommand("perl '" + kScript + "' dump '" + path + "'", &out));
    return out;
  }
  // The dump of an image we are about to store: dates as the writer sets them.
  static std::string ExpectedDump(const OpenDatabase& db) {
    OpenDatabase written = db;
    written.header.creationDate = written.header.modificationDate = 1700000000;
    written.header.backupDate = -kPdbEpochOffset;
    written.header.modificationNumber = 0;
    std::vector<std::tuple<uint8_t, uint32_t, std::vector<uint8_t>>> records;
    std::vector<std::tuple<uint32_t, uint16_t, std::vector<uint8_t>>> resources;
    for (uint16_t i = 0; i < db.records.count; ++i) {
      const RecordItem& r = db.records.items[i];
      records.emplace_back(r.attributes, r.uniqueID, Padded(Data(r.handle)));
    }
    for (uint16_t i = 0; i < db.resources.count; ++i) {
      const ResourceItem& r = db.resources.items[i];
      resources.emplace_back(r.type, r.id, Padded(Data(r.handle)));
    }
    Handle app = db.appInfo ? NewHandleWith(Padded(Data(db.appInfo))) : nullptr;
    Handle sort = db.sortInfo ? NewHandleWith(Padded(Data(db.sortInfo))) : nullptr;
    std::string dump = Dump(written.header, app, sort, records, resources);
    HandleFree(app);
    HandleFree(sort);
    return dump;
  }
};

TEST_F(InteropTest, WeReadWhatPalmPdbWrites) {
  std::string ignored;
  ASSERT_TRUE(RunCommand("perl '" + kScript + "' write '" + Home() + "' 2>/dev/null", &ignored));
  for (const char* name : {"records.pdb", "empty.pdb", "info.pdb", "resources.prc"}) {
    SCOPED_TRACE(name);
    std::string path = Home() + "/" + name;
    OpenDatabase db{};
    ASSERT_EQ(Load(path, &db), ERR_NONE);
    EXPECT_EQ(DumpImage(db), PerlDump(path));
    DbImageRelease(&db);
  }

  // Unpadded odd sizes come back as written, and a zero-length record is kept.
  OpenDatabase db{};
  ASSERT_EQ(Load(Home() + "/records.pdb", &db), ERR_NONE);
  ASSERT_EQ(db.records.count, 4);
  EXPECT_EQ(Data(db.appInfo), (std::vector<uint8_t>{'a', 'p', 'p', 'i', 'n', 'f', 'o'}));
  EXPECT_EQ(Data(db.records.items[0].handle), (std::vector<uint8_t>{'o', 'd', 'd'}));
  EXPECT_EQ(db.records.items[2].size, 0);
  EXPECT_EQ(db.records.items[3].uniqueID, 0xABCDEFu);
  EXPECT_EQ(db.header.creationDate, 1000000000);
  DbImageRelease(&db);
}

TEST_F(InteropTest, PalmPdbReadsEveryKindOfFileWeWrite) {
  // A full record database: both info blocks, odd and even sizes, an empty
  // record, record attributes of every kind Palm::PDB keeps, a 31-character name.
  OpenDatabase full{};
  PdbSetName(&full.header, std::u16string(31, u'N'));
  full.header.attributes = 0x0108;
  full.header.version = 0x0302;
  full.header.type = kTypeFuns;
  full.header.creator = kCreatorNbrq;
  full.header.uniqueIDSeed = 0x00ABC000;
  full.appInfo = NewHandleWith({1, 2, 3, 4, 5});
  full.sortInfo = NewHandleWith({9, 8, 7});
  AddRecord(&full, {'o', 'd', 'd'}, 0x00, 0);
  AddRecord(&full, {'e', 'v', 'e', 'n'}, 0x4F, 1);
  AddRecord(&full, {}, 0x13, 0x000100);
  AddRecord(&full, {0xFF}, 0xA8, 0xFFFFFF);
  AddRecord(&full, {0, 0}, 0x20, 0x123456);
  AddRecord(&full, std::vector<uint8_t>(1001, 0x5A), 0x60, 42);
  ASSERT_EQ(Store(Home() + "/full.pdb", full), ERR_NONE);
  EXPECT_EQ(PerlDump(Home() + "/full.pdb"), ExpectedDump(full));
  DbImageRelease(&full);

  OpenDatabase resources{};
  PdbSetName(&resources.header, u"Resources");
  resources.header.attributes = kDbAttrResource | 0x0100;
  resources.header.type = 0x6170706C;
  resources.appInfo = NewHandleWith({'r', 'i'});
  AddResource(&resources, 0x74535452, 1000, {'h', 'e', 'l', 'l', 'o'});
  AddResource(&resources, 0x636F6465, 0, {0, 1, 2, 3});
  AddResource(&resources, 0x74535452, 0xFFFF, {});
  ASSERT_EQ(Store(Home() + "/resources.prc", resources), ERR_NONE);
  EXPECT_EQ(PerlDump(Home() + "/resources.prc"), ExpectedDump(resources));
  DbImageRelease(&resources);

  // Files made through the store: empty ones, and one edited and closed.
  ASSERT_EQ(DbCreate(0, u"Empty.v1", kCreatorNbrq, kTypeFuns, false), ERR_NONE);
  ASSERT_EQ(DbCreate(0, u"EmptyResources", kCreatorNbrq, kTypeFuns, true), ERR_NONE);
  for (const char* name : {"Empty.v1.pdb", "EmptyResources.prc"}) {
    OpenDatabase db{};
    ASSERT_EQ(Load(PathOf(name), &db), ERR_NONE);
    EXPECT_EQ(PerlDump(PathOf(name)), ExpectedDump(db));
    DbImageRelease(&db);
  }

  uint32_t id = MakeDatabase(u"Edited", {{'a', 'b', 'c'}, {'d', 'e'}});
  OpenDatabase* db = DbOpen(0, id, kDbModeReadWrite);
  ASSERT_NE(db, nullptr);
  db->records.items[0].attributes = 0x17;
  db->records.items[0].uniqueID = 0x0A0B0C;
  Handle info = DbNewHandle(db, 3);
  std::memcpy(HandleLock(info), "abc", 3);
  HandleUnlock(info);
  ASSERT_EQ(DbSetAppInfo(db, info), ERR_NONE);
  std::string expected = ExpectedDump(*db);
  ASSERT_EQ(DbClose(db), ERR_NONE);
  EXPECT_EQ(PerlDump(PathOf("Edited.pdb")), expected);
}

}  // namespace
