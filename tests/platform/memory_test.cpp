#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemStop();
    ASSERT_EQ(MemStart(), ERR_NONE);
  }
  void TearDown() override {
    MemSetAllocationHookForTesting(nullptr);
    for (Handle h : live_) HandleFree(h);
    MemStop();
  }

  Handle New(uint32_t size) {
    Handle h = HandleNew(size);
    if (h) live_.push_back(h);
    return h;
  }

  std::vector<Handle> live_;
};

TEST_F(MemoryTest, SixtyFourthHandleOpensANewestBlockThatIsSearchedFirst) {
  std::vector<Handle> first;
  for (int i = 0; i < 63; ++i) {
    Handle h = New(4);
    ASSERT_NE(h, nullptr);
    std::memcpy(HandleLock(h), &i, sizeof i);
    HandleUnlock(h);
    first.push_back(h);
  }
  for (int i = 1; i < 63; ++i) EXPECT_EQ(first[i], first[0] + i);  // ascending within the block
  EXPECT_EQ(first[0][-1].sizeAndLock, 64u);                         // the block header

  Handle second = New(4);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second[-1].data, static_cast<void*>(first[0] - 1));  // new head links the old block
  for (int i = 0; i < 63; ++i) {
    int v;
    std::memcpy(&v, HandleLock(first[i]), sizeof v);
    HandleUnlock(first[i]);
    EXPECT_EQ(v, i);
  }

  // A hole in the old block waits until the newest block is full.
  HandleFree(first[10]);
  live_.erase(live_.begin() + 10);
  for (int i = 2; i < 64; ++i) EXPECT_EQ(New(1), second + (i - 1));
  EXPECT_EQ(New(1), first[10]);
}

TEST_F(MemoryTest, EveryNewHandleTakesTheFirstFreeEntryNewestBlockFirst) {
  // Five blocks' worth of handles, then frees and allocations mixed at
  // random: each new handle must be the first free entry in search order
  // (newest block first, ascending within a block), however the frees and
  // earlier allocations fell.
  std::vector<Handle> taken;
  for (int i = 0; i < 5 * 63; ++i) taken.push_back(New(8));
  std::vector<Handle> order;  // search order: the blocks newest first
  for (int b = 4; b >= 0; --b)
    for (int i = 0; i < 63; ++i) order.push_back(taken[b * 63 + i]);
  for (int i = 0; i < 5 * 63; ++i) ASSERT_EQ(taken[i], taken[i / 63 * 63] + i % 63);

  std::vector<bool> inUse(order.size(), true);
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
  for (int round = 0; round < 2000; ++round) {
    if (next() % 3 != 0) {
      const size_t k = next() % order.size();
      if (inUse[k]) {
        HandleFree(order[k]);
        live_.erase(std::find(live_.begin(), live_.end(), order[k]));
        inUse[k] = false;
      }
    } else {
      const auto first = std::find(inUse.begin(), inUse.end(), false);
      if (first == inUse.end()) continue;  // all in use: the next would open a block
      ASSERT_EQ(New(4), order[first - inUse.begin()]) << "round " << round;
      *first = true;
    }
  }
}

TEST_F(MemoryTest, LocksNestAndTheCountIsKeptApartFromTheSize) {
  Handle h = New(300);
  ASSERT_NE(h, nullptr);
  void* p = HandleLock(h);
  EXPECT_EQ(HandleLock(h), p);
  EXPECT_EQ(HandleSize(h), 300u);  // not 300 plus lock bits
  EXPECT_EQ(HandleUnlock(h), ERR_NONE);
  EXPECT_EQ(HandleLockCount(h), 1u);
  EXPECT_EQ(HandleResize(h, 500), ERR_HANDLE_LOCKED);
  EXPECT_EQ(HandleSize(h), 300u);
  EXPECT_EQ(HandleUnlock(h), ERR_NONE);
  EXPECT_EQ(HandleUnlock(h), ERR_NONE);  // one too many is harmless
  EXPECT_EQ(HandleLockCount(h), 0u);

  for (uint32_t i = 0; i < kHandleMaxLocks; ++i) ASSERT_EQ(HandleLock(h), p);
  // The count cannot hold a sixteenth lock: no pointer, count unchanged.
  EXPECT_EQ(HandleLock(h), nullptr);
  EXPECT_EQ(HandleLockCount(h), kHandleMaxLocks);
  for (uint32_t i = 0; i < kHandleMaxLocks; ++i) {
    EXPECT_EQ(HandleResize(h, 10), ERR_HANDLE_LOCKED);
    HandleUnlock(h);
  }
  EXPECT_EQ(HandleResize(h, 10), ERR_NONE);
  EXPECT_EQ(HandleSize(h), 10u);
}

