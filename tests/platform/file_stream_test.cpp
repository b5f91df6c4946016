/*
 * Checks the stream functions against real files in a temporary folder. The tests put known bytes
 * on disk, open a stream, and compare what each call returns with the recorded error, the position
 * and the bytes in the file. Ordinary streams end with FileClose, while a replacement stream ends
 * with FileCommit or FileDiscard, which decide whether the target changes. The write hook is
 * shared by the whole process, so a test that sets it must not leave it to the next one.
 */
#include "platform/file_stream.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/sys/atomic_file.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

class FileStreamTest : public ::testing::Test {
 protected:
  // Runs even when a failed ASSERT leaves a test early, so a hook that simulates a full disk
  // cannot reach later tests.
  void TearDown() override { host::AtomicFileSetWriteHook(nullptr); }

  std::string Path(const char* name) const { return folder_.path() + "/" + name; }

  // The temporary stream is closed at the end of the statement, so the bytes are in the file when
  // this returns.
  void Put(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // A file that cannot be opened gives an empty string, the same as an empty file.
  static std::string Get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempFolder folder_;
};

TEST_F(FileStreamTest, ModesDecideWhetherAFileIsCreatedOrTruncated) {
  struct Case {
    const char* mode;
    bool opensMissing;
    bool truncates;
    bool reads;
    bool writes;
  };
  const Case cases[] = {
      {"r", false, false, true, false},   {"rb", false, false, true, false},
      {"w", true, true, false, true},     {"wb", true, true, false, true},
      {"r+", true, false, true, true},    {"r+b", true, false, true, true},
      {"w+", true, true, true, true},     {"w+b", true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    std::string missing = Path("missing");
    // The previous mode may have created the file, so it is removed to give each mode the same
    // start.
    fs::remove(missing);
    FileStream* s = FileOpen(missing, c.mode);
    EXPECT_EQ(s != nullptr, c.opensMissing);
    if (s) {
      EXPECT_EQ(FileClose(s), 0);
    }
    EXPECT_EQ(fs::exists(missing), c.opensMissing);  // an empty file is created

    std::string existing = Path("existing");
    Put(existing, "abcdef");
    s = FileOpen(existing, c.mode);
    ASSERT_NE(s, nullptr);
    char buffer[6] = {};
    // The read comes before the write. "w+" may read but has just emptied the file, so it gets
    // nothing, just like a mode that may not read at all.
    EXPECT_EQ(FileRead(buffer, 1, 6, s) > 0, c.reads && !c.truncates);
    EXPECT_EQ(FileWrite("XY", 2, 1, s) == 1, c.writes);
    EXPECT_EQ(FileClose(s), 0);
    // A truncating mode leaves only "XY", 2 bytes. "r+" has read 6 bytes and appends 2 at that
    // position, giving 8. A read-only mode leaves the 6 untouched.
    EXPECT_EQ(fs::file_size(existing), c.truncates ? 2u : c.writes ? 8u : 6u);  // "r+" writes after the read
  }
  // Only the exact spellings in the table are accepted; "rb+" is refused even though the C
  // library's fopen takes it.
  for (const char* bad : {"a", "a+", "rb+", "x", "", "r+w"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(FileOpen(Path("existing"), bad), nullptr);
  }
  EXPECT_EQ(FileOpen(Path("existing"), nullptr), nullptr);
  EXPECT_EQ(FileOpen(folder_.path(), "rb"), nullptr);  // a folder is not a stream
  // Nor is a FIFO, and opening one does not wait for a writer.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  EXPECT_EQ(FileOpen(Path("fifo"), "rb"), nullptr);

  // Opening only what is no link: the file's status comes with the stream,
  // and each refusal says why.
  fs::create_symlink("existing", Path("link"));
  struct stat st {};
  FileStream* s = FileOpenReadNoLink(Path("existing"), &st);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_size, static_cast<off_t>(fs::file_size(Path("existing"))));
  EXPECT_EQ(FileSize(s), st.st_size);
  char c;
  EXPECT_EQ(FileRead(&c, 1, 1, s), 1u);
  EXPECT_EQ(FileClose(s), 0);
  struct Refusal {
    const char* name;
    int error;
  };
  // The link points to a file that does exist and opens by its own name, so ELOOP is about the
  // link itself and not its target.
  for (const Refusal& r : {Refusal{"link", ELOOP}, {"fifo", EINVAL}, {"absent", ENOENT}}) {
    SCOPED_TRACE(r.name);
    // Cleared so that a value left over from the previous case cannot pass the check.
    errno = 0;
    EXPECT_EQ(FileOpenReadNoLink(Path(r.name), &st), nullptr);
    EXPECT_EQ(errno, r.error);
  }
  EXPECT_EQ(FileOpenReadNoLink(folder_.path(), &st), nullptr);
}

TEST_F(FileStreamTest, ReadsCountWholeItemsAndTheEndIsNoError) {
  Put(Path("thirty"), std::string(30, 'x'));
  FileStream* s = FileOpen(Path("thirty"), "rb");
  ASSERT_NE(s, nullptr);
  uint32_t items[10];
  EXPECT_EQ(FileRead(items, 4, 10, s), 7u);  // 28 of the 30 bytes make whole items
  EXPECT_EQ(FileError(s), 0u);
  // A short read alone does not mean the end: this one still delivered items. Only the next read,
  // which gets nothing, turns FileAtEnd true, so a loop should stop on that and not on a low
  // count.
  EXPECT_FALSE(FileAtEnd(s));
  EXPECT_EQ(FileRead(items, 4, 10, s), 0u);
  EXPECT_EQ(FileError(s), 0u);
  EXPECT_TRUE(FileAtEnd(s));

  EXPECT_EQ(FileSeek(s, 0, kFileSeekEnd), 0u);
  EXPECT_EQ(FileTell(s), 30);
  EXPECT_TRUE(FileAtEnd(s));
  EXPECT_EQ(FileSeek(s, -10, kFileSeekCurrent), 0u);
  EXPECT_FALSE(FileAtEnd(s));
  EXPECT_EQ(FileTell(s), 20);
  EXPECT_EQ(FileSeek(s, 5, kFileSeekStart), 0u);
  EXPECT_EQ(FileTell(s), 5);

  // A failed seek returns the error number and also records it for FileError.
  EXPECT_EQ(FileSeek(s, -1, kFileSeekStart), static_cast<uint32_t>(EINVAL));
  EXPECT_EQ(FileError(s), static_cast<uint32_t>(EINVAL));
  EXPECT_EQ(FileSeek(s, 0, 7), static_cast<uint32_t>(EINVAL));
  EXPECT_EQ(FileTell(s), 5);  // a failed seek does not move
  // The successful FileTell just before has reset the recorded error, so FileError must be read
  // before any other call on the stream.
  EXPECT_EQ(FileError(s), 0u);

  // Writing to a read-only stream fails and records why.
  EXPECT_EQ(FileWrite("x", 1, 1, s), 0u);
  EXPECT_EQ(FileError(s), static_cast<uint32_t>(EBADF));
  // Two times SIZE_MAX does not fit in a size_t; a wrapped product would ask for a wrong number of
  // bytes.
  EXPECT_EQ(FileRead(items, 2, SIZE_MAX, s), 0u);  // a size that cannot be asked for
  EXPECT_NE(FileError(s), 0u);
  EXPECT_EQ(FileClose(s), 0);
}

TEST_F(FileStreamTest, ReadsAtAnOffsetLeaveThePositionAndTheSizeFollowsWrites) {
  Put(Path("digits"), "0123456789abcdefghijklmnopqrst");
  FileStream* s = FileOpen(Path("digits"), "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(FileSize(s), 30);
  ASSERT_EQ(FileSeek(s, 3, kFileSeekStart), 0u);
  char buffer[8] = {};
  // Offset 10 is the first byte after the ten digits, hence "abcde".
  EXPECT_EQ(FileReadAt(s, 10, buffer, 5), 5u);
  EXPECT_EQ(std::string(buffer, 5), "abcde");
  EXPECT_EQ(FileTell(s), 3);  // the position stays where the seek put it
  EXPECT_EQ(FileReadAt(s, 27, buffer, 8), 3u);  // only as far as the end
  EXPECT_EQ(std::string(buffer, 3), "rst");
  EXPECT_FALSE(FileAtEnd(s));
  EXPECT_EQ(FileReadAt(s, 30, buffer, 8), 0u);
  EXPECT_EQ(FileError(s), 0u);
  // The end state follows the latest read, here at offset 30, although the stream's own position
  // is still 3.
  EXPECT_TRUE(FileAtEnd(s));
  // Adding the 8 bytes to this offset would wrap past zero, so it has to be refused and not turned
  // into a read near the start.
  EXPECT_EQ(FileReadAt(s, UINT64_MAX - 2, buffer, 8), 0u);  // an offset no file reaches
  EXPECT_NE(FileError(s), 0u);
  // Even after the failed read the position is still 3, so the next plain read gives "34".
  EXPECT_EQ(FileRead(buffer, 1, 2, s), 2u);
  EXPECT_EQ(std::string(buffer, 2), "34");
  EXPECT_EQ(FileClose(s), 0);

  // A stream that writes reports the size its writes made.
  s = FileOpen(Path("grown"), "w+b");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(FileSize(s), 0);
  ASSERT_EQ(FileWrite("0123456789", 10, 1, s), 1u);
  EXPECT_EQ(FileSize(s), 10);
  ASSERT_EQ(FileWrite("abcde", 5, 1, s), 1u);
  EXPECT_EQ(FileSize(s), 15);
  // The range covers the end of the first write and the start of the second, and reading it leaves
  // the position at 15.
  EXPECT_EQ(FileReadAt(s, 8, buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "89ab");
  EXPECT_EQ(FileTell(s), 15);
  EXPECT_EQ(FileClose(s), 0);
  s = FileOpen(Path("grown"), "r+b");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(FileSize(s), 15);
  EXPECT_EQ(FileClose(s), 0);

  // A write-only stream cannot read at an offset either.
  s = FileOpen(Path("grown"), "wb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(FileReadAt(s, 0, buffer, 4), 0u);
  // Opening with "wb" emptied the file, so a count of 0 alone would prove little; EBADF shows that
  // the read was refused.
  EXPECT_EQ(FileError(s), static_cast<uint32_t>(EBADF));
  EXPECT_EQ(FileClose(s), 0);
}

TEST_F(FileStreamTest, ReadsIntoSpansFillThemInOrderFromTheOffset) {
  std::string bytes;
  // The letter at offset i is 'a' + i % 26, so bytes read from a slightly wrong offset show up as
  // wrong letters.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>('a' + i % 26);
  Put(Path("letters"), bytes);
  struct Case {
    const char* what;
    uint64_t offset;
    std::vector<size_t> sizes;
    size_t expected;  // bytes read
  };
  // 3000 spans are more than the 1024 that Linux takes in one vectored read, so the work has to be
  // split. In the case past the end, 10 bytes remain for 16 asked: two spans are filled, the third
  // gets half and the fourth nothing.
  const std::vector<Case> cases = {
      {"one span", 3, {10}, 10},
      {"empty spans among others", 0, {0, 4, 0, 0, 7, 0}, 11},
      {"more spans than one call takes", 1, std::vector<size_t>(3000, 1), 3000},
      {"spans of every size to the end", 100, {1, 2, 3, 500, 4000, 394}, 4900},
      {"past the end: only what is there", 4990, {4, 4, 4, 4}, 10},
      {"at the end: nothing", 5000, {8}, 0},
      {"no spans", 0, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileStream* s = FileOpen(Path("letters"), "rb");
    ASSERT_NE(s, nullptr);
    std::vector<std::string> memory;
    // The file holds only lower-case letters, so a "?" marks a byte that was never written to.
    for (size_t size : c.sizes) memory.emplace_back(size, '?');
    // Spans are taken only after all strings exist, because a growing vector moves its strings and
    // would leave earlier pointers dangling.
    std::vector<FileSpan> spans;
    for (std::string& m : memory) spans.push_back(FileSpan{m.data(), m.size()});
    EXPECT_EQ(FileReadSpansAt(s, c.offset, spans.data(), spans.size()), c.expected);
    EXPECT_EQ(FileError(s), 0u);
    EXPECT_EQ(FileTell(s), 0);  // the position is left alone
    // Joined, the spans hold the file's bytes from the offset, then what
    // they held before where the file ended.
    std::string joined;
    for (const std::string& m : memory) joined += m;
    // Capping the offset keeps substr from throwing if a case starts beyond the end of the file.
    const std::string read = bytes.substr(std::min<size_t>(c.offset, bytes.size()), c.expected);
    EXPECT_EQ(joined.substr(0, c.expected), read);
    EXPECT_EQ(joined.substr(c.expected), std::string(joined.size() - c.expected, '?'));
    EXPECT_EQ(FileClose(s), 0);
  }

  char byte;
  FileSpan one{&byte, 1};
  FileStream* s = FileOpen(Path("letters"), "rb");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(FileReadSpansAt(s, UINT64_MAX - 2, &one, 1), 0u);  // an offset no file reaches
  EXPECT_NE(FileError(s), 0u);
  EXPECT_EQ(FileClose(s), 0);
  s = FileOpen(Path("written"), "wb");  // write-only: the read fails
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(FileReadSpansAt(s, 0, &one, 1), 0u);
  EXPECT_EQ(FileError(s), static_cast<uint32_t>(EBADF));
  EXPECT_EQ(FileClose(s), 0);
}

TEST_F(FileStreamTest, ShortWriteReportsTheWholeItemsWritten) {
  FileStream* s = FileOpen(Path("out"), "wb");
  ASSERT_NE(s, nullptr);
  // Lets 10 bytes through in total, then fails with ENOSPC, so the 16-byte write stops in the
  // middle of its third item.
  host::AtomicFileSetWriteHook([](int fd, const void* data, size_t size) -> ssize_t {
    static size_t room = 10;
    if (room == 0) {
      errno = ENOSPC;
      return -1;
    }
    size_t n = std::min(size, room);
    room -= n;
    return ::write(fd, data, n);
  });
  EXPECT_EQ(FileWrite("0123456789abcdef", 4, 4, s), 2u);  // 10 bytes arrived: two whole items
  EXPECT_EQ(FileError(s), static_cast<uint32_t>(ENOSPC));
  host::AtomicFileSetWriteHook(nullptr);
  EXPECT_EQ(FileClose(s), 0);
  // The two bytes of the unfinished item stay in the file: 10 bytes are there although the count
  // of 2 items stands for 8.
  EXPECT_EQ(Get(Path("out")), "0123456789");
}

TEST_F(FileStreamTest, RemoveAndClose) {
  Put(Path("gone"), "x");
  EXPECT_EQ(FileRemove(Path("gone")), 0);
  EXPECT_EQ(FileRemove(Path("gone")), -1);
  // A null stream gives an error and not a crash.
  EXPECT_EQ(FileClose(nullptr), -1);
}

TEST_F(FileStreamTest, ReplacementTakesEffectOnlyWhenCommitted) {
  std::string path = Path("db.pdb");
  Put(path, "old contents");
  ::chmod(path.c_str(), 0640);

  FileStream* s = FileOpenReplacement(path);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(FileWrite("new", 3, 1, s), 1u);
  EXPECT_EQ(Get(path), "old contents");  // nothing visible before the commit
  // Ends the stream as well as dropping its bytes, so no FileClose follows.
  FileDiscard(s);
  EXPECT_EQ(Get(path), "old contents");

  s = FileOpenReplacement(path);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(FileWrite("new", 3, 1, s), 1u);
  EXPECT_EQ(FileCommit(s), 0);
  // The result is exactly "new"; writing over the old file in place would have left "new
  // contents".
  EXPECT_EQ(Get(path), "new");
  // The mode 0640 set on the old file carries over, so a replacement does not change who can read
  // it.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  // No temporary file is left behind by either path.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_.path())) ++files;
  // Only db.pdb itself may be left after one discard and one commit.
  EXPECT_EQ(files, 1);

  // A folder that cannot take files: no stream, nothing created.
  EXPECT_EQ(FileOpenReplacement(path + "/x"), nullptr);
}

}  // namespace
