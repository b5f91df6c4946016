// Movable memory addressed through handles, and plain chunks that remember
// their size.
//
// A handle is the address of an entry (data pointer, size-and-lock word) in a
// table of 64-entry blocks (entry 0 of each block links the blocks). The address never changes while the
// handle lives; its data may move when the handle is resized while unlocked.
// Locking pins the data and yields a pointer to it; the lock count shares one
// word with the size. Single-threaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/status.h"

struct HandleEntry {
  void* data;            // chunk pointer of the data; null when the entry is free
  uint32_t sizeAndLock;  // bits 0-27 size in bytes, bits 28-31 lock count
  // Used in entry 0 only: how many of the block's entries are in use, so that
  // the search for a free entry passes over full blocks without scanning them.
  uint32_t blockInUse;
};
using Handle = HandleEntry*;

constexpr int kHandleBlockEntries = 64;  // entry 0 is the block header
constexpr uint32_t kHandleSizeMask = 0x0FFFFFFFu;
constexpr uint32_t kHandleMaxSize = kHandleSizeMask;  // sizes from 2^28 on would reach the lock bits
constexpr uint32_t kHandleMaxLocks = 15;

// Creates the first block. ERR_NO_MEMORY when it cannot be allocated.
Status MemStart();
// Releases every block. Data of handles still alive is not visited (tests that
// care free their handles first); handle addresses become invalid.
void MemStop();

// A new handle of size bytes with lock count 0, or null when memory is short or
// size exceeds kHandleMaxSize. Free entries are taken first-fit, newest block
// first.
Handle HandleNew(uint32_t size);
// Releases the data and frees the entry, locked or not. 0, also for null.
Status HandleFree(Handle h);
// Adds a lock and returns the data pointer. Null for a null handle, and for a
// sixteenth nested lock, which the count cannot hold: the caller gets no
// pointer rather than a count that would unpin the data too early.
void* HandleLock(Handle h);
// Removes a lock if there is one. ERR_BAD_HANDLE for null, otherwise 0.
Status HandleUnlock(Handle h);
// Data size in bytes; 0 for null.
uint32_t HandleSize(Handle h);
// Lock count; 0 for null.
uint32_t HandleLockCount(Handle h);
// Growing moves the data (the old bytes are kept, the new ones are undefined);
// shrinking keeps it in place. ERR_BAD_HANDLE, ERR_HANDLE_LOCKED, or
// ERR_NO_MEMORY (also for sizes above kHandleMaxSize); on failure nothing
// changes.
Status HandleResize(Handle h, uint32_t size);

// count new handles of the given sizes, lock count 0, whose chunks share one
// allocation: loading a database takes a handle per record, and one
// allocation for all of them instead of one each keeps its open and close
// cheap. Each is a handle like any other (resized, freed, kept on its own);
// the allocation goes back to the heap when the last of its chunks is
// released, so one handle kept holds all of it until then. All or nothing:
// ERR_NO_MEMORY with no handle made, also when the sizes together pass what
// one allocation can hold. With source, the handles' data is filled from
// it, each the next sizes[i] bytes, as they are made.
Status HandleNewBatch(const uint32_t* sizes, uint32_t count, Handle* out, const uint8_t* source = nullptr);

// A block of size bytes behind a header that records the size; null when the
// heap is exhausted.
void* ChunkNew(uint32_t size);
// ERR_BAD_HANDLE for null, otherwise 0.
Status ChunkFree(void* chunk);
// The recorded size; 0 for null.
uint32_t ChunkSize(const void* chunk);

// Test hook: called before every allocation with its size; returning false
// makes that allocation fail as if the heap were exhausted. Null removes it.
using MemAllocationHook = bool (*)(size_t size);
void MemSetAllocationHookForTesting(MemAllocationHook hook);
