// The in-memory image of a record or resource database: its header, its
// info blocks and its entries, each entry's data in a handle of its own. The
// file layer fills and stores images; the store hands them out as open
// databases.
#pragma once

#include <cstdint>

#include "platform/memory.h"
#include "platform/status.h"

// Seconds between 1904-01-01 (the files' epoch) and 1970-01-01.
constexpr int64_t kPdbEpochOffset = 2082844800;

constexpr uint16_t kDbAttrResource = 0x0001;  // header attribute: a resource database

// Record attribute byte.
constexpr uint8_t kRecDeleted = 0x80;
constexpr uint8_t kRecDirty = 0x40;
constexpr uint8_t kRecBusy = 0x20;
constexpr uint8_t kRecSecret = 0x10;
constexpr uint8_t kRecCategoryMask = 0x0F;

constexpr uint32_t kDbMaxRecordSize = 65535;  // sizes are 16-bit
constexpr uint16_t kEntryArrayMax = 32767;

// The file header in host form: numbers in host order, dates in seconds since
// 1970-01-01.
struct PdbHeader {
  uint8_t name[32];  // 8-bit characters ended by a 0 byte
  uint16_t attributes;
  uint16_t version;
  int64_t creationDate;
  int64_t modificationDate;
  int64_t backupDate;
  uint32_t modificationNumber;
  uint32_t appInfoID;   // file offset of the application-info block, 0 for none
  uint32_t sortInfoID;  // file offset of the sort-info block, 0 for none
  uint32_t type;
  uint32_t creator;
  uint32_t uniqueIDSeed;
};

struct RecordItem {
  Handle handle;
  uint16_t size;
  uint8_t attributes;
  uint8_t reserved;   // always 0
  uint32_t uniqueID;  // low 24 bits used
};

struct ResourceItem {
  uint32_t type;
  uint16_t id;
  uint16_t size;
  Handle handle;
};

// A growable array of items kept in a chunk. Capacity grows from its current
// value (1 when 0) by doubling until it covers the need, except that 16,383 or
// more grows to 32,767, the largest capacity.
template <typename Item>
struct EntryArray {
  uint16_t count = 0;
  uint16_t capacity = 0;
  Item* items = nullptr;
};

// ERR_NO_MEMORY when the array cannot hold need items.
Status EntryArrayReserve(EntryArray<RecordItem>* array, uint32_t need);
Status EntryArrayReserve(EntryArray<ResourceItem>* array, uint32_t need);
// Sizes an empty array to exactly count items.
Status EntryArraySizeExactly(EntryArray<RecordItem>* array, uint16_t count);
Status EntryArraySizeExactly(EntryArray<ResourceItem>* array, uint16_t count);
// Inserts before index; index at or past the count appends.
Status EntryArrayInsert(EntryArray<RecordItem>* array, uint32_t index, const RecordItem& item);
void EntryArrayRemove(EntryArray<RecordItem>* array, uint32_t index);
// Releases the items' storage (not their handles).
void EntryArrayFree(EntryArray<RecordItem>* array);
void EntryArrayFree(EntryArray<ResourceItem>* array);
// The capacity the growth rule gives for need items (0 when it cannot).
uint16_t EntryArrayGrownCapacity(uint16_t capacity, uint32_t need);

// What the file an image was read from (or last written to) looked like:
// another file in its place, or the same file written since, has a different
// stamp. Device, inode, size and modification time, as editors compare them.
struct DbFileStamp {
  uint64_t device;
  uint64_t inode;
  int64_t size;
  int64_t modifiedSeconds;
  int64_t modifiedNanoseconds;
  bool known;  // false until the store has seen the file
};

struct OpenDatabase {
  uint16_t folder;
  uint32_t id;
  uint16_t flags;  // kDbModified
  uint16_t mode;   // kDbModeReadOnly in the low four bits, kDbModeSecret
  PdbHeader header;
  Handle appInfo;
  uint16_t appInfoSize;
  Handle sortInfo;
  uint16_t sortInfoSize;
  uint16_t numEntries;  // the count of the array in use
  EntryArray<RecordItem> records;
  EntryArray<ResourceItem> resources;
  DbFileStamp stamp;
};

constexpr uint16_t kDbModified = 0x0001;
constexpr uint16_t kDbModeReadOnly = 1;
constexpr uint16_t kDbModeReadWrite = 3;
constexpr uint16_t kDbModeSecret = 0x10;
// With read-write: changes stay in memory and DbClose writes nothing back, so
// a program can keep its variables for one run of a file it must not change.
constexpr uint16_t kDbModeScratch = 0x20;

inline bool DbIsResource(const OpenDatabase& db) { return db.header.attributes & kDbAttrResource; }
inline bool DbIsReadOnly(const OpenDatabase& db) { return (db.mode & 0xF) == kDbModeReadOnly; }

// Frees every entry handle, both info blocks and the arrays, and leaves the
// image empty (header kept).
void DbImageRelease(OpenDatabase* db);
