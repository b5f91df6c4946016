/*
 * Stores each preference record as one settings key with two values, Version and Data; PrefSet
 * writes both in one call and PrefGet fails unless both can be read.
 */
#include "platform/prefs.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "host/sys/settings_store.h"

std::string PrefKeyPath(uint32_t creator, uint16_t id) {
  std::string path = kPrefAppKey;
  path += '\\';
  // Highest byte first, matching FourCC: 0x41424344 gives "ABCD".
  for (int shift = 24; shift >= 0; shift -= 8) path += static_cast<char>((creator >> shift) & 0xFF);
  path += '\\';
  path += std::to_string(id);
  return path;
}

int32_t PrefGet(uint32_t creator, uint16_t id, void* buffer, uint32_t* size) {
  host::SettingsValues values;
  if (!host::SettingsReadKey(PrefKeyPath(creator, id), &values)) return -1;
  uint32_t version;
  std::vector<uint8_t> data;
  if (!host::SettingsGetNumber(values, "Version", &version)) return -1;
  if (!host::SettingsGetBinary(values, "Data", &data)) return -1;
  if (buffer) {
    // Refused before the copy, so a buffer that is too small leaves both it and *size untouched.
    if (!size || data.size() > *size) return -1;
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
  }
  if (size) *size = static_cast<uint32_t>(data.size());
  // Drops the sign extension PrefSet added: version 0x8001 is stored as 0xFFFF8001 and returned as
  // 32769, so no stored version can look like the -1 of a failure.
  return static_cast<int32_t>(version & 0xFFFF);
}

bool PrefSet(uint32_t creator, uint16_t id, uint16_t version, const void* data, uint32_t size) {
  // Null data passes only with size 0, which stores an empty record.
  if (size > kPrefMaxDataSize || (size > 0 && !data)) {
    errno = EINVAL;
    return false;
  }
  host::SettingsValues values;
  // The version is kept as a 32-bit number extended with its sign.
  values["Version"] = host::SettingsNumber(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(version))));
  values["Data"] = host::SettingsBinary(data, size);
  return host::SettingsWriteKey(PrefKeyPath(creator, id), values);
}
