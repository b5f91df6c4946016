#include "engine/notifier.h"

#include <new>
#include <vector>

namespace {

struct Entry {
  int channel;
  void* listener;
  NotifyCallback callback;
  uint32_t pending;
};

struct Registry {
  std::vector<Entry> entries;  // ordered by channel
  size_t capacity = 16;
  size_t limit = 0;
  int suspend[kNotifyChannels] = {};
  int listeners[kNotifyChannels] = {};  // entries per channel
  // Counts registrations and removals: while it stands still, an entry found
  // once stays where it is (the posts of a running program are many).
  uint64_t generation = 0;
};

// Constant-initialised, so it is ready before any other file's static
// initialisation posts; a plain global spares every post a guard check.
Registry g_registry;

inline Registry& R() { return g_registry; }

bool ValidChannel(int channel) { return channel >= 0 && channel < kNotifyChannels; }

Entry* Find(int channel, void* listener) {
  for (Entry& e : R().entries)
    if (e.channel == channel && e.listener == listener) return &e;
  return nullptr;
}

// Callbacks may register or unregister listeners, so every delivery works from
// a snapshot of who was listening and looks each one up again before and after
// its call. The snapshot lives on the stack for the usual handful of
// listeners: posts happen several times per key and per program step.
class Snapshot {
 public:
  explicit Snapshot(int channel) {
    for (const Entry& e : R().entries) {
      if (e.channel != channel) continue;
      if (count_ < kInline)
        inline_[count_] = e.listener;
      else
        more_.push_back(e.listener);
      ++count_;
    }
  }
  size_t size() const { return count_; }
  void* operator[](size_t i) const { return i < kInline ? inline_[i] : more_[i - kInline]; }

 private:
  static constexpr size_t kInline = 8;
  void* inline_[kInline];
  std::vector<void*> more_;
  size_t count_ = 0;
};

}  // namespace

void NotifyReset(size_t capacity) {
  Registry& r = R();
  r.entries.clear();
  r.entries.shrink_to_fit();
  ++r.generation;
  r.capacity = capacity ? capacity : 1;
  r.limit = 0;
  for (int& s : r.suspend) s = 0;
  for (int& n : r.listeners) n = 0;
}

void NotifySetCapacityLimit(size_t limit) { R().limit = limit; }

Status NotifyRegister(int channel, void* listener, NotifyCallback callback) {
  if (!ValidChannel(channel) || !callback) return ERR_BAD_HANDLE;
  Registry& r = R();
  if (Entry* existing = Find(channel, listener)) {
    existing->callback = callback;
    return ERR_NONE;
  }
  if (r.entries.size() == r.capacity) {
    size_t grown = r.capacity * 2;
    if (r.limit && grown > r.limit) return ERR_NO_MEMORY;
    try {
      r.entries.reserve(grown);
    } catch (const std::bad_alloc&) {
      return ERR_NO_MEMORY;
    }
    r.capacity = grown;
  } else if (r.entries.capacity() < r.capacity) {
    try {
      r.entries.reserve(r.capacity);
    } catch (const std::bad_alloc&) {
      return ERR_NO_MEMORY;
    }
  }
  size_t at = 0;
  while (at < r.entries.size() && r.entries[at].channel < channel) ++at;
  r.entries.insert(r.entries.begin() + static_cast<std::ptrdiff_t>(at),
                   Entry{channel, listener, callback, 0});
  ++r.listeners[channel];
  ++r.generation;
  return ERR_NONE;
}

void NotifyUnregister(int channel, void* listener) {
  auto& entries = R().entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->channel == channel && it->listener == listener) {
      entries.erase(it);
      --R().listeners[channel];
      ++R().generation;
      return;
    }
  }
}

namespace {
[[gnu::noinline]] void Deliver(int channel, uint32_t mask) {
  bool suspended = R().suspend[channel] >= 256;
  const Snapshot listeners(channel);
  // The channel's entries are neighbours (ordered by channel), in the
  // snapshot's order, for as long as nobody registers or leaves.
  const uint64_t generation = R().generation;
  size_t first = 0;
  while (first < R().entries.size() && R().entries[first].channel != channel) ++first;
  for (size_t i = 0; i < listeners.size(); ++i) {
    void* listener = listeners[i];
    Entry* e = R().generation == generation ? &R().entries[first + i] : Find(channel, listener);
    if (!e) continue;
    // Only a post that adds nothing to what is already pending is skipped;
    // new bits must never be dropped.
    if (mask != 0 && (mask & ~e->pending) == 0) continue;
    if (suspended) {
      e->pending |= mask;
      continue;
    }
    NotifyCallback callback = e->callback;
    int handled = callback(listener, channel, mask);
    if (R().generation != generation && (e = Find(channel, listener)) == nullptr) continue;
    if (handled)
      e->pending &= ~mask;
    else
      e->pending |= mask;
  }
}
}  // namespace

// Engines post several times per key and per program step, usually to a
// channel nobody listens on: that case costs one load.
void NotifyPost(int channel, uint32_t mask) {
  if (ValidChannel(channel) && R().listeners[channel] != 0) Deliver(channel, mask);
}

void NotifySuspend(int channel) {
  if (ValidChannel(channel)) R().suspend[channel] += 256;
}

void NotifyResume(int channel, uint32_t mask) {
  if (!ValidChannel(channel) || R().suspend[channel] < 256) return;
  R().suspend[channel] -= 256;
  if (R().suspend[channel] >= 256) return;
  const Snapshot listeners(channel);
  for (size_t i = 0; i < listeners.size(); ++i) {
    void* listener = listeners[i];
    Entry* e = Find(channel, listener);
    if (!e) continue;
    uint32_t deliver = mask ? mask : e->pending;
    if (deliver == 0) continue;
    NotifyCallback callback = e->callback;
    int handled = callback(listener, channel, deliver);
    if ((e = Find(channel, listener)) == nullptr) continue;
    if (handled)
      e->pending = 0;
    else
      e->pending |= deliver;
  }
}

void NotifyFlush(void* listener) {
  for (int channel = 0; channel < kNotifyChannels; ++channel) {
    Entry* e = Find(channel, listener);
    if (!e || e->pending == 0) continue;
    uint32_t pending = e->pending;
    NotifyCallback callback = e->callback;
    int handled = callback(listener, channel, pending);
    if ((e = Find(channel, listener)) != nullptr && handled) e->pending &= ~pending;
  }
}

int NotifyDispatch(int channel, uint32_t value) {
  if (!ValidChannel(channel)) return 0;
  const Snapshot listeners(channel);
  for (size_t i = 0; i < listeners.size(); ++i) {
    void* listener = listeners[i];
    Entry* e = Find(channel, listener);
    if (!e) continue;
    if (int result = e->callback(listener, channel, value)) return result;
  }
  return 0;
}

uint32_t NotifyPending(int channel, void* listener) {
  Entry* e = Find(channel, listener);
  return e ? e->pending : 0;
}