TEST_F(MemoryTest, GrowingMovesAndKeepsBytesShrinkingStaysInPlace) {
  Handle h = New(10);
  auto* p = static_cast<uint8_t*>(HandleLock(h));
  for (int i = 0; i < 10; ++i) p[i] = static_cast<uint8_t>(i + 1);
  HandleUnlock(h);

  ASSERT_EQ(HandleResize(h, 20), ERR_NONE);
  EXPECT_EQ(HandleSize(h), 20u);
  p = static_cast<uint8_t*>(HandleLock(h));
  EXPECT_EQ(ChunkSize(p), 20u);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], i + 1);
  HandleUnlock(h);

  ASSERT_EQ(HandleResize(h, 4), ERR_NONE);
  auto* q = static_cast<uint8_t*>(HandleLock(h));
  EXPECT_EQ(q, p);
  EXPECT_EQ(ChunkSize(q), 4u);  // bounds later writes to the new size
  EXPECT_EQ(HandleSize(h), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i], i + 1);
  HandleUnlock(h);
}

// The number of allocations that still succeed; -1 for no limit.
int g_allowed = -1;
bool CountedFailure(size_t) {
  if (g_allowed < 0) return true;
  if (g_allowed == 0) return false;
  --g_allowed;
  return true;
}

TEST_F(MemoryTest, ExhaustedHeapChangesNothing) {
  Handle h = New(8);
  std::memcpy(HandleLock(h), "12345678", 8);
  HandleUnlock(h);
  MemSetAllocationHookForTesting(CountedFailure);

  g_allowed = 0;
  EXPECT_EQ(HandleNew(16), nullptr);
  EXPECT_EQ(HandleResize(h, 16), ERR_NO_MEMORY);
  EXPECT_EQ(HandleSize(h), 8u);
  EXPECT_EQ(std::memcmp(HandleLock(h), "12345678", 8), 0);
  HandleUnlock(h);

  // The failed HandleNew consumed no entry: the next one takes the same slot.
  g_allowed = -1;
  Handle next = New(16);
  EXPECT_EQ(next, h + 1);

  // A full block needs a new block; when that fails, no handle is made.
  for (int i = 2; i < 63; ++i) ASSERT_NE(New(0), nullptr);
  g_allowed = 0;
  EXPECT_EQ(HandleNew(1), nullptr);
  g_allowed = 1;  // the block is allocated, the data is not
  EXPECT_EQ(HandleNew(1), nullptr);
  g_allowed = -1;
  EXPECT_NE(New(1), nullptr);

  for (Handle live : live_) HandleFree(live);
  live_.clear();
  MemStop();
  g_allowed = 0;
  EXPECT_EQ(MemStart(), ERR_NO_MEMORY);
}

TEST_F(MemoryTest, SizesThatReachTheLockBitsAreRefused) {
  bool allocated = false;
  static bool* flag;
  flag = &allocated;
  MemSetAllocationHookForTesting([](size_t size) {
    if (size > kHandleMaxSize) *flag = true;
    return true;
  });
  EXPECT_EQ(HandleNew(kHandleMaxSize + 1), nullptr);
  EXPECT_EQ(HandleNew(0xFFFFFFFFu), nullptr);
  Handle h = New(4);
  EXPECT_EQ(HandleResize(h, kHandleMaxSize + 1), ERR_NO_MEMORY);
  EXPECT_EQ(HandleSize(h), 4u);
  EXPECT_EQ(HandleLockCount(h), 0u);
  EXPECT_FALSE(allocated);
}

