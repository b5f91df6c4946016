// Helpers for tests of database files: building file images byte by byte and
// loading or storing them through the file layer.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "host/sys/byte_order.h"
#include "platform/file_stream.h"
#include "platform/memory.h"
#include "platform/pdb_file.h"

namespace pdbtest {

// A file image under construction; multi-byte values big-endian.
struct Image {
  // Its size is the offset at which the next appended value lands, so the order of the calls is
  // the file layout.
  std::vector<uint8_t> bytes;

  Image& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  Image& U16(uint16_t v) {
    uint8_t b[2];
    // A name before :: is looked up only among namespaces and types, so this means the namespace,
    // not the member called bytes.
    bytes::PutBE16(b, v);
    bytes.insert(bytes.end(), b, b + 2);
    return *this;
  }
  Image& U32(uint32_t v) {
    uint8_t b[4];
    bytes::PutBE32(b, v);
    bytes.insert(bytes.end(), b, b + 4);
    return *this;
  }
  Image& Text(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  Image& Zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  // A header with the given name, attributes, info offsets, type and creator;
  // dates 0, version 1, seed 0.
  Image& Header(const std::string& name, uint16_t attributes, uint32_t appInfo, uint32_t sortInfo,
                uint32_t type = 0x44415441, uint32_t creator = 0x74657374) {
    std::string field = name;
    // Fills the name field with zeros to 32 bytes, or cuts it there; a name of 32 or more
    // characters gets no closing zero.
    field.resize(32, '\0');
    Text(field).U16(attributes).U16(1).U32(0).U32(0).U32(0).U32(0);
    // The header comes to 32 + 2 + 2 + 16 + 16 + 4 = 72 bytes. It is appended, so offsets hold
    // only if Header is the first call on an image.
    return U32(appInfo).U32(sortInfo).U32(type).U32(creator).U32(0);
  }
  // Overwrites bytes in place and does not extend the image: offset to offset + 3 must exist
  // already.
  void PutU32At(size_t offset, uint32_t v) { bytes::PutBE32(bytes.data() + offset, v); }
  void PutU16At(size_t offset, uint16_t v) { bytes::PutBE16(bytes.data() + offset, v); }
};

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The stream is a temporary, closed at the end of this statement, so the file can be opened
  // again on return.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, just like an empty file.
inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline Status Load(const std::string& path, OpenDatabase* db) {
  FileStream* file = FileOpen(path, "rb");
  if (!file) return ERR_DB_NO_FILE;
  Status status = PdbLoad(file, db);
  FileClose(file);
  return status;
}

inline Status Store(const std::string& path, const OpenDatabase& db) {
  FileStream* file = FileOpen(path, "wb");
  if (!file) return ERR_DB_NO_FILE;
  // This status is the only one passed on, so a test sees a write failure only if PdbStore reports
  // it before the file is closed.
  Status status = PdbStore(file, db);
  FileClose(file);
  return status;
}

inline std::vector<uint8_t> Data(Handle h) {
  auto* p = static_cast<const uint8_t*>(HandleLock(h));
  std::vector<uint8_t> out(p, p + HandleSize(h));
  HandleUnlock(h);
  return out;
}

inline Handle NewHandleWith(const std::vector<uint8_t>& data) {
  Handle h = HandleNew(static_cast<uint32_t>(data.size()));
  // Empty data still gives a handle, of size 0, with nothing to copy. A failed allocation returns
  // null.
  if (h && !data.empty()) {
    std::copy(data.begin(), data.end(), static_cast<uint8_t*>(HandleLock(h)));
    HandleUnlock(h);
  }
  return h;
}

// Appends a record to an image being built in memory.
inline void AddRecord(OpenDatabase* db, const std::vector<uint8_t>& data, uint8_t attributes,
                      uint32_t uniqueID) {
  // Room comes first, since the next line writes at index count.
  EntryArrayReserve(&db->records, db->records.count + 1u);
  db->records.items[db->records.count++] =
      RecordItem{NewHandleWith(data), static_cast<uint16_t>(data.size()), attributes, 0, uniqueID};
  db->numEntries = db->records.count;
}

inline void AddResource(OpenDatabase* db, uint32_t type, uint16_t id, const std::vector<uint8_t>& data) {
  EntryArrayReserve(&db->resources, db->resources.count + 1u);
  db->resources.items[db->resources.count++] =
      ResourceItem{type, id, static_cast<uint16_t>(data.size()), NewHandleWith(data)};
  // Keeps numEntries equal to the array count. The resource attribute is not set here; the caller
  // sets it in the header.
  db->numEntries = db->resources.count;
}

}  // namespace pdbtest
