// Database store throughput: opens and closes per second of a 1-record and a
// 1,000-record database, and MB/s for loading and writing back a large record
// set, beside plain read(2)/write(2) of the same bytes in the same run. Works
// in a temporary folder; the user's folders are never touched. Opens and
// closes are timed in turns with the plain reads, best of each kept, and
// printed with the ratio of their times.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/sys/folders.h"
#include "platform/db_store.h"
#include "platform/memory.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Repeats body for about the given time; returns runs per second.
template <typename Body>
double PerSecond(double budget, Body body) {
  body();  // warm up
  long runs = 0;
  auto start = Clock::now();
  do {
    body();
    ++runs;
  } while (Seconds(start) < budget);
  return static_cast<double>(runs) / Seconds(start);
}

// The best rates of a and b over a few short turns each, taken alternately
// so that other work on the machine weighs on both alike.
template <typename A, typename B>
std::pair<double, double> BestInTurns(double budget, A a, B b) {
  constexpr int kTurns = 20;
  double bestA = 0, bestB = 0;
  for (int turn = 0; turn < kTurns; ++turn) {
    bestA = std::max(bestA, PerSecond(budget / kTurns, a));
    bestB = std::max(bestB, PerSecond(budget / kTurns, b));
  }
  return {bestA, bestB};
}

uint32_t MakeDatabase(const std::u16string& name, int records, uint32_t size) {
  if (DbCreate(0, name, 0x6E627251, 0x46554E53, false) != ERR_NONE) std::abort();
  uint32_t id = DbFind(0, name);
  OpenDatabase* db = DbOpen(0, id, kDbModeReadWrite);
  if (!db) std::abort();
  for (int i = 0; i < records; ++i) {
    uint16_t index = 0xFFFF;
    Handle h = RecordNew(db, &index, size);
    if (!h) std::abort();
    RecordFill(HandleLock(h), 0, size, static_cast<uint8_t>(i));
    HandleUnlock(h);
    RecordRelease(db, index, true);
  }
  if (DbClose(db) != ERR_NONE) std::abort();
  return id;
}

void OpenClose(uint32_t id, bool modify) {
  OpenDatabase* db = DbOpen(0, id, kDbModeReadWrite);
  if (!db) std::abort();
  if (modify) DbMarkModified(db);
  if (DbClose(db) != ERR_NONE) std::abort();
}

std::vector<uint8_t> PlainRead(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::filesystem::file_size(path)));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return bytes;
}

// The same bytes read into one new heap block per record, as a load places
// them: the cost of first touching fresh memory is part of both.
void PlainReadIntoBlocks(const std::string& path, int blocks, size_t blockSize) {
  int fd = ::open(path.c_str(), O_RDONLY);
  std::vector<void*> memory(static_cast<size_t>(blocks));
  for (void*& block : memory) {
    block = std::malloc(blockSize);
    if (!block || ::read(fd, block, blockSize) != static_cast<ssize_t>(blockSize)) std::abort();
  }
  for (void* block : memory) std::free(block);
  ::close(fd);
}

void PlainWrite(const std::string& path, const std::vector<uint8_t>& bytes, bool sync) {
  std::string temp = path + ".plain";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) std::abort();
    done += static_cast<size_t>(n);
  }
  if (sync) ::fsync(fd);
  ::close(fd);
  if (sync) ::rename(temp.c_str(), path.c_str());
  else ::unlink(temp.c_str());
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "numbrel-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const std::string home = pattern;
  host::FoldersForTesting folders{home, home + "/no-mounts", {}};
  host::FoldersSetForTesting(&folders);
  MemStart();
  StoreInit();

  uint32_t one = MakeDatabase(u"One", 1, 100);
  uint32_t thousand = MakeDatabase(u"Thousand", 1000, 100);
  constexpr int kLargeRecords = 1000;
  constexpr uint32_t kLargeSize = 32000;
  uint32_t large = MakeDatabase(u"Large", kLargeRecords, kLargeSize);
  const std::string largePath = StoreFolderPath(0) + "/Large.pdb";
  const double mb = static_cast<double>(std::filesystem::file_size(largePath)) / 1e6;

  // Each figure beside the same file's bytes read, or written, flushed and
  // renamed into place, with plain system calls.
  for (auto [name, id] : {std::pair<const char*, uint32_t>{"1_record", one}, {"1000_records", thousand}}) {
    const std::string path = StoreFolderPath(0) + (id == one ? "/One.pdb" : "/Thousand.pdb");
    const std::vector<uint8_t> file = PlainRead(path);
    auto [opens, reads] = BestInTurns(2.0, [&] { OpenClose(id, false); }, [&] { PlainRead(path); });
    std::printf("db_open_close_%s: %.0f ops/s (plain read of the same file %.0f ops/s; %.2fx its time)\n", name,
                opens, reads, reads / opens);
    std::printf("plain_read_%s_file (baseline): %.0f ops/s\n", name, reads);
    std::printf("db_open_modify_close_%s (write-back, flushed to disk): %.0f ops/s\n", name,
                PerSecond(1.0, [&] { OpenClose(id, true); }));
    std::printf("plain_write_fsync_rename_%s_file (baseline): %.0f ops/s\n", name,
                PerSecond(1.0, [&] { PlainWrite(path + ".copy", file, true); }));
  }

  std::printf("large_record_set: %.1f MB\n", mb);
  double loads = PerSecond(2.0, [&] { OpenClose(large, false); });
  // Baselines: into one new heap block per record, as a load places the data;
  // into one new buffer; into one buffer whose pages are already mapped.
  double blockReads = PerSecond(2.0, [&] { PlainReadIntoBlocks(largePath, kLargeRecords, kLargeSize); });
  double freshReads = PerSecond(2.0, [&] { PlainRead(largePath); });
  std::vector<uint8_t> bytes = PlainRead(largePath);
  double reads = PerSecond(2.0, [&] {
    int fd = ::open(largePath.c_str(), O_RDONLY);
    size_t done = 0;
    for (ssize_t n; done < bytes.size() && (n = ::read(fd, bytes.data() + done, bytes.size() - done)) > 0;)
      done += static_cast<size_t>(n);
    ::close(fd);
  });
  std::printf("db_open_close_large (load): %.0f MB/s\n", loads * mb);
  std::printf("plain_read_same_bytes_into_a_new_block_per_record (baseline): %.0f MB/s\n",
              blockReads * mb);
  std::printf("plain_read_same_bytes_into_new_buffer (baseline): %.0f MB/s\n", freshReads * mb);
  std::printf("plain_read_same_bytes_into_reused_buffer (baseline): %.0f MB/s\n", reads * mb);

  double saves = PerSecond(2.0, [&] { OpenClose(large, true); });
  double plainSynced = PerSecond(2.0, [&] { PlainWrite(largePath + ".copy", bytes, true); });
  double plainWrites = PerSecond(2.0, [&] { PlainWrite(largePath + ".copy", bytes, false); });
  std::printf("db_open_modify_close_large (load and write-back): %.0f MB/s\n", saves * mb);
  std::printf("plain_write_fsync_rename_same_bytes (baseline): %.0f MB/s\n", plainSynced * mb);
  std::printf("plain_write_same_bytes (baseline, not flushed): %.0f MB/s\n", plainWrites * mb);

  StoreShutdown();
  MemStop();
  host::FoldersSetForTesting(nullptr);
  std::filesystem::remove_all(home);
  return 0;
}