TEST_F(MemoryTest, NullArgumentsAndChunks) {
  EXPECT_EQ(HandleFree(nullptr), ERR_NONE);
  EXPECT_EQ(HandleLock(nullptr), nullptr);
  EXPECT_EQ(HandleUnlock(nullptr), ERR_BAD_HANDLE);
  EXPECT_EQ(HandleSize(nullptr), 0u);
  EXPECT_EQ(HandleResize(nullptr, 4), ERR_BAD_HANDLE);
  EXPECT_EQ(ChunkFree(nullptr), ERR_BAD_HANDLE);
  EXPECT_EQ(ChunkSize(nullptr), 0u);

  void* c = ChunkNew(37);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ChunkSize(c), 37u);
  std::memset(c, 0xAB, 37);
  EXPECT_EQ(ChunkFree(c), ERR_NONE);

  // A freed handle's entry is free again and cannot be resized.
  Handle h = HandleNew(0);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(HandleLock(h), nullptr);  // even size 0 has a chunk to bound writes
  EXPECT_EQ(HandleFree(h), ERR_NONE);  // locked or not
  EXPECT_EQ(h->data, nullptr);
  EXPECT_EQ(h->sizeAndLock, 0u);
  EXPECT_EQ(HandleResize(h, 4), ERR_BAD_HANDLE);
}

// Handles made together share one allocation; each must behave as a handle
// of its own whatever happens to the others.
TEST_F(MemoryTest, BatchHandlesAreHandlesOfTheirOwn) {
  struct Case {
    const char* what;
    std::vector<uint32_t> sizes;
    std::vector<int> freedFirst;  // indexes freed before the rest is checked
    int grown;                    // index grown (moved out of the batch), -1 for none
    int shrunk;                   // index shrunk in place, -1 for none
  };
  const std::vector<Case> cases = {
      {"one", {5}, {}, -1, -1},
      {"sizes of every alignment", {0, 1, 15, 16, 17, 31, 32, 100, 65535}, {}, -1, -1},
      {"more than a block holds", std::vector<uint32_t>(150, 7), {}, -1, -1},
      {"first and last freed early", {10, 20, 30, 40}, {0, 3}, -1, -1},
      {"one grown away, one shrunk", {10, 20, 30, 40}, {}, 1, 2},
      {"all but one freed, then it grows", {8, 8, 8}, {0, 2}, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> source;
    for (size_t i = 0; i < c.sizes.size(); ++i)
      for (uint32_t k = 0; k < c.sizes[i]; ++k) source.push_back(static_cast<uint8_t>(i * 31 + k));
    std::vector<Handle> batch(c.sizes.size());
    ASSERT_EQ(HandleNewBatch(c.sizes.data(), static_cast<uint32_t>(c.sizes.size()), batch.data(), source.data()),
              ERR_NONE);
    // Each has its size, a chunk recording it, malloc's alignment, the bytes
    // given for it, and no lock.
    const uint8_t* expected = source.data();
    for (size_t i = 0; i < batch.size(); ++i) {
      ASSERT_NE(batch[i], nullptr);
      EXPECT_EQ(HandleSize(batch[i]), c.sizes[i]);
      EXPECT_EQ(HandleLockCount(batch[i]), 0u);
      EXPECT_EQ(ChunkSize(batch[i]->data), c.sizes[i]);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(batch[i]->data) % alignof(std::max_align_t), 0u);
      EXPECT_EQ(std::memcmp(batch[i]->data, expected, c.sizes[i]), 0);
      expected += c.sizes[i];
    }
    std::vector<bool> alive(batch.size(), true);
    for (int i : c.freedFirst) {
      EXPECT_EQ(HandleFree(batch[i]), ERR_NONE);
      alive[i] = false;
    }
    // Every live one is overwritten whole: a chunk that overlapped another
    // would show in the check below.
    for (size_t i = 0; i < batch.size(); ++i)
      if (alive[i]) std::memset(batch[i]->data, static_cast<int>(i + 1), c.sizes[i]);
    if (c.grown >= 0) {
      const uint32_t size = c.sizes[c.grown];
      ASSERT_EQ(HandleResize(batch[c.grown], size + 1000), ERR_NONE);
      EXPECT_EQ(ChunkSize(batch[c.grown]->data), size + 1000);
      std::memset(static_cast<uint8_t*>(batch[c.grown]->data) + size, c.grown + 1, 1000);
    }
    std::vector<uint32_t> now = c.sizes;
    if (c.grown >= 0) now[c.grown] += 1000;
    if (c.shrunk >= 0) {
      void* before = batch[c.shrunk]->data;
      now[c.shrunk] /= 2;
      ASSERT_EQ(HandleResize(batch[c.shrunk], now[c.shrunk]), ERR_NONE);
      EXPECT_EQ(batch[c.shrunk]->data, before);
      EXPECT_EQ(ChunkSize(before), now[c.shrunk]);
    }
    for (size_t i = 0; i < batch.size(); ++i) {
      if (!alive[i]) continue;
      const auto* data = static_cast<const uint8_t*>(batch[i]->data);
      EXPECT_EQ(std::count(data, data + now[i], static_cast<uint8_t>(i + 1)), static_cast<long>(now[i])) << i;
    }
    for (size_t i = 0; i < batch.size(); ++i)
      if (alive[i]) {
        EXPECT_EQ(HandleFree(batch[i]), ERR_NONE);
      }
  }
}

