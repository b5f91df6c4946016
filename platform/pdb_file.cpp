#include "platform/pdb_file.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "host/sys/byte_order.h"

namespace {

int64_t (*g_clock)() = nullptr;

int64_t Now() { return g_clock ? g_clock() : static_cast<int64_t>(std::time(nullptr)); }

// The sum is cut to 32 bits, so a date survives the trip through FromFileDate only if date +
// kPdbEpochOffset lies between 0 and 2^32 - 1.
uint32_t ToFileDate(int64_t date) { return static_cast<uint32_t>(date + kPdbEpochOffset); }
int64_t FromFileDate(uint32_t date) { return static_cast<int64_t>(date) - kPdbEpochOffset; }

uint32_t EntrySizeOf(const PdbHeader& header) {
  return (header.attributes & kDbAttrResource) ? kPdbResourceEntrySize : kPdbRecordEntrySize;
}

// The byte positions must stay the same as in DecodeHeader. Clearing the buffer first pads a short
// name with zeros, since the copy stops at the name's terminator.
void EncodeHeader(const PdbHeader& h, uint8_t* out) {
  std::memset(out, 0, kPdbHeaderSize);
  for (uint32_t i = 0; i < kPdbNameMax && h.name[i]; ++i) out[i] = h.name[i];
  bytes::PutBE16(out + 32, h.attributes);
  bytes::PutBE16(out + 34, h.version);
  bytes::PutBE32(out + 36, ToFileDate(h.creationDate));
  bytes::PutBE32(out + 40, ToFileDate(h.modificationDate));
  bytes::PutBE32(out + 44, ToFileDate(h.backupDate));
  bytes::PutBE32(out + 48, h.modificationNumber);
  bytes::PutBE32(out + 52, h.appInfoID);
  bytes::PutBE32(out + 56, h.sortInfoID);
  bytes::PutBE32(out + 60, h.type);
  bytes::PutBE32(out + 64, h.creator);
  bytes::PutBE32(out + 68, h.uniqueIDSeed);
}

void DecodeHeader(const uint8_t* b, PdbHeader* header) {
  std::memcpy(header->name, b, 32);
  header->name[kPdbNameMax] = 0;  // a name filling all 32 bytes keeps its first 31
  header->attributes = bytes::GetBE16(b + 32);
  header->version = bytes::GetBE16(b + 34);
  header->creationDate = FromFileDate(bytes::GetBE32(b + 36));
  header->modificationDate = FromFileDate(bytes::GetBE32(b + 40));
  header->backupDate = FromFileDate(bytes::GetBE32(b + 44));
  header->modificationNumber = bytes::GetBE32(b + 48);
  header->appInfoID = bytes::GetBE32(b + 52);
  header->sortInfoID = bytes::GetBE32(b + 56);
  header->type = bytes::GetBE32(b + 60);
  header->creator = bytes::GetBE32(b + 64);
  header->uniqueIDSeed = bytes::GetBE32(b + 68);
}

// Unlike Reader, this moves the stream's position.
bool ReadAt(FileStream* file, uint64_t offset, void* buffer, size_t size) {
  if (FileSeek(file, static_cast<int64_t>(offset), kFileSeekStart) != 0) return false;
  // FileRead returns 0 items for a zero item size, so an empty read has to be accepted before the
  // call. Asking for one item of the full size makes a short read fail.
  return size == 0 || FileRead(buffer, size, 1, file) == 1;
}

// Reads at offsets through a window onto the file, so that the header, the
// record lists and many small blocks lying one after another cost one system
// call per window (a file of up to a window's size, as most are, is read in
// one). Large blocks are read straight into place.
class Reader {
 public:
  Reader(FileStream* file, uint64_t fileSize) : file_(file), fileSize_(fileSize) {}

  // The bytes in the window, when it holds them all; else null.
  const uint8_t* Held(uint64_t offset, size_t size) const {
    return offset >= start_ && offset + size <= start_ + windowSize_ ? window_.get() + (offset - start_) : nullptr;
  }

  bool Read(uint64_t offset, void* out, size_t size) {
    if (size == 0) return true;
    if (offset >= start_ && offset + size <= start_ + windowSize_) {
      std::memcpy(out, window_.get() + (offset - start_), size);
      return true;
    }
    if (size >= kDirectSize || offset >= fileSize_) return ReadFile(offset, out, size);
    const size_t want = std::max(static_cast<size_t>(std::min<uint64_t>(kWindowSize, fileSize_ - offset)), size);
    // Left uninitialised: the read fills what is used.
    if (want > capacity_) {
      window_.reset(new uint8_t[want]);
      capacity_ = want;
    }
    windowSize_ = 0;
    if (!ReadFile(offset, window_.get(), want)) return false;
    windowSize_ = want;
    start_ = offset;
    std::memcpy(out, window_.get(), size);
    return true;
  }

