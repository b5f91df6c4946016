/*
 * Manages the storage of a database image: the arrays of record and resource entries, and the
 * release of everything the image holds. The public overloads forward to one template per
 * operation, so both entry types follow the same growth rule. The array functions leave the
 * handles inside the entries alone.
 */
#include "platform/db_image.h"

#include <cstring>

namespace {

template <typename Item>
Status Reserve(EntryArray<Item>* array, uint32_t need) {
  if (need <= array->capacity) return ERR_NONE;
  uint16_t capacity = EntryArrayGrownCapacity(array->capacity, need);
  if (capacity == 0) return ERR_NO_MEMORY;
  // The old block is freed only once the new one is filled, so a failed allocation leaves the
  // array as it was.
  auto* items = static_cast<Item*>(ChunkNew(static_cast<uint32_t>(sizeof(Item) * capacity)));
  if (!items) return ERR_NO_MEMORY;
  if (array->count) std::memcpy(items, array->items, sizeof(Item) * array->count);
  if (array->items) ChunkFree(array->items);
  array->items = items;
  array->capacity = capacity;
  return ERR_NONE;
}

// Discards whatever the array held, even if the allocation then fails. Only capacity is set; count
// stays 0 for the caller to raise as it fills the items.
template <typename Item>
Status SizeExactly(EntryArray<Item>* array, uint16_t count) {
  EntryArrayFree(array);
  if (count == 0) return ERR_NONE;
  if (count > kEntryArrayMax) return ERR_NO_MEMORY;
  auto* items = static_cast<Item*>(ChunkNew(static_cast<uint32_t>(sizeof(Item) * count)));
  if (!items) return ERR_NO_MEMORY;
  array->items = items;
  array->capacity = count;
  return ERR_NONE;
}

template <typename Item>
void Free(EntryArray<Item>* array) {
  if (array->items) ChunkFree(array->items);
  *array = EntryArray<Item>();
}

}  // namespace

uint16_t EntryArrayGrownCapacity(uint16_t capacity, uint32_t need) {
  if (need > kEntryArrayMax) return 0;
  // From capacity 0 with a need of 5 the steps are 1, 2, 4, 8. From 16383 up doubling stops, since
  // 16384 * 2 would pass the limit of 32767.
  uint32_t c = capacity ? capacity : 1;
  while (c < need) c = c >= 16383 ? kEntryArrayMax : c * 2;
  return static_cast<uint16_t>(c);
}

Status EntryArrayReserve(EntryArray<RecordItem>* array, uint32_t need) { return Reserve(array, need); }
Status EntryArrayReserve(EntryArray<ResourceItem>* array, uint32_t need) { return Reserve(array, need); }
Status EntryArraySizeExactly(EntryArray<RecordItem>* array, uint16_t count) {
  return SizeExactly(array, count);
}
Status EntryArraySizeExactly(EntryArray<ResourceItem>* array, uint16_t count) {
  return SizeExactly(array, count);
}
void EntryArrayFree(EntryArray<RecordItem>* array) { Free(array); }
void EntryArrayFree(EntryArray<ResourceItem>* array) { Free(array); }

// item must not lie in this array: growing frees the old storage, and shifting moves the entries.
Status EntryArrayInsert(EntryArray<RecordItem>* array, uint32_t index, const RecordItem& item) {
  Status status = Reserve(array, array->count + 1u);
  if (status != ERR_NONE) return status;
  if (index > array->count) index = array->count;
  std::memmove(array->items + index + 1, array->items + index,
               sizeof(RecordItem) * (array->count - index));
  array->items[index] = item;
  ++array->count;
  return ERR_NONE;
}

// The entry's handle is not freed, so the caller must take charge of it first.
void EntryArrayRemove(EntryArray<RecordItem>* array, uint32_t index) {
  if (index >= array->count) return;
  std::memmove(array->items + index, array->items + index + 1,
               sizeof(RecordItem) * (array->count - index - 1));
  --array->count;
}

void DbImageRelease(OpenDatabase* db) {
  // Handles are freed before the arrays, because they are reached through the arrays' items.
  for (uint16_t i = 0; i < db->records.count; ++i) HandleFree(db->records.items[i].handle);
  for (uint16_t i = 0; i < db->resources.count; ++i) HandleFree(db->resources.items[i].handle);
  EntryArrayFree(&db->records);
  EntryArrayFree(&db->resources);
  HandleFree(db->appInfo);
  HandleFree(db->sortInfo);
  db->appInfo = nullptr;
  db->sortInfo = nullptr;
  db->appInfoSize = 0;
  db->sortInfoSize = 0;
  db->numEntries = 0;
}
