#include "platform/memory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The chunk header: a reserved word (0), the recorded size, and for a chunk
// carved out of a batch (HandleNewBatch) its distance from the batch's start,
// 0 for a chunk that is an allocation of its own.
struct ChunkHeader {
  uint32_t reserved;
  uint32_t size;
  uint64_t batchOffset;
};
// The start of a batch: how many of its chunks are not yet released, and the
// bytes it takes in all.
struct BatchHeader {
  uint64_t live;
  uint64_t bytes;
};
// The last batch released, up to this size, is kept for the next one it
// fits: a database opened again and again then reuses its memory instead of
// returning it to the system and faulting it in afresh every time.
constexpr size_t kSpareBatchMax = 4 << 20;
// Keeps the data behind the header as aligned as malloc's own result.
constexpr size_t kChunkHeaderSize = alignof(std::max_align_t) > 16 ? alignof(std::max_align_t) : 16;
static_assert(kChunkHeaderSize >= sizeof(ChunkHeader));
static_assert(kChunkHeaderSize >= sizeof(BatchHeader));

struct MemoryState {
  HandleEntry* head = nullptr;  // newest block
  // Where the search for a free entry may start: every entry before it in
  // search order (newest block first, ascending within a block) is in use.
  // Null to start at the beginning. Loading a database takes a handle per
  // record; without it each one would scan again past all the entries the
  // previous ones took.
  HandleEntry* searchFrom = nullptr;
  MemAllocationHook hook = nullptr;
  BatchHeader* spare = nullptr;  // a released batch kept for reuse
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

void ReleaseBatch(BatchHeader* batch) {
  if (batch->bytes > kSpareBatchMax) {
    std::free(batch);
    return;
  }
  std::free(M().spare);
  M().spare = batch;
}

// A batch of at least bytes: the spare when it fits without wasting more
// than half of it, else a new allocation.
BatchHeader* TakeBatch(size_t bytes) {
  if (M().hook && !M().hook(bytes)) return nullptr;
  BatchHeader* spare = M().spare;
  if (spare && spare->bytes >= bytes && spare->bytes / 2 <= bytes) {
    M().spare = nullptr;
    return spare;
  }
  auto* batch = static_cast<BatchHeader*>(std::malloc(bytes));
  if (batch) batch->bytes = bytes;
  return batch;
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
  std::free(M().spare);
  M().spare = nullptr;
}

void MemSetAllocationHookForTesting(MemAllocationHook hook) { M().hook = hook; }

void* ChunkNew(uint32_t size) {
  auto* base = static_cast<uint8_t*>(Allocate(kChunkHeaderSize + size));
  if (!base) return nullptr;
  auto* header = reinterpret_cast<ChunkHeader*>(base);
  header->reserved = 0;
  header->size = size;
  header->batchOffset = 0;
  return base + kChunkHeaderSize;
}

Status ChunkFree(void* chunk) {
  if (!chunk) return ERR_BAD_HANDLE;
  ChunkHeader* header = HeaderOf(chunk);
  if (header->batchOffset == 0) {
    std::free(header);
    return ERR_NONE;
  }
  auto* batch = reinterpret_cast<BatchHeader*>(reinterpret_cast<uint8_t*>(header) - header->batchOffset);
  if (--batch->live == 0) ReleaseBatch(batch);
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

Status HandleNewBatch(const uint32_t* sizes, uint32_t count, Handle* out, const uint8_t* source) {
  if (count == 0) return ERR_NONE;
  if (!sizes || !out) return ERR_BAD_HANDLE;
  // Every chunk, header and data, starts as aligned as a chunk of its own.
  constexpr size_t kAlign = kChunkHeaderSize;
  size_t total = kChunkHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    if (sizes[i] > kHandleMaxSize) return ERR_NO_MEMORY;
    const size_t step = kChunkHeaderSize + ((size_t{sizes[i]} + kAlign - 1) & ~(kAlign - 1));
    if (total > SIZE_MAX - step) return ERR_NO_MEMORY;
    total += step;
  }
  BatchHeader* batch = TakeBatch(total);
  if (!batch) return ERR_NO_MEMORY;
  batch->live = count;
  auto* base = reinterpret_cast<uint8_t*>(batch);
  // Free entries are taken in FindFreeEntry's order, but in one walk rather
  // than a search per handle.
  HandleEntry* from = M().searchFrom;
  HandleEntry* block = from ? BlockOf(from) : M().head;
  int next = from ? static_cast<int>(from - block) : 1;
  size_t offset = kChunkHeaderSize;
  for (uint32_t i = 0; i < count;) {
    if (!block) {
      // Every block is full: a new one, searched first from now on.
      if (!(block = NewBlock())) {
        batch->live = i;
        for (uint32_t j = 0; j < i; ++j) HandleFree(out[j]);
        if (i == 0) ReleaseBatch(batch);
        return ERR_NO_MEMORY;
      }
      next = 1;
    }
    if (block[0].blockInUse < kHandleBlockEntries - 1) {
      for (; next < kHandleBlockEntries && i < count; ++next) {
        HandleEntry* entry = &block[next];
        if (entry->data) continue;
        auto* header = reinterpret_cast<ChunkHeader*>(base + offset);
        header->reserved = 0;
        header->size = sizes[i];
        header->batchOffset = offset;
        entry->data = base + offset + kChunkHeaderSize;
        entry->sizeAndLock = sizes[i];
        if (source) {
          std::memcpy(entry->data, source, sizes[i]);
          source += sizes[i];
        }
        ++block[0].blockInUse;
        out[i++] = entry;
        offset += kChunkHeaderSize + ((size_t{sizes[i - 1]} + kAlign - 1) & ~(kAlign - 1));
      }
      if (i == count) break;
    }
    block = static_cast<HandleEntry*>(block[0].data);
    next = 1;
  }
  M().searchFrom = out[count - 1];
  return ERR_NONE;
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