 private:
  static constexpr size_t kWindowSize = 256 * 1024;
  static constexpr size_t kDirectSize = 16 * 1024;

  bool ReadFile(uint64_t offset, void* out, size_t size) { return FileReadAt(file_, offset, out, size) == size; }

  FileStream* file_;
  uint64_t fileSize_;
  uint64_t start_ = 0;  // file offset of the window
  size_t windowSize_ = 0;
  size_t capacity_ = 0;
  std::unique_ptr<uint8_t[]> window_;
};

// Walks the chain of record lists and collects the raw entries. Each list
// must lie inside the file and begin after the previous one ends, so the walk
// ends and allocates no more than the file holds. firstListEnd receives the end
// of the first list, before which no data may lie.
Status ReadEntryLists(Reader* in, uint64_t fileSize, uint32_t entrySize, std::vector<uint8_t>* raw,
                      uint32_t* total, uint64_t* firstListEnd) {
  // Entries of all lists end up back to back in raw, so callers find entry i at i * entrySize
  // whichever list it came from.
  raw->clear();
  *total = 0;
  uint64_t offset = kPdbHeaderSize;
  for (bool first = true;; first = false) {
    if (offset + kPdbListHeaderSize > fileSize) return ERR_DB_CORRUPT;
    uint8_t list[kPdbListHeaderSize];
    if (!in->Read(offset, list, sizeof list)) return ERR_DB_FILE_READ;
    uint32_t next = bytes::GetBE32(list);
    uint16_t count = bytes::GetBE16(list + 4);
    uint64_t end = offset + kPdbListHeaderSize + uint64_t{count} * entrySize;
    if (end > fileSize) return ERR_DB_CORRUPT;
    // LoadInto narrows the total to 16 bits and relies on this bound.
    if (*total + count > kEntryArrayMax) return ERR_DB_CORRUPT;
    if (first) *firstListEnd = end;
    size_t had = raw->size();
    raw->resize(had + size_t{count} * entrySize);
    if (!in->Read(offset + kPdbListHeaderSize, raw->data() + had, size_t{count} * entrySize))
      return ERR_DB_FILE_READ;
    *total += count;
    if (next == 0) return ERR_NONE;
    // A next list starting exactly at end is accepted.
    if (next < end) return ERR_DB_CORRUPT;  // backwards or overlapping: could loop forever
    offset = next;
  }
}

// A block's extent: [start, end) inside the data area, at most 65,535 bytes.
bool ValidBlock(uint64_t start, uint64_t end, uint64_t dataStart, uint64_t fileSize) {
  // An extent with start equal to end passes, so empty records and blocks are valid.
  return start >= dataStart && start <= end && end <= fileSize && end - start <= kDbMaxRecordSize;
}

// On success the caller owns the handle, unlocked; on failure it is freed here and out is left
// alone. A size of 0 still gives a real handle, because Read accepts empty requests.
Status ReadBlock(Reader* in, uint64_t offset, uint32_t size, Handle* out) {
  Handle h = HandleNew(size);
  if (!h) return ERR_DB_MEMORY;
  void* data = HandleLock(h);
  bool ok = in->Read(offset, data, size);
  HandleUnlock(h);
  if (!ok) {
    HandleFree(h);
    return ERR_DB_FILE_READ;
  }
  *out = h;
  return ERR_NONE;
}

Status LoadInto(FileStream* file, OpenDatabase* db) {
  int64_t size = FileSize(file);
  if (size < 0) return PdbReadHeader(file, &db->header) != ERR_NONE ? ERR_DB_CORRUPT : ERR_DB_FILE_READ;
  uint64_t fileSize = static_cast<uint64_t>(size);
  // The header comes through the reader's window, which for most files holds
  // the whole file after this one read.
  Reader in(file, fileSize);
  uint8_t headerBytes[kPdbHeaderSize];
  if (fileSize < kPdbHeaderSize || !in.Read(0, headerBytes, kPdbHeaderSize)) return ERR_DB_CORRUPT;
  DecodeHeader(headerBytes, &db->header);
  const PdbHeader& h = db->header;
  if (fileSize > UINT32_MAX) return ERR_DB_CORRUPT;  // offsets are 32-bit
  bool resource = h.attributes & kDbAttrResource;
  uint32_t entrySize = EntrySizeOf(h);

  std::vector<uint8_t> raw;
  uint32_t count;
  uint64_t dataStart;
  Status status = ReadEntryLists(&in, fileSize, entrySize, &raw, &count, &dataStart);
  if (status != ERR_NONE) return status;

  // Every extent is checked before anything is allocated. Each block ends
  // where the next begins (the last at the end of the file).
  const size_t offsetField = resource ? 6 : 0;
  const auto offsetOf = [&](uint64_t i) { return bytes::GetBE32(raw.data() + i * entrySize + offsetField); };
  std::vector<uint32_t> sizes(count);
  uint64_t firstData = count ? offsetOf(0) : fileSize;
  for (uint64_t i = 0, start = firstData; i < count; ++i) {
    const uint64_t end = i + 1 < count ? offsetOf(i + 1) : fileSize;
    if (!ValidBlock(start, end, dataStart, fileSize)) return ERR_DB_CORRUPT;
    sizes[i] = static_cast<uint32_t>(end - start);
    start = end;
  }
  uint64_t appEnd = h.sortInfoID ? h.sortInfoID : firstData;
  if (h.appInfoID && !ValidBlock(h.appInfoID, appEnd, dataStart, fileSize)) return ERR_DB_CORRUPT;
  if (h.sortInfoID && !ValidBlock(h.sortInfoID, firstData, dataStart, fileSize))
    return ERR_DB_CORRUPT;

  if (h.appInfoID) {
    db->appInfoSize = static_cast<uint16_t>(appEnd - h.appInfoID);
    if ((status = ReadBlock(&in, h.appInfoID, db->appInfoSize, &db->appInfo)) != ERR_NONE)
      return status;
  }
  if (h.sortInfoID) {
    db->sortInfoSize = static_cast<uint16_t>(firstData - h.sortInfoID);
    if ((status = ReadBlock(&in, h.sortInfoID, db->sortInfoSize, &db->sortInfo)) != ERR_NONE)
      return status;
  }

  auto n = static_cast<uint16_t>(count);
  status = resource ? EntryArraySizeExactly(&db->resources, n) : EntryArraySizeExactly(&db->records, n);
  if (status != ERR_NONE) return status;
  // The blocks' handles are made together, their data in one allocation: a
  // handle per record, without a heap allocation per record.
  // The blocks lie one after another in the file, to its end. When the
  // reader's window holds them all, as it does for most files, they are
  // copied from there as their handles are made.
  const uint8_t* held = in.Held(firstData, fileSize - firstData);
  std::vector<Handle> blocks(count);
  if (HandleNewBatch(sizes.data(), count, blocks.data(), held) != ERR_NONE) return ERR_DB_MEMORY;
  // Every item is in place before the first read, so that a failed read
  // leaves them all to the image's release.
  const uint8_t* e = raw.data();
  if (resource) {
    for (uint32_t i = 0; i < count; ++i, e += entrySize)
      db->resources.items[i] =
          ResourceItem{bytes::GetBE32(e), bytes::GetBE16(e + 4), static_cast<uint16_t>(sizes[i]), blocks[i]};
    db->resources.count = n;
  } else {
    for (uint32_t i = 0; i < count; ++i, e += entrySize)
      db->records.items[i] = RecordItem{blocks[i], static_cast<uint16_t>(sizes[i]), e[4], 0,
                                        uint32_t{e[5]} << 16 | uint32_t{e[6]} << 8 | e[7]};
    db->records.count = n;
  }
  db->numEntries = n;
  if (held) return ERR_NONE;
  // Else what the window holds is copied from there, and every run beyond it
  // is read in one go, straight into the handles' data (fresh handles:
  // nothing can move it meanwhile).
  std::vector<FileSpan> run;
  uint64_t runStart = 0;
  size_t runBytes = 0;
  const auto readRun = [&] {
    const bool ok = FileReadSpansAt(file, runStart, run.data(), run.size()) == runBytes;
    run.clear();
    runBytes = 0;
    return ok;
  };
  uint64_t offset = firstData;
  for (uint32_t i = 0; i < count; offset += sizes[i++]) {
    if (sizes[i] == 0) continue;
    if (const uint8_t* held = in.Held(offset, sizes[i])) {
      if (!run.empty() && !readRun()) return ERR_DB_FILE_READ;
      std::memcpy(blocks[i]->data, held, sizes[i]);
      continue;
    }
    if (run.empty()) runStart = offset;
    run.push_back(FileSpan{blocks[i]->data, sizes[i]});
    runBytes += sizes[i];
  }
  if (!run.empty() && !readRun()) return ERR_DB_FILE_READ;
  return ERR_NONE;
}

// Blocks are padded to even sizes, except one of 65,535 bytes: padded, it
// would become a block no 16-bit size describes, and no reader would load it.
uint32_t PadOf(uint32_t size) { return (size & 1) && size < kDbMaxRecordSize ? 1 : 0; }
// 5 becomes 6, 8 stays 8, and 65,535 stays 65,535.
uint32_t Even(uint32_t size) { return size + PadOf(size); }

// Collects small pieces and writes them in large pieces; the first failed
// write makes every later one fail too.
class Writer {
 public:
  explicit Writer(FileStream* file) : file_(file) { buffer_.reserve(kBufferSize); }

