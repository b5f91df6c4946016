/*
 * Expands one skin resource at a time into the loaded colour table, lists the skin resources by id
 * and name, and reads and writes the records that choose scheme and layout. The table, its id and
 * the list share one SkinState, reached through S(). Choosing and loading are separate steps: the
 * setters store an id and post a notice, and loadColourScheme builds the table. The index getters
 * give their fallback values until buildSchemeList has run.
 */
#include "ui/skin/colour_scheme.h"

#include <cstdlib>
#include <cstring>

#include "engine/calc_state.h"  // kChannelSkin
#include "engine/notifier.h"
#include "host/sys/byte_order.h"
#include "platform/prefs.h"
#include "platform/resources.h"

namespace {

struct SchemeEntry {
  uint16_t id;
  char16_t name[32];  // at most 31 characters used, the rest zero
  uint16_t kind;
};

struct SkinState {
  SkinColour* table = nullptr;
  uint16_t id = 0;
  SchemeEntry* list = nullptr;
  uint32_t count = 0;
  uint32_t capacity = 0;
  uint32_t capacityLimit = 0;
};

SkinState& S() {
  static SkinState s;
  return s;
}

constexpr uint32_t kListInitialCapacity = 4;
constexpr uint32_t kListLargeCapacity = 0x3FFF;
constexpr uint32_t kListMaxCapacity = 0x7FFF;

// Grows the list as widget child arrays grow: doubling, then the largest size.
bool GrowList(SkinState& s) {
  // From empty the sizes run 4, 8, 16 and on to 8192; the next doubling, 16384, passes
  // kListLargeCapacity and becomes 32767. Growing from there gives 32767 again, which the next
  // test refuses.
  uint32_t capacity = s.capacity ? s.capacity * 2 : kListInitialCapacity;
  if (capacity >= kListLargeCapacity) capacity = kListMaxCapacity;
  if (capacity <= s.capacity) return false;
  if (s.capacityLimit && capacity > s.capacityLimit) return false;
  auto* grown = static_cast<SchemeEntry*>(std::realloc(s.list, capacity * sizeof(SchemeEntry)));
  if (!grown) return false;
  s.list = grown;
  s.capacity = capacity;
  return true;
}

// Gives 0 to 65535, or -1 when the record does not have the expected version and length. The first
// PrefGet passes no buffer and asks for the size, so a longer record is refused before the
// two-byte read.
int32_t ReadPref(uint16_t id) {
  uint8_t data[2];
  uint32_t size = 0;
  if (PrefGet(kSkinPrefCreator, id, nullptr, &size) != kSkinPrefVersion || size != 2) return -1;
  size = 2;
  if (PrefGet(kSkinPrefCreator, id, data, &size) != kSkinPrefVersion || size != 2) return -1;
  return bytes::GetLE16(data);
}

// A record that names a scheme or layout this version does not have (written
// by another version, or by hand) is read as a damaged one is: the default
// is used, and the start goes on.
bool Exists(uint32_t type, int32_t id) {
  if (id < 0) return false;
  const void* resource = ResourceFind(type, static_cast<uint16_t>(id));
  ResourceRelease(resource);
  return resource != nullptr;
}

void WritePref(uint16_t id, uint16_t value) {
  uint8_t data[2];
  bytes::PutLE16(data, value);
  PrefSet(kSkinPrefCreator, id, kSkinPrefVersion, data, 2);
}

}  // namespace

