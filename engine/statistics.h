// Two-variable summation statistics in registers, hours-minutes-seconds
// conversions, and the clock.
#pragma once

#include <cstdint>

constexpr int kRegSumXY = 9, kRegSumX = 15, kRegSumX2 = 16, kRegSumY = 17, kRegSumY2 = 18, kRegCount = 19;

// Hours to H.MMSS and back (2.5 <-> 2.3).
double HoursToHms(double hours);
double HmsToHours(double hms);

// The value "seconds" pushes: seconds from 1904-01-05 00:00:00, modulo 2^32,
// for a clock reading in seconds since 1601.
double ClockSeconds(int64_t secondsSince1601);

// Replaces the clock (tests); null restores the host's.
void StatisticsSetClock(int64_t (*clock)());

void StatisticsInstall();
