/*
 * Passes sound requests to one installed player and builds the click's wave image in memory. The
 * player and its context sit in a single shared state that SoundPlay reads on each call, so
 * installing or resetting a player takes effect at the next sound.
 */
#include "platform/sound.h"

#include <array>
#include <cstring>

#include "host/sys/byte_order.h"

namespace {

struct SoundState {
  SoundPlayer player = nullptr;
  void* context = nullptr;
};

SoundState& S() {
  static SoundState state;
  return state;
}

// A 44-byte header plus 27 * 4 = 108 one-byte samples; changing either wave constant means
// changing this too, or the samples no longer fit the array exactly.
constexpr size_t kClickSize = 152;
constexpr uint32_t kClickRate = 11025;
constexpr int kClickHalfPeriod = 27;  // samples per half wave: about 204 Hz
constexpr int kClickHalfWaves = 4;

std::array<uint8_t, kClickSize> BuildClick() {
  std::array<uint8_t, kClickSize> w{};
  uint8_t* p = w.data();
  std::memcpy(p, "RIFF", 4);
  bytes::PutLE32(p + 4, kClickSize - 8);
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  bytes::PutLE32(p + 16, 16);
  bytes::PutLE16(p + 20, 1);           // PCM
  bytes::PutLE16(p + 22, 1);           // mono
  bytes::PutLE32(p + 24, kClickRate);  // samples per second
  bytes::PutLE32(p + 28, kClickRate);  // bytes per second
  bytes::PutLE16(p + 32, 1);           // block alignment
  bytes::PutLE16(p + 34, 8);           // bits per sample
  std::memcpy(p + 36, "data", 4);
  bytes::PutLE32(p + 40, kClickHalfPeriod * kClickHalfWaves);
  uint8_t* sample = p + 44;
  for (int half = 0; half < kClickHalfWaves; ++half)
    for (int i = 0; i < kClickHalfPeriod; ++i) *sample++ = half % 2 == 0 ? 137 : 117;
  return w;
}

}  // namespace

void SoundSetPlayer(SoundPlayer player, void* context) {
  S().player = player;
  // Without a player the context is dropped, so no stale pointer is kept.
  S().context = player ? context : nullptr;
}

void SoundReset() { S() = SoundState{}; }

void SoundPlay(int kind) {
  if (kind != kSoundStop && kind != kSoundExclamation && kind != kSoundClick) return;
  if (S().player) S().player(S().context, kind);
}

std::span<const uint8_t> SoundClickWave() {
  // Built once, on the first call; being static, it outlives the returned span.
  static const std::array<uint8_t, kClickSize> click = BuildClick();
  return click;
}
