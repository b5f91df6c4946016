/*
 * Keeps each settings key in one checksummed file below the configuration folder. A key path
 * becomes an escaped file path, which reading and writing share. Writing serializes the whole
 * value map into memory, appends the CRC and replaces the file in one step; reading checks size,
 * magic and CRC before it parses, and hands over the map only once every byte is accounted for.
 * Migration moves an older folder tree to where the path mapping now looks, so keys still in the
 * old tree are not found until it has run.
 */
#include "host/sys/settings_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include "host/sys/atomic_file.h"
#include "host/sys/byte_order.h"
#include "host/sys/crc32.h"

namespace host {
namespace {

// File layout, big-endian: magic, value count, then per value the name length,
// name, type, data length and data; last a CRC-32 of everything before it.
constexpr char kMagic[8] = {'N', 'B', 'R', 'K', 'E', 'Y', '0', '1'};
// Limit for one value's data; exactly 16 MiB still passes.
constexpr size_t kMaxValueBytes = 16u << 20;
// A key file is never written larger than this, so reading one refuses a
// bigger file (or a device in its place) before it fills memory.
constexpr size_t kMaxFileBytes = 32u << 20;

// While this is not empty it overrides the environment in SettingsRoot, and so moves every path
// built here.
std::string g_testRoot;

void PutU16(std::vector<uint8_t>* out, uint16_t v) {
  uint8_t b[2];
  bytes::PutBE16(b, v);
  out->insert(out->end(), b, b + 2);
}

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  uint8_t b[4];
  bytes::PutBE32(b, v);
  out->insert(out->end(), b, b + 4);
}

// Walks a byte buffer it does not own. pos_ never passes size_, so size_ - pos_ cannot wrap;
// comparing that remainder with the wanted length, rather than adding the length to pos_, keeps a
// huge length read from a file from overflowing. A read that fails leaves the position and the
// output as they were.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool U16(uint16_t* v) {
    if (size_ - pos_ < 2) return false;
    *v = bytes::GetBE16(data_ + pos_);
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t* v) {
    if (size_ - pos_ < 4) return false;
    *v = bytes::GetBE32(data_ + pos_);
    pos_ += 4;
    return true;
  }
  // Gives a pointer into the buffer, not a copy, so it is good only as long as the buffer is.
  bool Bytes(size_t n, const uint8_t** p) {
    if (size_ - pos_ < n) return false;
    *p = data_ + pos_;
    pos_ += n;
    return true;
  }
  bool AtEnd() const { return pos_ == size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

// Letters, digits, space, '-' and '_' pass; everything else (including a
// leading '.', so "." and ".." cannot occur) becomes %XX.
std::string EscapeComponent(const std::string& component) {
  // '%' is itself escaped, so two different components never get the same name: "a/b" becomes
  // "a%2Fb", "a%2Fb" becomes "a%252Fb" and ".." becomes "%2E.".
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < component.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(component[i]);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == ' ' || c == '-' || c == '_' || (c == '.' && i > 0);
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  // A lone "%" cannot come from any other component, since an escape always has two digits after
  // it.
  if (out.empty()) out = "%";  // an empty component still names a folder of its own
  return out;
}

// Appends the escaped components of a key path, each as a folder or, for the
// last one, as the file <component>.key when asked.
void AppendComponents(std::string* path, const std::string& keyPath, bool lastIsFile) {
  // "A\B" adds "/A/B.key" when the last is a file and "/A/B" when not. A trailing backslash leaves
  // an empty last component, which the escaping turns into "%".
  size_t start = 0;
  for (;;) {
    size_t end = keyPath.find('\\', start);
    std::string component = keyPath.substr(start, end == std::string::npos ? end : end - start);
    *path += '/';
    *path += EscapeComponent(component);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (lastIsFile) *path += ".key";
}

// Counts regular files at any depth. An error ends the walk, and the count reached so far is
// returned.
int CountFiles(const std::string& folder) {
  std::error_code error;
  int count = 0;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
    if (it->is_regular_file(error)) ++count;
  return count;
}

// Moves every file of one folder tree into another, never over a file that
// is already there; folders emptied on the way are removed. False when
// anything could not be moved (a name taken in the new tree is left, not an
// error).
bool MoveFiles(const std::string& from, const std::string& to, int* moved) {
  namespace fs = std::filesystem;
  std::error_code error;
  // The entries are listed before anything moves, because renaming files out of a folder while
  // iterating over it could make the iteration miss some.
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(from, error); !error && it != fs::directory_iterator(); it.increment(error))
    entries.push_back(*it);
  if (error) return false;
  bool ok = true;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    const std::string target = to + "/" + name;
    // is_directory follows links, so a link to a folder needs the second test: it is moved as a
    // single entry and its target is not entered.
    if (entry.is_directory(error) && !entry.is_symlink(error)) {
      if (!MakeFolders(target) || !MoveFiles(entry.path().string(), target, moved)) ok = false;
      continue;
    }
    if (::renameat2(AT_FDCWD, entry.path().c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
      ++*moved;
    else if (errno != EEXIST)
      ok = false;
  }
  ::rmdir(from.c_str());
  // The rmdir above succeeds only on an empty folder, so one that still holds a file stays, and
  // its result needs no check.
  return ok;
}

// A rename is durable only once the folder holding the name is flushed. This is best effort: a
// failure here is not reported.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string SettingsRoot() {
  if (!g_testRoot.empty()) return g_testRoot;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // The XDG rules say a relative value is to be ignored.
  if (xdg && xdg[0] == '/') return xdg;
  return HomeFolder() + "/.config";
}

void SettingsSetRootForTesting(const std::string& root) { g_testRoot = root; }

std::string SettingsKeyFile(const std::string& keyPath) {
  std::string path = SettingsRoot();
  const size_t appKey = std::strlen(kSettingsAppKey);
  // Only keys below the application's key take the short folder; the application's key by itself
  // goes the general way. The backslash test keeps out a sibling whose name merely starts with the
  // same text.
  if (keyPath.compare(0, appKey, kSettingsAppKey) == 0 && keyPath.size() > appKey + 1 &&
      keyPath[appKey] == '\\') {
    path += '/';
    path += kSettingsAppFolder;
    AppendComponents(&path, keyPath.substr(appKey + 1), true);
    return path;
  }
  AppendComponents(&path, keyPath, true);
  return path;
}

std::string SettingsLegacyAppFolder() {
  std::string path = SettingsRoot();
  AppendComponents(&path, kSettingsAppKey, false);
  return path;
}

int SettingsMigrateLegacyFolder() {
  const std::string root = SettingsRoot();
  const std::string legacy = SettingsLegacyAppFolder();
  const std::string current = root + "/" + kSettingsAppFolder;
  struct stat st;
  // lstat does not follow a link, so a link in the old folder's place counts as nothing to
  // migrate.
  if (::lstat(legacy.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 0;
  // Counted before the rename, after which the old path no longer exists.
  int moved = CountFiles(legacy);
  bool ok = true;
  if (::renameat2(AT_FDCWD, legacy.c_str(), AT_FDCWD, current.c_str(), RENAME_NOREPLACE) == 0) {
    SyncFolder(root);
  } else if (errno == EEXIST || errno == ENOTEMPTY) {
    // The count of the whole tree no longer applies; MoveFiles adds one for each entry it really
    // moves.
    moved = 0;
    ok = MoveFiles(legacy, current, &moved);
    SyncFolder(current);
  } else {
    return -1;
  }
  // The folders above the old one go too when nothing else is in them.
  std::string up = legacy;
  // Two levels, because the application's key has three components and the last one's folder is
  // already dealt with. The length test keeps the root itself from being removed, and the first
  // folder that is not empty ends the climb.
  for (int level = 0; level < 2; ++level) {
    up.erase(up.rfind('/'));
    if (up.size() <= root.size() || ::rmdir(up.c_str()) != 0) break;
  }
  return ok ? moved : -1;
}

bool SettingsReadKey(const std::string& keyPath, SettingsValues* values) {
  // Cleared first, so a caller that ignores the result sees no values left from an earlier key.
  values->clear();
  std::vector<uint8_t> file;
  if (!ReadRegularFile(SettingsKeyFile(keyPath), &file, kMaxFileBytes)) return false;
  // The smallest valid file has 16 bytes: 8 of magic, 4 of count (zero) and 4 of CRC. Without this
  // test the subtraction below could wrap.
  if (file.size() < sizeof kMagic + 8 || std::memcmp(file.data(), kMagic, sizeof kMagic) != 0)
    return false;
  size_t body = file.size() - 4;
  uint32_t stored = bytes::GetBE32(file.data() + body);
  if (Crc32(file.data(), body) != stored) return false;

  Reader in(file.data() + sizeof kMagic, body - sizeof kMagic);
  uint32_t count = 0;
  if (!in.U32(&count)) return false;
  // Filled apart from *values, so that damage found halfway leaves the caller with an empty map.
  SettingsValues read;
  // The count is not used to reserve memory: one that is too large simply fails at the first read
  // past the end.
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t nameLength;
    uint32_t type, length;
    const uint8_t* name;
    const uint8_t* data;
    if (!in.U16(&nameLength) || !in.Bytes(nameLength, &name) || !in.U32(&type) ||
        !in.U32(&length) || !in.Bytes(length, &data))
      return false;
    SettingsValue value;
    if (type == static_cast<uint32_t>(SettingsType::kNumber)) {
      if (length != 4) return false;
      value.type = SettingsType::kNumber;
    } else if (type == static_cast<uint32_t>(SettingsType::kBinary)) {
      value.type = SettingsType::kBinary;
    } else {
      return false;
    }
    value.bytes.assign(data, data + length);
    read[std::string(reinterpret_cast<const char*>(name), nameLength)] = std::move(value);
  }
  // Bytes left after the last value mean the count and the contents disagree, so the file is
  // refused.
  if (!in.AtEnd()) return false;
  *values = std::move(read);
  return true;
}

bool SettingsWriteKey(const std::string& keyPath, const SettingsValues& values) {
  std::vector<uint8_t> file(kMagic, kMagic + sizeof kMagic);
  PutU32(&file, static_cast<uint32_t>(values.size()));
  // The map iterates in name order, so equal maps give identical files.
  for (const auto& [name, value] : values) {
    if (name.size() > 0xFFFF || value.bytes.size() > kMaxValueBytes) {
      errno = EFBIG;
      return false;
    }
    // Reading refuses a number that is not 4 bytes long, and with it the whole key, so such a
    // value must not be written.
    if (value.type == SettingsType::kNumber && value.bytes.size() != 4) {
      errno = EINVAL;
      return false;
    }
    PutU16(&file, static_cast<uint16_t>(name.size()));
    file.insert(file.end(), name.begin(), name.end());
    PutU32(&file, static_cast<uint32_t>(value.type));
    PutU32(&file, static_cast<uint32_t>(value.bytes.size()));
    file.insert(file.end(), value.bytes.begin(), value.bytes.end());
  }
  // The CRC is computed before PutU32 appends it, so it covers everything but itself, as reading
  // expects.
  PutU32(&file, Crc32(file.data(), file.size()));
  if (file.size() > kMaxFileBytes) {
    errno = EFBIG;
    return false;
  }
  // Nothing on disk has been touched up to here, so a rejected value leaves the old key file as it
  // was.
  const std::string path = SettingsKeyFile(keyPath);
  if (!MakeFolders(path.substr(0, path.find_last_of('/')))) return false;
  return AtomicWriteFile(path, file.data(), file.size());
}

SettingsValue SettingsNumber(uint32_t number) {
  SettingsValue value;
  value.type = SettingsType::kNumber;
  // Stored in the byte order of the file, so the bytes are written out unchanged: 258 is kept as
  // 00 00 01 02.
  PutU32(&value.bytes, number);
  return value;
}

SettingsValue SettingsBinary(const void* data, size_t size) {
  SettingsValue value;
  value.type = SettingsType::kBinary;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  value.bytes.assign(p, p + size);
  return value;
}

// On failure *number is left alone, so a caller can set its default beforehand.
bool SettingsGetNumber(const SettingsValues& values, const std::string& name, uint32_t* number) {
  auto it = values.find(name);
  if (it == values.end() || it->second.type != SettingsType::kNumber) return false;
  *number = bytes::GetBE32(it->second.bytes.data());
  return true;
}

bool SettingsGetBinary(const SettingsValues& values, const std::string& name,
                       std::vector<uint8_t>* bytes) {
  auto it = values.find(name);
  if (it == values.end() || it->second.type != SettingsType::kBinary) return false;
  *bytes = it->second.bytes;
  return true;
}

}  // namespace host
