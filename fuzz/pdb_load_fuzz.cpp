// libFuzzer target for the database file reader. Every input is loaded as a
// file; whatever loads must store and load again to the same content (blocks
// padded to even sizes), and the entry count must agree with the load.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/file_stream.h"
#include "platform/memory.h"
#include "platform/pdb_file.h"

namespace {

// A file in memory that FileOpen can open by name.
struct MemoryFile {
  int fd;
  std::string path;
  explicit MemoryFile(const char* name)
      : fd(::memfd_create(name, 0)), path("/proc/self/fd/" + std::to_string(fd)) {}
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

uint32_t Written(uint32_t size) { return (size & 1) && size < kDbMaxRecordSize ? size + 1 : size; }

// Block b as stored and loaded again: its bytes, then a pad byte of 0.
void CheckBlock(Handle original, Handle reloaded) {
  Check((original == nullptr) == (reloaded == nullptr));
  if (!original) return;
  uint32_t size = HandleSize(original);
  Check(HandleSize(reloaded) == Written(size));
  auto* a = static_cast<const uint8_t*>(HandleLock(original));
  auto* b = static_cast<const uint8_t*>(HandleLock(reloaded));
  Check(std::memcmp(a, b, size) == 0);
  Check(Written(size) == size || b[size] == 0);
  HandleUnlock(original);
  HandleUnlock(reloaded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = MemStart() == ERR_NONE;
  static MemoryFile input("pdb-input");
  static MemoryFile output("pdb-output");
  Check(started && input.fd >= 0 && output.fd >= 0);
  Check(::ftruncate(input.fd, 0) == 0);
  Check(::pwrite(input.fd, data, size, 0) == static_cast<ssize_t>(size));

  FileStream* file = FileOpen(input.path, "rb");
  Check(file != nullptr);
  OpenDatabase db{};
  Status status = PdbLoad(file, &db);
  int32_t count = PdbCountEntries(file);
  FileClose(file);
  if (status != ERR_NONE) {
    Check(db.numEntries == 0 && db.appInfo == nullptr && db.records.items == nullptr &&
          db.resources.items == nullptr);
    return 0;
  }
  Check(count == db.numEntries);

  FileStream* out = FileOpen(output.path, "w+b");
  Check(out != nullptr);
  Check(PdbStore(out, db) == ERR_NONE);
  OpenDatabase again{};
  Check(PdbLoad(out, &again) == ERR_NONE);
  FileClose(out);

  Check(PdbName(again.header) == PdbName(db.header));
  Check(again.header.attributes == db.header.attributes && again.header.version == db.header.version);
  Check(again.header.type == db.header.type && again.header.creator == db.header.creator);
  Check(again.header.uniqueIDSeed == db.header.uniqueIDSeed);
  Check(again.numEntries == db.numEntries);
  CheckBlock(db.appInfo, again.appInfo);
  CheckBlock(db.sortInfo, again.sortInfo);
  for (uint16_t i = 0; i < db.records.count; ++i) {
    Check(again.records.items[i].attributes == db.records.items[i].attributes);
    Check(again.records.items[i].uniqueID == db.records.items[i].uniqueID);
    CheckBlock(db.records.items[i].handle, again.records.items[i].handle);
  }
  for (uint16_t i = 0; i < db.resources.count; ++i) {
    Check(again.resources.items[i].type == db.resources.items[i].type);
    Check(again.resources.items[i].id == db.resources.items[i].id);
    CheckBlock(db.resources.items[i].handle, again.resources.items[i].handle);
  }
  DbImageRelease(&db);
  DbImageRelease(&again);
  return 0;
}
