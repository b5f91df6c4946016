// Sounds of the desktop: a system sound of the desktop's sound theme, and a
// WAV image played from memory. Both return at once; with no audio device, or
// no such sound in the theme, they are silent. Nothing is reported back.
#pragma once

#include <cstddef>
#include <cstdint>

enum class HostSystemSound {
  kError,    // the theme's error sound (a stop-icon message box)
  kWarning,  // the theme's warning sound (an exclamation)
};

void HostPlaySystemSound(HostSystemSound sound);
// image: a complete RIFF/WAVE file of 8-bit or 16-bit PCM. Playing again
// before the last one ended restarts it.
void HostPlayWave(const uint8_t* image, size_t size);

// Whether the desktop has an audio output at all.
bool HostAudioAvailable();

// What the last request turned into, for tests: "silent" (no device, no
// sound, or a malformed image), "wave" or the theme file that was started.
const char* HostLastSoundOutcome();