  void Put(const void* data, size_t size) {
    if (failed_ || size == 0) return;
    // Flushing before the new piece keeps the bytes in order, also when that piece bypasses the
    // buffer below. With 60,000 bytes waiting and 10,000 arriving, the 60,000 go out and the
    // 10,000 start a new batch.
    if (buffer_.size() + size > kBufferSize) Flush();
    if (size >= kBufferSize) {
      failed_ = FileWrite(data, size, 1, file_) != 1;
      return;
    }
    auto* p = static_cast<const uint8_t*>(data);
    buffer_.insert(buffer_.end(), p, p + size);
  }
  // The source array has two bytes, so size must not exceed 2.
  void PutZeros(size_t size) {
    static const uint8_t kZeros[2] = {0, 0};
    Put(kZeros, size);
  }
  // Writes a handle's data followed by a pad byte when its size is odd.
  void PutBlock(Handle h, uint32_t size) {
    if (size > 0) {
      const void* data = HandleLock(h);
      if (!data) failed_ = true;
      else Put(data, size);
      HandleUnlock(h);
    }
    PutZeros(PadOf(size));
  }
  void Flush() {
    // An empty buffer must not reach FileWrite, which returns 0 items for a zero item size and
    // would look like a failure.
    if (!failed_ && !buffer_.empty()) failed_ = FileWrite(buffer_.data(), buffer_.size(), 1, file_) != 1;
    buffer_.clear();
  }
  bool Failed() const { return failed_; }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;
  FileStream* file_;
  std::vector<uint8_t> buffer_;
  bool failed_ = false;
};


}  // namespace

