// Preference records: small versioned blocks named by a creator code and an
// id, kept in the per-user settings store. The store knows nothing of their
// contents; each owner checks version and size and falls back to defaults.
#pragma once

#include <cstdint>
#include <string>

#include "host/sys/settings_store.h"

// Four-character code, first character in the most significant byte.
constexpr uint32_t FourCC(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[3]));
}

// The application's key in the settings store (kept in its own folder there,
// $XDG_CONFIG_HOME/numbrel-pro).
inline constexpr const char* kPrefAppKey = host::kSettingsAppKey;
constexpr uint32_t kPrefMaxDataSize = 65535;

// Key path of one record: the application key, the creator's four characters,
// a backslash and the id in decimal.
std::string PrefKeyPath(uint32_t creator, uint16_t id);

// Returns the record's version (its low 16 bits, 0 to 65535), or -1 when the
// record is missing or damaged or its data is larger than the buffer.
// buffer null: *size receives the stored data size. Otherwise *size gives the
// buffer's capacity and receives the number of bytes copied.
int32_t PrefGet(uint32_t creator, uint16_t id, void* buffer, uint32_t* size);

// Writes the record whole. A failure leaves the previous record as it was and
// returns false with errno set; most owners ignore it (a setting not kept is
// no reason to stop), the calculator's state tells the user.
bool PrefSet(uint32_t creator, uint16_t id, uint16_t version, const void* data, uint32_t size);
