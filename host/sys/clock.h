// The clock as the calculator counts it.
#pragma once

#include <cstdint>

// Seconds since 1601-01-01 00:00:00 in local time (the time of day the user
// sees), as the handheld's clock counted.
int64_t HostSecondsSince1601();
// A millisecond tick count that only moves forward.
uint64_t HostTickCount();
