// The eight most recently used skin resources (key shapes above all), so that
// painting a key costs no table search. Entries are reused round-robin; an
// entry in use is never reused.
#pragma once

#include <cstdint>

#include "platform/status.h"

constexpr uint32_t kShapeCacheEntries = 8;

// The data of resource (type, id), marked in use, or null when it does not
// exist or every entry is in use.
const void* getShape(uint32_t type, uint16_t id);
// Ends one use of data: 0, or ERR_RES_NOT_FOUND when no entry holds it.
uint32_t releaseShape(const void* data);
// Releases every entry not in use.
void flushShapes();
// Entries holding data / in use (tests).
uint32_t shapeCacheFilled();
uint32_t shapeCacheInUse();
void shapeCacheReset();
