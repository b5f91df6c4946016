// The per-user settings store: named keys holding named values, one file per
// key under the user's configuration folder. Keys are addressed by paths whose
// components are separated by backslashes ("Software\Vendor\App\nbrQ\0").
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace host {

enum class SettingsType : uint32_t {
  kBinary = 3,  // a block of bytes
  kNumber = 4,  // a 32-bit number
};

struct SettingsValue {
  SettingsType type = SettingsType::kBinary;
  std::vector<uint8_t> bytes;  // a number is kept as 4 big-endian bytes
};

using SettingsValues = std::map<std::string, SettingsValue>;

// The application's key. Its keys are kept in one folder named the way
// desktop programs name theirs, $XDG_CONFIG_HOME/numbrel-pro; every other key
// gets a folder per component of its path.
inline constexpr char kSettingsAppKey[] = "Software\\Orvanta\\Numbrel Pro";
inline constexpr char kSettingsAppFolder[] = "numbrel-pro";

// The folder that holds the store: $XDG_CONFIG_HOME, else ~/.config.
std::string SettingsRoot();
// Tests point the store at a folder of their own; an empty root restores the
// user's.
void SettingsSetRootForTesting(const std::string& root);

// The file that holds one key's values. Every component is escaped so that no
// key path can reach outside the store's folder.
std::string SettingsKeyFile(const std::string& keyPath);

// Reads every value of a key. False when the key does not exist or its file is
// damaged (truncated, corrupted, not a store file, larger than any file the
// store writes) or is no regular file (a FIFO, a device, the null device
// included): such a key reads as missing, never as partial data, and nothing
// waits for a FIFO's writer.
bool SettingsReadKey(const std::string& keyPath, SettingsValues* values);

// Creates the key if needed and replaces all its values in one atomic step
// (host::AtomicWriteFile: a key file reached through a symbolic link is
// replaced at the link's target; one that is or leads to a device or a FIFO,
// or has no write permission, is left alone). False with errno set when
// nothing could be written; the previous values are then intact. A value holds at most 16 MiB
// and a key file at most 32 MiB (EFBIG).
bool SettingsWriteKey(const std::string& keyPath, const SettingsValues& values);

// Earlier versions kept the application's keys a folder per component
// ($XDG_CONFIG_HOME/Software/Orvanta/Numbrel Pro). Moves what is found there
// into the application's folder: in one rename when that folder does not exist
// yet, so a crash leaves either the old tree or the new one; otherwise key
// file by key file, each with a rename that never replaces a key already in
// the new folder (the newer program wrote that one). Emptied old folders are
// removed, so a second call finds nothing to do. Returns the number of key
// files moved (the whole tree counts its files), -1 when something could not
// be moved (what was not moved stays where it was).
int SettingsMigrateLegacyFolder();
// The folder the application's keys were kept in before.
std::string SettingsLegacyAppFolder();

SettingsValue SettingsNumber(uint32_t number);
SettingsValue SettingsBinary(const void* data, size_t size);
// False when the value is missing or of the other type.
bool SettingsGetNumber(const SettingsValues& values, const std::string& name, uint32_t* number);
bool SettingsGetBinary(const SettingsValues& values, const std::string& name,
                       std::vector<uint8_t>* bytes);

}  // namespace host
