// Access to the built-in resources by four-character type and 16-bit id.
// Record layouts are in resources/records.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "resources/records.h"

// The data of the first entry with that type and id, or null.
const void* ResourceFind(uint32_t type, uint16_t id);
// Pairs with every ResourceFind. Built-in data needs no release; callers still
// call it so that resources loaded from elsewhere can be added later.
void ResourceRelease(const void* data);
// The data of the entry at that table position when its type is the given one
// (its id in *id), else null. Enumerating kResSkin from position 0 until the
// first null yields exactly the colour schemes.
const void* ResourceAt(uint32_t type, uint32_t position, uint16_t* id);

// Typed lookup for the record kinds that carry their type.
template <class Record>
const Record* ResourceGet(uint16_t id) {
  return static_cast<const Record*>(ResourceFind(Record::kType, id));
}
inline const FormRecord* FormFind(uint16_t id) {
  return static_cast<const FormRecord*>(ResourceFind(kResForm, id));
}

// String lists. A list that does not exist counts 0 entries.
uint32_t StringListCount(uint16_t listId);
// Copies entry index, cut to capacity - 1 characters, and terminates it.
// An index at or past the end of the list (or a missing list) gives "".
// Nothing is written when capacity is 0.
void StringListGet(uint16_t listId, uint32_t index, char16_t* destination, size_t capacity);
