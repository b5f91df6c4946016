// The desktop sound player: the three kinds reach the host and never block
// or fail, with or without an audio device.
#include "ui/keypad/desktop_sound.h"

#include <string>

#include "host/sound.h"
#include "platform/sound.h"
#include "tests/support/gui_test.h"

namespace {

class DesktopSoundTest : public GuiTest {
 protected:
  void TearDown() override {
    SoundReset();
    GuiTest::TearDown();
  }
};

TEST_F(DesktopSoundTest, TheClickPlaysFromMemoryOrIsSilentWithoutADevice) {
  InstallDesktopSound();
  SoundPlay(kSoundClick);
  EXPECT_EQ(std::string(HostLastSoundOutcome()), HostAudioAvailable() ? "wave" : "silent");
  SoundPlay(kSoundClick);  // again at once: restarts, never waits
  EXPECT_EQ(std::string(HostLastSoundOutcome()), HostAudioAvailable() ? "wave" : "silent");
}

TEST_F(DesktopSoundTest, SystemSoundsComeFromTheThemeWhenThereIsOne) {
  InstallDesktopSound();
  SoundPlay(kSoundStop);
  const std::string stop = HostLastSoundOutcome();
  EXPECT_TRUE(stop == "silent" || stop.find("/dialog-error.") != std::string::npos) << stop;
  SoundPlay(kSoundExclamation);
  const std::string warning = HostLastSoundOutcome();
  EXPECT_TRUE(warning == "silent" || warning.find("/dialog-warning.") != std::string::npos) << warning;
  if (!HostAudioAvailable()) {
    EXPECT_EQ(stop, "silent");
    EXPECT_EQ(warning, "silent");
  }
}

TEST_F(DesktopSoundTest, AMalformedImageIsSilent) {
  auto wave = SoundClickWave();
  std::vector<uint8_t> broken(wave.begin(), wave.end());
  broken[20] = 3;  // not PCM
  HostPlayWave(broken.data(), broken.size());
  EXPECT_EQ(std::string(HostLastSoundOutcome()), "silent");
  HostPlayWave(wave.data(), 40);  // cut short before the data chunk
  EXPECT_EQ(std::string(HostLastSoundOutcome()), "silent");
}

}  // namespace
