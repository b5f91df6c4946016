// The application's three sounds. Playing goes through a hook that the
// desktop installs; with no hook installed every sound is silent, so headless
// code and tests can ask for sounds freely.
#pragma once

#include <cstdint>
#include <span>

constexpr int kSoundStop = 1;         // the system's critical-stop sound (BEEP)
constexpr int kSoundExclamation = 3;  // the system's exclamation sound (error alerts)
constexpr int kSoundClick = 7;        // the built-in click (SoundClickWave)

// Plays one of the kinds above without waiting for it to end. Failures are
// the player's to swallow: nothing is reported back.
using SoundPlayer = void (*)(void* context, int kind);

// Installs the player (null: silence). context is handed back on every call.
void SoundSetPlayer(SoundPlayer player, void* context);
// Back to silence (tests).
void SoundReset();

// Asks the player for kind 1, 3 or 7; other kinds are ignored. Whether a
// click is wanted at all (Quiet Buttons) is the caller's decision.
void SoundPlay(int kind);

// The click as a complete 152-byte RIFF/WAVE image (8-bit mono PCM at
// 11,025 Hz: a 10 ms square wave around the mid-level), for players that play
// from memory.
std::span<const uint8_t> SoundClickWave();
