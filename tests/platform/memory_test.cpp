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

}  // namespace
