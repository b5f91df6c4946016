/*
 * Checks that preference records survive a trip through the settings store and that bad reads and
 * writes are turned away. Records go in through PrefSet and come back through PrefGet, while some
 * tests look at or write the underlying key directly through the host settings calls. The store
 * root is process-wide state, so the fixture points it at a temporary folder before a test body
 * runs.
 */
#include "platform/prefs.h"

#include <vector>

#include <gtest/gtest.h>

#include "host/sys/settings_store.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr uint32_t kCreator = FourCC("nbrQ");

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { host::SettingsSetRootForTesting(folder_.path()); }
  void TearDown() override { host::SettingsSetRootForTesting(""); }
  // Google Test builds a new fixture object for each test, so no record carries over from one test
  // to the next.
  TempFolder folder_;
};

TEST_F(PrefsTest, KeyPathNamesCreatorAndDecimalId) {
  EXPECT_EQ(PrefKeyPath(kCreator, 0), "Software\\Orvanta\\Numbrel Pro\\nbrQ\\0");
  EXPECT_EQ(PrefKeyPath(FourCC("nbrD"), 288), "Software\\Orvanta\\Numbrel Pro\\nbrD\\288");
}

TEST_F(PrefsTest, EmptyStoreGivesMinusOne) {
  uint32_t size = 123;
  EXPECT_EQ(PrefGet(kCreator, 0, nullptr, &size), -1);
  EXPECT_EQ(PrefGet(FourCC("nbrD"), 256, nullptr, &size), -1);
}

TEST_F(PrefsTest, RecordRoundTripsWithSizeQueryFirst) {
  std::vector<uint8_t> data(984);
  // The product wraps at 256, so i = 37 stores 259 - 256 = 3. Neighbouring bytes differ, which
  // exposes shifted data.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  PrefSet(kCreator, 0, 0x3010, data.data(), static_cast<uint32_t>(data.size()));

  uint32_t size = 0;
  EXPECT_EQ(PrefGet(kCreator, 0, nullptr, &size), 0x3010);
  EXPECT_EQ(size, 984u);

  std::vector<uint8_t> back(984);
  size = 984;
  EXPECT_EQ(PrefGet(kCreator, 0, back.data(), &size), 0x3010);
  EXPECT_EQ(size, 984u);
  EXPECT_EQ(back, data);

  // Larger buffers are fine; the size reports what was copied.
  std::vector<uint8_t> roomy(2000, 0xEE);
  size = 2000;
  EXPECT_EQ(PrefGet(kCreator, 0, roomy.data(), &size), 0x3010);
  EXPECT_EQ(size, 984u);
  // Index 984 is the first byte past the record, so the filler there proves that the copy stopped
  // in time.
  EXPECT_EQ(roomy[984], 0xEE);
}

TEST_F(PrefsTest, DataLargerThanBufferIsRefusedNotTruncated) {
  std::vector<uint8_t> data(10, 1);
  PrefSet(kCreator, 5200, 0x1000, data.data(), 10);
  uint8_t small[8] = {};
  uint32_t size = sizeof small;
  EXPECT_EQ(PrefGet(kCreator, 5200, small, &size), -1);
  for (uint8_t b : small) EXPECT_EQ(b, 0);
}

TEST_F(PrefsTest, VersionIsStoredSignExtendedAndReadAsSixteenBits) {
  uint8_t data[2] = {0x05, 0x78};
  PrefSet(FourCC("nbrD"), 256, 0x8001, data, 2);

  host::SettingsValues values;
  ASSERT_TRUE(host::SettingsReadKey(PrefKeyPath(FourCC("nbrD"), 256), &values));
  uint32_t stored = 0;
  ASSERT_TRUE(host::SettingsGetNumber(values, "Version", &stored));
  EXPECT_EQ(stored, 0xFFFF8001u);

  uint32_t size = 2;
  uint8_t back[2];
  // Bit 15 is set, yet the result is the positive 32769, which cannot be mistaken for the -1 of a
  // missing record.
  EXPECT_EQ(PrefGet(FourCC("nbrD"), 256, back, &size), 0x8001);
  EXPECT_EQ(static_cast<int16_t>(PrefGet(FourCC("nbrD"), 256, nullptr, &size)), static_cast<int16_t>(0x8001));
}

TEST_F(PrefsTest, OversizedRecordIsNotWrittenAndOldOneStays) {
  uint8_t small[1] = {42};
  PrefSet(kCreator, 9, 1, small, 1);
  // One byte over the limit is enough for refusal, and version 1 with its byte 42 must still be
  // readable afterwards.
  std::vector<uint8_t> huge(kPrefMaxDataSize + 1, 3);
  PrefSet(kCreator, 9, 2, huge.data(), static_cast<uint32_t>(huge.size()));
  uint32_t size = 1;
  uint8_t back = 0;
  EXPECT_EQ(PrefGet(kCreator, 9, &back, &size), 1);
  EXPECT_EQ(back, 42);
}

TEST_F(PrefsTest, RecordMissingAValueReadsAsMissing) {
  host::SettingsValues values;
  values["Version"] = host::SettingsNumber(0x3010);
  ASSERT_TRUE(host::SettingsWriteKey(PrefKeyPath(kCreator, 0), values));
  uint32_t size = 0;
  EXPECT_EQ(PrefGet(kCreator, 0, nullptr, &size), -1);
}

}  // namespace
