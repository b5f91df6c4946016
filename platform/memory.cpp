#include "platform/memory.h"

#include <cstdlib>
#include <cstring>

namespace {

// The chunk header: a reserved word (0) and the recorded size.
struct ChunkHeader {
  uint32_t reserved;
  uint32_t size;
};
// Keeps the data behind the header as aligned as malloc's own result.
constexpr size_t kChunkHeaderSize = alignof(std::max_align_t);
static_assert(kChunkHeaderSize >= sizeof(ChunkHeader));

struct MemoryState {
  HandleEntry* head = nullptr;  // newest block
  // Where the search for a free entry may start: every entry before it in
  // search order (newest block first, ascending within a block) is in use.
  // Null to start at the beginning. Loading a database takes a handle per
  // record; without it each one would scan again past all the entries the
  // previous ones took.
  HandleEntry* searchFrom = nullptr;
  MemAllocationHook hook = nullptr;
};

MemoryState& M() {
  static MemoryState state;
  return state;
}

void* Allocate(size_t size) {
  if (M().hook && !M().hook(size)) return nullptr;
  return std::malloc(size);
}

// Blocks are aligned to their own size, so an entry finds its block's header
// by rounding its address down.
constexpr size_t kBlockBytes = sizeof(HandleEntry) * kHandleBlockEntries;
static_assert((kBlockBytes & (kBlockBytes - 1)) == 0, "a block must be a power of two in size");

HandleEntry* BlockOf(HandleEntry* entry) {
  return reinterpret_cast<HandleEntry*>(reinterpret_cast<uintptr_t>(entry) & ~(kBlockBytes - 1));
}

ChunkHeader* HeaderOf(const void* chunk) {
  return reinterpret_cast<ChunkHeader*>(static_cast<uint8_t*>(const_cast<void*>(chunk)) -
                                        kChunkHeaderSize);
}

uint32_t LockCountOf(const HandleEntry* h) { return h->sizeAndLock >> 28; }

// A zero-filled block linked in as the new head; its entry 0 holds the link to
// the previous head and the number of entries.
HandleEntry* NewBlock() {
  if (M().hook && !M().hook(kBlockBytes)) return nullptr;
  auto* block = static_cast<HandleEntry*>(std::aligned_alloc(kBlockBytes, kBlockBytes));
  if (!block) return nullptr;
  std::memset(block, 0, kBlockBytes);
  block[0].data = M().head;
  block[0].sizeAndLock = kHandleBlockEntries;
  M().head = block;
  M().searchFrom = nullptr;  // the new block comes first in the search
  return block;
}

HandleEntry* FindFreeEntry() {
  HandleEntry* from = M().searchFrom;
  HandleEntry* block = from ? BlockOf(from) : M().head;
  int start = from ? static_cast<int>(from - block) : 1;
  for (; block; block = static_cast<HandleEntry*>(block[0].data), start = 1) {
    if (block[0].blockInUse == kHandleBlockEntries - 1) continue;
    for (int i = start; i < kHandleBlockEntries; ++i) {
      if (!block[i].data) {
        M().searchFrom = &block[i];
        return &block[i];
      }
    }
  }
  HandleEntry* fresh = NewBlock();
  return fresh ? &fresh[1] : nullptr;
}

}  // namespace

Status MemStart() {
  if (M().head) return ERR_NONE;
  return NewBlock() ? ERR_NONE : ERR_NO_MEMORY;
}

void MemStop() {
  HandleEntry* block = M().head;
  while (block) {
    HandleEntry* next = static_cast<HandleEntry*>(block[0].data);
    std::free(block);
    block = next;
  }
  M().head = nullptr;
  M().searchFrom = nullptr;
}

void MemSetAllocationHookForTesting(MemAllocationHook hook) { M().hook = hook; }

void* ChunkNew(uint32_t size) {
  auto* base = static_cast<uint8_t*>(Allocate(kChunkHeaderSize + size));
  if (!base) return nullptr;
  auto* header = reinterpret_cast<ChunkHeader*>(base);
  header->reserved = 0;
  header->size = size;
  return base + kChunkHeaderSize;
}

Status ChunkFree(void* chunk) {
  if (!chunk) return ERR_BAD_HANDLE;
  std::free(HeaderOf(chunk));
  return ERR_NONE;
}

uint32_t ChunkSize(const void* chunk) { return chunk ? HeaderOf(chunk)->size : 0; }

Handle HandleNew(uint32_t size) {
  if (size > kHandleMaxSize) return nullptr;
  HandleEntry* entry = FindFreeEntry();
  if (!entry) return nullptr;
  void* data = ChunkNew(size);
  if (!data) return nullptr;  // the entry stays free
  entry->data = data;
  entry->sizeAndLock = size;
  ++BlockOf(entry)[0].blockInUse;
  return entry;
}

Status HandleFree(Handle h) {
  if (!h) return ERR_NONE;
  if (h->data) {
    ChunkFree(h->data);
    --BlockOf(h)[0].blockInUse;
    M().searchFrom = nullptr;  // the freed entry may come first now
  }
  h->data = nullptr;
  h->sizeAndLock = 0;
  return ERR_NONE;
}

void* HandleLock(Handle h) {
  if (!h) return nullptr;
  if (LockCountOf(h) >= kHandleMaxLocks) return nullptr;
  h->sizeAndLock += 1u << 28;
  return h->data;
}

Status HandleUnlock(Handle h) {
  if (!h) return ERR_BAD_HANDLE;
  if (LockCountOf(h) > 0) h->sizeAndLock -= 1u << 28;
  return ERR_NONE;
}

uint32_t HandleSize(Handle h) { return h ? h->sizeAndLock & kHandleSizeMask : 0; }

uint32_t HandleLockCount(Handle h) { return h ? LockCountOf(h) : 0; }

Status HandleResize(Handle h, uint32_t size) {
  if (!h || !h->data) return ERR_BAD_HANDLE;  // null, or an entry already freed
  if (LockCountOf(h) > 0) return ERR_HANDLE_LOCKED;
  if (size > kHandleMaxSize) return ERR_NO_MEMORY;
  uint32_t old = HandleSize(h);
  if (size > old) {
    void* grown = ChunkNew(size);
    if (!grown) return ERR_NO_MEMORY;
    if (old > 0) std::memcpy(grown, h->data, old);
    ChunkFree(h->data);
    h->data = grown;
  } else {
    HeaderOf(h->data)->size = size;
  }
  h->sizeAndLock = size;  // lock count is 0 here
  return ERR_NONE;
}
