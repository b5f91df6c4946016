#include "host/sys/settings_store.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "host/sys/atomic_file.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace host;

namespace {

class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { SettingsSetRootForTesting(folder_.path()); }
  void TearDown() override {
    // Cleared here as well, so a test that ends early cannot make the writes of later tests fail.
    AtomicFileSetWriteHook(nullptr);
    SettingsSetRootForTesting("");
  }

  static SettingsValues Record(uint32_t version, std::vector<uint8_t> data) {
    SettingsValues values;
    values["Version"] = SettingsNumber(version);
    values["Data"] = SettingsBinary(data.data(), data.size());
    return values;
  }

  // Gives an empty vector for a missing key, a missing value or a value of the other type alike,
  // so tests compare it with data that is not empty.
  std::vector<uint8_t> ReadData(const std::string& key) {
    SettingsValues values;
    std::vector<uint8_t> data;
    if (!SettingsReadKey(key, &values) || !SettingsGetBinary(values, "Data", &data)) return {};
    return data;
  }

  TempFolder folder_;
  const std::string key_ = "Software\\Orvanta\\Numbrel Pro\\nbrQ\\0";
};

TEST_F(SettingsStoreTest, ValuesRoundTripAndMissingKeyReadsAsMissing) {
  SettingsValues none;
  EXPECT_FALSE(SettingsReadKey(key_, &none));

  // The number has its top bit set and the data holds a zero and a 255, so a lost sign bit or
  // bytes handled as a C string would show.
  ASSERT_TRUE(SettingsWriteKey(key_, Record(0xFFFF8001u, {1, 2, 3, 0, 255})));
  SettingsValues values;
  ASSERT_TRUE(SettingsReadKey(key_, &values));
  uint32_t version = 0;
  ASSERT_TRUE(SettingsGetNumber(values, "Version", &version));
  EXPECT_EQ(version, 0xFFFF8001u);
  EXPECT_EQ(ReadData(key_), (std::vector<uint8_t>{1, 2, 3, 0, 255}));
  // A value asked for with the other type is absent, not reinterpreted.
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(SettingsGetBinary(values, "Version", &bytes));
  EXPECT_FALSE(SettingsGetNumber(values, "Data", &version));

  // The application's keys sit in its own folder; other keys keep a folder
  // per component, also one whose first components merely start alike.
  EXPECT_EQ(SettingsKeyFile(key_), folder_.path() + "/numbrel-pro/nbrQ/0.key");
  EXPECT_EQ(SettingsKeyFile("Software\\Orvanta\\Numbrel Pro2\\x"),
            folder_.path() + "/Software/Orvanta/Numbrel Pro2/x.key");
  EXPECT_EQ(SettingsLegacyAppFolder(), folder_.path() + "/Software/Orvanta/Numbrel Pro");
}

