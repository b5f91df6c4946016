/*
 * Turns the system's wall clock and monotonic clock into plain counts.
 */
#include "host/sys/clock.h"

#include <ctime>

namespace {
// From 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochOffset = 11644473600;
}  // namespace

int64_t HostSecondsSince1601() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_gmtoff is seconds east of UTC with daylight saving included, so UTC+1 adds 3600.
  return static_cast<int64_t>(now) + local.tm_gmtoff + kEpochOffset;
}

uint64_t HostTickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}