bool loadColourScheme(uint16_t id) {
  SkinState& s = S();
  if (id == s.id) return s.table != nullptr;
  // The old table goes before the new resource is looked up, so a pointer got from
  // currentColourScheme is dead after a call with another id, even one that fails.
  std::free(s.table);
  s.table = nullptr;
  const SkinRecord* skin = ResourceGet<SkinRecord>(id);
  if (!skin) return false;
  // Zeroed, because a resource with fewer than 13 colours fills only the first n entries of each
  // group of 13.
  auto* table = static_cast<SkinColour*>(std::calloc(kSchemeEntries, sizeof(SkinColour)));
  if (!table) {
    ResourceRelease(skin);
    return false;
  }
  const uint32_t n = skin->colourCount < kSkinColourCount ? skin->colourCount : kSkinColourCount;
  for (uint32_t i = 0; i < n; ++i) {
    const SkinColour& c = skin->colours[i];
    table[i] = {c.red, c.red, c.green, c.blue};
    // Each shade moves a channel by 51 and stops at the ends: 100 gives 151 and 49, 220 gives 255
    // and 169, 40 gives 91 and 0.
    const SkinColour light{0, LighterChannel(c.red), LighterChannel(c.green), LighterChannel(c.blue)};
    const SkinColour dark{0, DarkerChannel(c.red), DarkerChannel(c.green), DarkerChannel(c.blue)};
    table[kSchemeLighter + i] = {light.red, light.red, light.green, light.blue};
    table[kSchemeDarker + i] = {dark.red, dark.red, dark.green, dark.blue};
  }
  ResourceRelease(skin);
  s.table = table;
  s.id = id;
  NotifyPost(kChannelSkin, kSkinChangedMask);
  return true;
}

const SkinColour* currentColourScheme() { return S().table; }
uint16_t currentColourSchemeId() { return S().id; }

void unloadColourScheme() {
  std::free(S().table);
  S().table = nullptr;
  S().id = 0;
}

Status buildSchemeList() {
  SkinState& s = S();
  freeSchemeList();
  if (!GrowList(s)) return ERR_NO_MEMORY;
  uint16_t id = 0;
  for (uint32_t position = 0;; ++position) {
    const auto* skin = static_cast<const SkinRecord*>(ResourceAt(kResSkin, position, &id));
    if (!skin) break;
    if (s.count == s.capacity && !GrowList(s)) {
      ResourceRelease(skin);
      return ERR_NO_MEMORY;
    }
    SchemeEntry& e = s.list[s.count++];
    std::memset(&e, 0, sizeof e);
    e.id = id;
    e.kind = skin->kind;
    // The entry was zeroed and at most 31 characters are written, so the name stays terminated. It
    // is copied because the resource is released just below.
    for (uint32_t i = 0; i < 31 && skin->name && skin->name[i]; ++i) e.name[i] = skin->name[i];
    ResourceRelease(skin);
  }
  return ERR_NONE;
}

uint32_t schemeCount() { return S().count; }
const char16_t* schemeName(uint32_t i) { return i < S().count ? S().list[i].name : u""; }
uint16_t schemeId(uint32_t i) { return i < S().count ? S().list[i].id : 0; }
uint16_t schemeKind(uint32_t i) { return i < S().count ? S().list[i].kind : 0; }

uint16_t schemeIndex(uint16_t id) {
  for (uint32_t i = 0; i < S().count; ++i)
    if (S().list[i].id == id) return static_cast<uint16_t>(i);
  return 0xFFFF;
}

void freeSchemeList() {
  std::free(S().list);
  S().list = nullptr;
  S().count = S().capacity = 0;
}

void schemeListSetCapacityLimit(uint32_t limit) { S().capacityLimit = limit; }

uint16_t schemePreference(uint32_t colourCount) {
  const int32_t stored = ReadPref(kSchemePrefId);
  if (Exists(kResSkin, stored)) return static_cast<uint16_t>(stored);
  return colourCount == 0 || colourCount >= 2 ? kDefaultColourScheme : kMonochromeColourScheme;
}

void setSchemePreference(uint16_t id) {
  if (id == S().id) return;
  WritePref(kSchemePrefId, id);
  // loadColourScheme posts the same mask except for an id already loaded, so a listener that
  // answers by loading the stored scheme does not go round for ever.
  NotifyPost(kChannelSkin, kSkinChangedMask);
}

uint16_t layoutPreference() {
  const int32_t stored = ReadPref(kLayoutPrefId);
  return Exists(kResLayout, stored) ? static_cast<uint16_t>(stored) : kDefaultLayout;
}

void setLayoutPreference(uint16_t id) {
  WritePref(kLayoutPrefId, id);
  NotifyPost(kChannelSkin, kLayoutChangedMask);
}