TEST_F(MemoryTest, BatchTakesEntriesInTheOrderSingleHandlesWould) {
  // A hole in the first block and a partly used second block: single
  // handles would fill the newest block first, then the hole.
  std::vector<Handle> first;
  for (int i = 0; i < 63; ++i) first.push_back(New(1));
  Handle second = New(1);
  HandleFree(first[5]);
  live_.erase(std::find(live_.begin(), live_.end(), first[5]));
  const std::vector<uint32_t> sizes(63, 3);
  std::vector<Handle> batch(sizes.size());
  ASSERT_EQ(HandleNewBatch(sizes.data(), 63, batch.data()), ERR_NONE);
  for (int i = 0; i < 62; ++i) EXPECT_EQ(batch[i], second + 1 + i) << i;
  EXPECT_EQ(batch[62], first[5]);
  live_.insert(live_.end(), batch.begin(), batch.end());
  // The next single handle needs a third block, searched first.
  Handle next = New(1);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next[-1].data, static_cast<void*>(second - 1));
}

TEST_F(MemoryTest, FailedBatchMakesNoHandle) {
  const std::vector<uint32_t> sizes(100, 4);  // needs a second block
  std::vector<Handle> batch(sizes.size(), nullptr);
  Handle probe = New(1);
  MemSetAllocationHookForTesting(CountedFailure);
  struct Case {
    const char* what;
    int allowed;  // allocations that succeed
  };
  for (const Case& c : {Case{"no memory for the data", 0}, Case{"no memory for the second block", 1}}) {
    SCOPED_TRACE(c.what);
    g_allowed = c.allowed;
    EXPECT_EQ(HandleNewBatch(sizes.data(), 100, batch.data()), ERR_NO_MEMORY);
    g_allowed = -1;
    // Nothing was taken: the next handle is the one after the probe, and the
    // first block's entries are all free again.
    Handle next = HandleNew(1);
    EXPECT_EQ(next, probe + 1);
    HandleFree(next);
  }
  const uint32_t tooLarge[] = {4, kHandleMaxSize + 1};
  EXPECT_EQ(HandleNewBatch(tooLarge, 2, batch.data()), ERR_NO_MEMORY);
  EXPECT_EQ(HandleNewBatch(sizes.data(), 0, batch.data()), ERR_NONE);
  Handle next = HandleNew(1);
  EXPECT_EQ(next, probe + 1);
  HandleFree(next);
}

TEST_F(MemoryTest, ReleasedBatchIsReusedWithItsContentReplaced) {
  // Opening the same database again and again makes the same batch again.
  const std::vector<uint32_t> sizes(40, 100);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<uint8_t> source(4000, static_cast<uint8_t>(round + 7));
    std::vector<Handle> batch(sizes.size());
    ASSERT_EQ(HandleNewBatch(sizes.data(), 40, batch.data(), source.data()), ERR_NONE);
    for (Handle h : batch) {
      const auto* data = static_cast<const uint8_t*>(h->data);
      EXPECT_EQ(std::count(data, data + 100, static_cast<uint8_t>(round + 7)), 100);
    }
    // Freed out of order; the last release lets it go.
    for (size_t i = batch.size(); i-- > 0;) HandleFree(batch[(i * 7) % batch.size()]);
  }
}

}  // namespace
