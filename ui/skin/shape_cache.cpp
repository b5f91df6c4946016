#include "ui/skin/shape_cache.h"

#include "platform/resources.h"

namespace {

struct Entry {
  uint32_t type = 0;
  uint16_t id = 0;
  const void* data = nullptr;
  bool inUse = false;
};

struct Cache {
  Entry entries[kShapeCacheEntries];
  uint32_t next = 0;  // the entry the next miss tries first
};

Cache& C() {
  static Cache c;
  return c;
}

void Drop(Entry& e) {
  if (e.data) ResourceRelease(e.data);
  e = Entry{};
}

}  // namespace

const void* getShape(uint32_t type, uint16_t id) {
  Cache& c = C();
  // Newest first: the entry filled last sits just before next.
  for (uint32_t k = 1; k <= kShapeCacheEntries; ++k) {
    Entry& e = c.entries[(c.next + kShapeCacheEntries - k) % kShapeCacheEntries];
    if (e.data && e.type == type && e.id == id) {
      e.inUse = true;
      return e.data;
    }
  }
  for (uint32_t tries = 0; tries < kShapeCacheEntries; ++tries) {
    Entry& e = c.entries[c.next];
    c.next = (c.next + 1) % kShapeCacheEntries;
    if (e.inUse) continue;
    Drop(e);
    e.type = type;
    e.id = id;
    // Only built-in resources exist on this platform: there is no resource
    // file to fall back on.
    e.data = ResourceFind(type, id);
    e.inUse = e.data != nullptr;
    return e.data;
  }
  return nullptr;
}

uint32_t releaseShape(const void* data) {
  if (!data) return ERR_RES_NOT_FOUND;
  for (Entry& e : C().entries) {
    if (e.data == data) {
      e.inUse = false;
      return ERR_NONE;
    }
  }
  return ERR_RES_NOT_FOUND;
}

void flushShapes() {
  for (Entry& e : C().entries)
    if (!e.inUse) Drop(e);
}

uint32_t shapeCacheFilled() {
  uint32_t n = 0;
  for (const Entry& e : C().entries) n += e.data != nullptr;
  return n;
}

uint32_t shapeCacheInUse() {
  uint32_t n = 0;
  for (const Entry& e : C().entries) n += e.inUse;
  return n;
}

void shapeCacheReset() {
  for (Entry& e : C().entries) Drop(e);
  C().next = 0;
}
