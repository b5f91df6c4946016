/*
 * Registers Play with the platform sound layer as the player for sound kinds; no context is
 * registered with it, so its first argument goes unused, and a kind outside the three cases stays
 * silent.
 */
#include "ui/keypad/desktop_sound.h"

#include "host/sound.h"
#include "platform/sound.h"

namespace {

void Play(void*, int kind) {
  switch (kind) {
    case kSoundStop:
      HostPlaySystemSound(HostSystemSound::kError);
      break;
    case kSoundExclamation:
      HostPlaySystemSound(HostSystemSound::kWarning);
      break;
    case kSoundClick: {
      const auto wave = SoundClickWave();
      HostPlayWave(wave.data(), wave.size());
      break;
    }
    default:
      break;
  }
}

}  // namespace

void InstallDesktopSound() { SoundSetPlayer(Play, nullptr); }