TEST_F(SettingsStoreTest, FailedWriteLeavesPreviousRecordIntact) {
  // With 984 data bytes the second write below cannot fit into the 300 bytes the hook lets
  // through.
  ASSERT_TRUE(SettingsWriteKey(key_, Record(1, std::vector<uint8_t>(984, 0xAA))));

  // A disk that fills up after a few hundred bytes.
  static size_t written;
  // The lambda captures nothing, so the count is a static, and it is set by hand because a
  // repeated run in one process would find the old count.
  written = 0;
  AtomicFileSetWriteHook([](int fd, const void* data, size_t size) -> ssize_t {
    if (written >= 300) {
      errno = ENOSPC;
      return -1;
    }
    // A request for 1000 bytes first gets a short write of 300; the next call finds nothing left
    // and fails with ENOSPC.
    size_t n = std::min(size, 300 - written);
    written += n;
    return ::write(fd, data, n);
  });
  EXPECT_FALSE(SettingsWriteKey(key_, Record(2, std::vector<uint8_t>(984, 0x55))));
  AtomicFileSetWriteHook(nullptr);

  EXPECT_EQ(ReadData(key_), std::vector<uint8_t>(984, 0xAA));
  // No temporary file is left beside the record.
  int files = 0;
  // The test writes one key only, so the single entry counted here is the record itself.
  for (const auto& entry : fs::directory_iterator(fs::path(SettingsKeyFile(key_)).parent_path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(SettingsStoreTest, DamagedFilesReadAsMissing) {
  ASSERT_TRUE(SettingsWriteKey(key_, Record(0x3010, std::vector<uint8_t>(984, 7))));
  const std::string file = SettingsKeyFile(key_);
  std::vector<uint8_t> good;
  ASSERT_TRUE(ReadWholeFile(file, &good, 1 << 20));

  // Writes past the store, straight into the record's file; truncating matters because a shorter
  // case would otherwise keep the old tail.
  auto rewrite = [&](const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // This cut and the flipped byte at 600 need a file longer than 600 bytes, so keep the record's
  // data large.
  cases.push_back({"truncated in the data", std::vector<uint8_t>(good.begin(), good.begin() + 500)});
  cases.push_back({"truncated by one byte", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  cases.push_back({"empty", {}});
  std::vector<uint8_t> flipped = good;
  // The length stays right here, so the damage shows only in the content.
  flipped[600] ^= 0x10;
  cases.push_back({"one bit flipped", flipped});
  std::vector<uint8_t> extra = good;
  extra.push_back(0);
  cases.push_back({"trailing byte", extra});
  cases.push_back({"foreign text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}});

  for (const Case& c : cases) {
    rewrite(c.bytes);
    SettingsValues values;
    EXPECT_FALSE(SettingsReadKey(key_, &values)) << c.what;
    // A failed read must not hand out the values it met before the damage.
    EXPECT_TRUE(values.empty()) << c.what;
  }
}

// A record is only ever a regular file. One that is, or is linked to, a FIFO
// reads as missing without waiting for a writer (the application would hang
// at its start) and one that is a device (a link to the null device is how a
// user keeps a program from saving) is never replaced by a plain file; a
// record marked read-only keeps its values.
TEST_F(SettingsStoreTest, ARecordThatIsNoWritableRegularFileIsLeftAlone) {
  const std::string file = SettingsKeyFile(key_);
  fs::create_directories(fs::path(file).parent_path());
  struct Case {
    const char* what;
    std::string node;  // what the record's name leads to
    mode_t type;
  };
  std::vector<Case> cases;
  ASSERT_EQ(::mkfifo((folder_.path() + "/fifo").c_str(), 0600), 0);
  cases.push_back({"a FIFO", folder_.path() + "/fifo", S_IFIFO});
  const bool devices = ::mknod((folder_.path() + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (devices) cases.push_back({"a device", folder_.path() + "/null", S_IFCHR});
  for (const Case& c : cases) {
    for (const bool linked : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (linked ? " through a link" : ""));
      fs::remove(file);
      if (linked)
        fs::create_symlink(c.node, file);
      else
        fs::rename(c.node, file);
      const std::string node = linked ? c.node : file;
      {
        FifoWatch watch(c.type == S_IFIFO ? node : folder_.path() + "/none");
        SettingsValues values;
        EXPECT_FALSE(SettingsReadKey(key_, &values));
        EXPECT_TRUE(values.empty());
        EXPECT_FALSE(watch.Stop()) << "the record was opened";
      }
      EXPECT_FALSE(SettingsWriteKey(key_, Record(1, {1, 2, 3})));
      struct stat st;
      ASSERT_EQ(::lstat(node.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & S_IFMT, c.type);
      if (!linked) fs::rename(file, c.node);
    }
  }
  fs::remove(file);

  ASSERT_TRUE(SettingsWriteKey(key_, Record(1, {4, 5})));
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  errno = 0;
  EXPECT_FALSE(SettingsWriteKey(key_, Record(1, {6})));
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(ReadData(key_), (std::vector<uint8_t>{4, 5}));
  if (!devices) GTEST_SKIP() << "FIFOs and read-only records checked; making a device node needs root (CAP_MKNOD)";
}

TEST_F(SettingsStoreTest, KeyPathsCannotLeaveTheStore) {
  // The temporary folder may itself be reached through a link, so both sides of the comparison are
  // resolved.
  const std::string root = fs::weakly_canonical(folder_.path()).string();
  for (const std::string key : {"..\\..\\etc\\passwd", "a/../../b", ".\\..", "x\\\\y", "/abs\\..\\z"}) {
    std::string file = SettingsKeyFile(key);
    std::string resolved = fs::weakly_canonical(file).string();
    // Looking for the root at position 0 is a prefix test; the added slash keeps a sibling such as
    // "/tmp/ab" from passing for "/tmp/a".
    EXPECT_EQ(resolved.rfind(root + "/", 0), 0u) << key << " -> " << resolved;
    EXPECT_TRUE(SettingsWriteKey(key, Record(1, {9}))) << key;
    EXPECT_EQ(ReadData(key), std::vector<uint8_t>{9}) << key;
  }
}

// Records written where earlier versions kept them: the key files moved to
// the legacy folder as those versions laid them out.
class SettingsMigrationTest : public SettingsStoreTest {
 protected:
  // Lets the store write the record and then moves its file, so the old folder holds a well-formed
  // record. The emptied nbrD folder stays behind in the application's new folder.
  void WriteLegacy(const std::string& id, std::vector<uint8_t> data) {
    const std::string key = "Software\\Orvanta\\Numbrel Pro\\nbrD\\" + id;
    ASSERT_TRUE(SettingsWriteKey(key, Record(8192, std::move(data))));
    const std::string legacy = SettingsLegacyAppFolder() + "/nbrD/" + id + ".key";
    fs::create_directories(fs::path(legacy).parent_path());
    fs::rename(SettingsKeyFile(key), legacy);
  }
  std::string App() const { return folder_.path() + "/numbrel-pro"; }
};

TEST_F(SettingsMigrationTest, OldFolderMovesInOneRenameAndOnlyOnce) {
  WriteLegacy("256", {3, 0});
  WriteLegacy("288", {0x78, 0x05});
  // WriteLegacy left that folder behind; it has to go, or the migration would meet an existing
  // target as in the next test.
  fs::remove_all(App());
  struct stat before {};
  ASSERT_EQ(::stat(SettingsLegacyAppFolder().c_str(), &before), 0);

  EXPECT_EQ(SettingsMigrateLegacyFolder(), 2);
  // The same folder, renamed: never a half-copied tree.
  struct stat after {};
  ASSERT_EQ(::stat(App().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadData("Software\\Orvanta\\Numbrel Pro\\nbrD\\256"), (std::vector<uint8_t>{3, 0}));
  EXPECT_EQ(ReadData("Software\\Orvanta\\Numbrel Pro\\nbrD\\288"), (std::vector<uint8_t>{0x78, 0x05}));
  // Nothing is left behind to move again, not even the empty parents.
  EXPECT_FALSE(fs::exists(folder_.path() + "/Software"));
  // A second run finds no old folder, so it counts nothing and the records stay readable.
  EXPECT_EQ(SettingsMigrateLegacyFolder(), 0);
  EXPECT_EQ(ReadData("Software\\Orvanta\\Numbrel Pro\\nbrD\\256"), (std::vector<uint8_t>{3, 0}));
}

TEST_F(SettingsMigrationTest, IntoAnExistingFolderTheNewerRecordsWin) {
  // Key 256 will exist in both places with different data, key 288 only in the old one.
  WriteLegacy("256", {1, 0});
  WriteLegacy("288", {0x78, 0x05});
  // The newer program has written the scheme already; the old one must not
  // overwrite it.
  ASSERT_TRUE(SettingsWriteKey("Software\\Orvanta\\Numbrel Pro\\nbrD\\256", Record(8192, {7, 0})));
  // Another program's folder beside ours stays.
  fs::create_directories(folder_.path() + "/Software/Other");

  // Only 288 is counted; 256 is already taken in the new folder.
  EXPECT_EQ(SettingsMigrateLegacyFolder(), 1);
  EXPECT_EQ(ReadData("Software\\Orvanta\\Numbrel Pro\\nbrD\\256"), (std::vector<uint8_t>{7, 0}));
  EXPECT_EQ(ReadData("Software\\Orvanta\\Numbrel Pro\\nbrD\\288"), (std::vector<uint8_t>{0x78, 0x05}));
  // The superseded old record is kept, not deleted; the moved one is gone.
  EXPECT_TRUE(fs::exists(SettingsLegacyAppFolder() + "/nbrD/256.key"));
  EXPECT_FALSE(fs::exists(SettingsLegacyAppFolder() + "/nbrD/288.key"));
  EXPECT_TRUE(fs::exists(folder_.path() + "/Software/Other"));
  // The old 256 is still there and still clashes, so it is not counted on a later run either.
  EXPECT_EQ(SettingsMigrateLegacyFolder(), 0);
}

TEST(SettingsRootTest, FollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied because the later setenv calls may invalidate the pointer getenv returned.
  std::string keep = saved ? saved : "";
  setenv("XDG_CONFIG_HOME", "/some/where", 1);
  EXPECT_EQ(SettingsRoot(), "/some/where");
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_NE(SettingsRoot(), "relative/ignored");
  // The fallback must end in "/.config", which is 8 characters with its slash.
  EXPECT_EQ(SettingsRoot().substr(SettingsRoot().size() - 8), "/.config");
  if (saved)
    setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
