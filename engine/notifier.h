// The change notifier: listeners register on numbered channels and are told,
// by bit mask, what changed. A listener that cannot deal with a change yet
// (its callback returns 0) keeps the bits pending until it is flushed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/status.h"

// Returns nonzero when the change has been dealt with.
using NotifyCallback = int (*)(void* listener, int channel, uint32_t mask);

constexpr int kNotifyChannels = 16;  // channels 0 to 15; the application uses 1 to 8

// Drops every listener and suspension; the array starts with room for
// capacity listeners and doubles when full.
void NotifyReset(size_t capacity = 16);
// Test hook: the most listeners the array may ever hold (0: no limit), to
// exercise the out-of-memory path.
void NotifySetCapacityLimit(size_t limit);

// Adds a listener at the front of its channel, so the most recently registered
// listener is called first. Registering the same listener on the same channel
// again replaces its callback. ERR_NO_MEMORY when the array cannot grow.
Status NotifyRegister(int channel, void* listener, NotifyCallback callback);
void NotifyUnregister(int channel, void* listener);

void NotifyPost(int channel, uint32_t mask);
void NotifySuspend(int channel);
void NotifyResume(int channel, uint32_t mask);
void NotifyFlush(void* listener);
// Offers value to the channel's listeners in order until one returns nonzero;
// returns that result, or 0 when nobody took it.
int NotifyDispatch(int channel, uint32_t value);

// Pending bits of one listener on one channel (0 when not registered).
uint32_t NotifyPending(int channel, void* listener);