// Null brings back the system time.
void PdbSetClockForTesting(int64_t (*now)()) { g_clock = now; }

Status PdbReadHeader(FileStream* file, PdbHeader* header) {
  uint8_t b[kPdbHeaderSize];
  if (!ReadAt(file, 0, b, sizeof b)) return ERR_DB_FILE_READ;
  DecodeHeader(b, header);
  return ERR_NONE;
}

// Writes at the stream's current position without seeking, and stores the dates and block offsets
// just as given, whereas PdbStore works out its own.
Status PdbWriteHeader(FileStream* file, const PdbHeader& header) {
  uint8_t b[kPdbHeaderSize];
  EncodeHeader(header, b);
  return FileWrite(b, sizeof b, 1, file) == 1 ? ERR_NONE : ERR_DB_FILE_WRITE;
}

// Only the entry lists are walked, not the block extents, so a file can yield a count here and
// still be refused by PdbLoad.
int32_t PdbCountEntries(FileStream* file) {
  PdbHeader header;
  if (PdbReadHeader(file, &header) != ERR_NONE) return -1;
  int64_t size = FileSize(file);
  if (size < 0) return -1;
  Reader in(file, static_cast<uint64_t>(size));
  std::vector<uint8_t> raw;
  uint32_t total;
  uint64_t firstListEnd;
  if (ReadEntryLists(&in, static_cast<uint64_t>(size), EntrySizeOf(header), &raw, &total,
                     &firstListEnd) != ERR_NONE)
    return -1;
  return static_cast<int32_t>(total);
}

Status PdbLoad(FileStream* file, OpenDatabase* db) {
  *db = OpenDatabase{};
  Status status = LoadInto(file, db);
  if (status != ERR_NONE) {
    // Releasing has to precede the reset, which overwrites the handles gathered so far.
    DbImageRelease(db);
    *db = OpenDatabase{};
  }
  return status;
}

