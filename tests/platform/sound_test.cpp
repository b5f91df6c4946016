/*
 * Checks which sound kinds reach the installed player and what bytes the built-in click consists
 * of. The player is global state, so the first test resets it both before use and once it has
 * recorded its calls.
 */
#include "platform/sound.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/sys/byte_order.h"

namespace {

// The context is the pointer handed to SoundSetPlayer, here the test's own vector.
void Record(void* context, int kind) { static_cast<std::vector<int>*>(context)->push_back(kind); }

TEST(Sound, PlaysOnlyTheThreeKindsAndIsSilentWithoutAPlayer) {
  std::vector<int> played;
  SoundReset();
  SoundPlay(kSoundClick);  // no player: silently nothing
  SoundSetPlayer(&Record, &played);
  for (int kind : {0, 1, 2, 3, 4, 7, 8, -1}) SoundPlay(kind);
  EXPECT_EQ(played, (std::vector<int>{1, 3, 7}));

  // The reset also detaches the local vector before it goes out of scope.
  SoundReset();
  SoundPlay(kSoundExclamation);
  EXPECT_EQ(played.size(), 3u);
}

TEST(Sound, ClickIsA152ByteSquareWave) {
  std::span<const uint8_t> wave = SoundClickWave();
  ASSERT_EQ(wave.size(), 152u);
  const uint8_t* p = wave.data();
  auto text = [&](size_t at) { return std::string(reinterpret_cast<const char*>(p + at), 4); };
  EXPECT_EQ(text(0), "RIFF");
  // The RIFF size leaves out its own 8-byte header: 152 - 8 = 144.
  EXPECT_EQ(bytes::GetLE32(p + 4), 144u);
  EXPECT_EQ(text(8), "WAVE");
  EXPECT_EQ(text(12), "fmt ");
  EXPECT_EQ(bytes::GetLE32(p + 16), 16u);
  EXPECT_EQ(bytes::GetLE16(p + 20), 1);       // PCM
  EXPECT_EQ(bytes::GetLE16(p + 22), 1);       // one channel
  EXPECT_EQ(bytes::GetLE32(p + 24), 11025u);  // samples per second
  EXPECT_EQ(bytes::GetLE32(p + 28), 11025u);  // bytes per second
  EXPECT_EQ(bytes::GetLE16(p + 32), 1);       // block alignment
  EXPECT_EQ(bytes::GetLE16(p + 34), 8);       // bits per sample
  EXPECT_EQ(text(36), "data");
  ASSERT_EQ(bytes::GetLE32(p + 40), 108u);
  std::vector<uint8_t> expected;
  // Four runs of 27 samples make the 108 data bytes that follow the 44-byte header.
  for (uint8_t level : {137, 117, 137, 117}) expected.insert(expected.end(), 27, level);
  EXPECT_EQ(std::vector<uint8_t>(p + 44, p + 152), expected);
}

}  // namespace
