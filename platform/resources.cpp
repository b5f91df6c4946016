/*
 * Looks up built-in data by scanning one resource table and hands out pointers into it, not
 * copies. String lists are resources too: arrays of string pointers, ended by a null pointer or an
 * empty string.
 */
#include "platform/resources.h"

#include "resources/resource_table.h"

namespace {

using StringList = const char16_t* const*;

StringList FindList(uint16_t listId) { return static_cast<StringList>(ResourceFind(kResStringList, listId)); }

}  // namespace

const void* ResourceFind(uint32_t type, uint16_t id) {
  for (const ResourceEntry& e : ResourceTableEntries())
    if (e.type == type && static_cast<uint16_t>(e.id) == id) return e.data;
  return nullptr;
}

void ResourceRelease(const void*) {}

const void* ResourceAt(uint32_t type, uint32_t position, uint16_t* id) {
  auto table = ResourceTableEntries();
  // The bounds test must come first, since the type test indexes the table.
  if (position >= table.size() || table[position].type != type) return nullptr;
  if (id) *id = static_cast<uint16_t>(table[position].id);
  return table[position].data;
}

uint32_t StringListCount(uint16_t listId) {
  StringList list = FindList(listId);
  uint32_t n = 0;
  while (list && list[n] && list[n][0]) ++n;
  return n;
}

void StringListGet(uint16_t listId, uint32_t index, char16_t* destination, size_t capacity) {
  if (!destination || capacity == 0) return;
  size_t n = 0;
  // A missing list counts 0, so this test also keeps a null list from being indexed.
  if (index < StringListCount(listId)) {
    const char16_t* entry = FindList(listId)[index];
    // Leaves room for the terminator: capacity 4 turns "Hello" into "Hel".
    while (n + 1 < capacity && entry[n]) {
      destination[n] = entry[n];
      ++n;
    }
  }
  destination[n] = 0;
}