// Offsets are counted from the start of the image, so the stream should stand at 0. The new dates
// and block offsets go into a copy of the header; db keeps its own.
Status PdbStore(FileStream* file, const OpenDatabase& db) {
  bool resource = DbIsResource(db);
  uint32_t n = resource ? db.resources.count : db.records.count;
  uint32_t entrySize = resource ? kPdbResourceEntrySize : kPdbRecordEntrySize;

  // Sizes come from the handles themselves, so an item whose size went stale
  // can never make the writer read past its data.
  std::vector<uint32_t> sizes(n);
  for (uint32_t i = 0; i < n; ++i) {
    sizes[i] = HandleSize(resource ? db.resources.items[i].handle : db.records.items[i].handle);
    if (sizes[i] > kDbMaxRecordSize) return ERR_DB_FILE_WRITE;
  }
  uint32_t appSize = HandleSize(db.appInfo);
  uint32_t sortSize = HandleSize(db.sortInfo);
  if (appSize > kDbMaxRecordSize || sortSize > kDbMaxRecordSize) return ERR_DB_FILE_WRITE;

  // All offsets are known before the first byte is written.
  uint32_t offset = kPdbHeaderSize + kPdbListHeaderSize + n * entrySize + 2;
  PdbHeader header = db.header;
  header.creationDate = header.modificationDate = Now();
  header.backupDate = -kPdbEpochOffset;  // 0 in the file
  header.modificationNumber = 0;
  // An ID of 0 means no block, while an empty block that exists still gets an offset. Starting
  // from offset 100, 5 bytes of app info and 8 of sort info give IDs 100 and 106, and the first
  // entry's data lies at 114.
  header.appInfoID = db.appInfo ? offset : 0;
  if (db.appInfo) offset += Even(appSize);
  header.sortInfoID = db.sortInfo ? offset : 0;
  if (db.sortInfo) offset += Even(sortSize);

  Writer out(file);
  uint8_t b[kPdbHeaderSize];
  EncodeHeader(header, b);
  out.Put(b, kPdbHeaderSize);
  // A next-list offset of 0 marks this as the only list, whatever number of lists the database was
  // loaded from.
  bytes::PutBE32(b, 0);
  bytes::PutBE16(b + 4, static_cast<uint16_t>(n));
  out.Put(b, kPdbListHeaderSize);
  for (uint32_t i = 0; i < n; ++i) {
    if (resource) {
      const ResourceItem& r = db.resources.items[i];
      bytes::PutBE32(b, r.type);
      bytes::PutBE16(b + 4, r.id);
      bytes::PutBE32(b + 6, offset);
    } else {
      const RecordItem& r = db.records.items[i];
      bytes::PutBE32(b, offset);
      b[4] = r.attributes;
      b[5] = static_cast<uint8_t>(r.uniqueID >> 16);
      b[6] = static_cast<uint8_t>(r.uniqueID >> 8);
      b[7] = static_cast<uint8_t>(r.uniqueID);
    }
    out.Put(b, entrySize);
    // Must advance by exactly what PutBlock will write, padding included, or all later entries
    // point to the wrong place.
    offset += Even(sizes[i]);
  }
  // These two bytes are the + 2 in the starting offset; changing one without the other shifts
  // every block.
  out.PutZeros(2);
  if (db.appInfo) out.PutBlock(db.appInfo, appSize);
  if (db.sortInfo) out.PutBlock(db.sortInfo, sortSize);
  for (uint32_t i = 0; i < n; ++i)
    out.PutBlock(resource ? db.resources.items[i].handle : db.records.items[i].handle, sizes[i]);
  // Bytes may still be waiting in the buffer, so Failed() can give the outcome only after this.
  out.Flush();
  return out.Failed() ? ERR_DB_FILE_WRITE : ERR_NONE;
}

namespace {

// The low byte of each of the first `length` characters, at most 31.
std::string HeaderBytes(const std::u16string& name, size_t length) {
  length = std::min({length, name.size(), size_t{kPdbNameMax}});
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(name[i] & 0xFF);
  return bytes;
}

}  // namespace

void PdbSetName(PdbHeader* header, const std::u16string& name) {
  const std::string bytes = HeaderBytes(name, name.size());
  std::memset(header->name, 0, sizeof header->name);
  std::memcpy(header->name, bytes.data(), bytes.size());
}

bool PdbNameAgrees(const PdbHeader& header, const std::u16string& name) {
  const std::string held = PdbName(header);
  if (held == HeaderBytes(name, name.size())) return true;
  // Earlier versions cut the name before the last dot among its first 32
  // characters, as if it were a file name's extension.
  const size_t dot = name.substr(0, 32).rfind(u'.');
  return dot != std::u16string::npos && held == HeaderBytes(name, dot);
}

// The bytes are returned as stored, without character conversion.
std::string PdbName(const PdbHeader& header) {
  size_t n = 0;
  while (n < kPdbNameMax && header.name[n]) ++n;
  return std::string(reinterpret_cast<const char*>(header.name), n);
}
