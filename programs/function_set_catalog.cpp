#include "programs/function_set_catalog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "platform/db_image.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "programs/program.h"

namespace {

constexpr uint16_t kCopyAttributesCleared = 0x7000;
constexpr int kCopyTries = 10000;
constexpr size_t kMadeNameMax = 19;  // names this application makes, "nbrQ" included
constexpr size_t kEntryNameMax = 31;

// The entries live in a chunk so that a shortage shows as a failed growth,
// the way the store's own arrays report it.
struct Catalog {
  CatalogEntry* entries = nullptr;
  uint16_t count = 0;
  uint16_t capacity = 0;
  bool built = false;
  bool held = false;
};

Catalog& C() {
  static Catalog catalog;
  return catalog;
}

void Post(uint32_t what) {
  if (!C().held) NotifyPost(kChannelCatalogue, what);
}

std::u16string NameOf(const CatalogEntry& e) { return std::u16string(e.name); }

void SetName(CatalogEntry* e, const std::u16string& name) {
  const size_t n = std::min(name.size(), kEntryNameMax);
  std::fill(std::begin(e->name), std::end(e->name), u'\0');
  std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), e->name);
}

Status Grow() {
  Catalog& c = C();
  if (c.count < c.capacity) return ERR_NONE;
  const uint16_t capacity = EntryArrayGrownCapacity(c.capacity, c.count + 1u);
  if (capacity == 0) return ERR_NO_MEMORY;
  auto* entries = static_cast<CatalogEntry*>(ChunkNew(static_cast<uint32_t>(sizeof(CatalogEntry) * capacity)));
  if (!entries) return ERR_NO_MEMORY;
  if (c.count) std::memcpy(entries, c.entries, sizeof(CatalogEntry) * c.count);
  if (c.entries) ChunkFree(c.entries);
  c.entries = entries;
  c.capacity = capacity;
  return ERR_NONE;
}

Status Insert(int32_t at, const CatalogEntry& entry) {
  if (Status s = Grow()) return s;
  Catalog& c = C();
  std::memmove(c.entries + at + 1, c.entries + at, sizeof(CatalogEntry) * static_cast<size_t>(c.count - at));
  c.entries[at] = entry;
  ++c.count;
  return ERR_NONE;
}

CatalogEntry MakeEntry(uint16_t folder, uint32_t id, const std::u16string& name) {
  CatalogEntry e;
  e.folder = folder;
  e.id = id;
  e.steps = -1;
  e.version = kProgramVersion;
  SetName(&e, name);
  return e;
}

// Steps and version from the set itself. An entry that cannot be opened is
// still listed, as 0 steps, so the user can see it and delete it.
Status ReadCounts(CatalogEntry* e) {
  if (e->id == 0) return ERR_NONE;
  e->steps = 0;
  OpenDatabase* db = DbOpen(e->folder, e->id, kDbModeReadOnly);
  if (!db) return StoreLastError() ? StoreLastError() : ERR_DB_NO_FILE;
  Program* p = nullptr;
  if (Status s = ProgramOpen(db, kDbModeReadOnly, &p)) {
    DbClose(db);
    return s;
  }
  e->version = ProgramVersion(p);
  e->steps = static_cast<int16_t>(std::min(ProgramStepCount(p), 32767));
  ProgramClose(p);
  return ERR_NONE;
}

bool InOrder(int32_t i) {
  const Catalog& c = C();
  const std::u16string name = NameOf(c.entries[i]);
  if (i > 0 && CatalogCompareNames(NameOf(c.entries[i - 1]), name) > 0) return false;
  if (i + 1 < c.count && CatalogCompareNames(name, NameOf(c.entries[i + 1])) > 0) return false;
  return true;
}

void Sort() {
  Catalog& c = C();
  std::sort(c.entries, c.entries + c.count, [](const CatalogEntry& a, const CatalogEntry& b) {
    return CatalogCompareNames(a.name, b.name) < 0;
  });
}

// Where an entry went after sorting. Database ids are unique, so an entry
// with one is recognised by it; the built-in one by its name.
int32_t IndexOf(uint16_t folder, uint32_t id, const std::u16string& name) {
  const Catalog& c = C();
  for (int32_t i = 0; i < c.count; ++i) {
    const CatalogEntry& e = c.entries[i];
    if (e.id == id && e.folder == folder && (id != 0 || NameOf(e) == name)) return i;
  }
  return -1;
}

void Free() {
  Catalog& c = C();
  if (c.entries) ChunkFree(c.entries);
  c.entries = nullptr;
  c.count = c.capacity = 0;
  c.built = false;
}

// Builds quietly: whoever asked gets the count directly, and a listener that
// asked for the count from its callback must not start a second build.
void Build() {
  Catalog& c = C();
  Free();
  if (Insert(0, MakeEntry(0, 0, kBuiltInSetName))) return;
  c.built = true;
  DbSearchState search;
  uint16_t folder = 0;
  uint32_t id = 0;
  for (bool first = true;; first = false) {
    if (DbNextByTypeCreator(first, &search, kFunctionSetType, kFunctionSetCreator, true, &folder, &id)) break;
    std::u16string name;
    // A file that went away since it was listed is skipped, as the
    // enumeration itself skips files it cannot read.
    if (DbInfo(folder, id, &name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr))
      continue;
    CatalogEntry e = MakeEntry(folder, id, name);
    ReadCounts(&e);
    if (Insert(c.count, e)) break;
  }
  Sort();
}

bool EnsureBuilt() {
  if (!C().built) Build();
  return C().built;
}

bool ValidIndex(int32_t index) { return EnsureBuilt() && index >= 0 && index < C().count; }

bool IsDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

size_t DigitRun(const std::u16string& s, size_t at) {
  size_t n = 0;
  while (at + n < s.size() && IsDigit(s[at + n])) ++n;
  return n;
}

}  // namespace

bool IsBuiltInSetName(const std::u16string& name) { return name == kBuiltInSetName; }

int32_t CatalogCount() {
  EnsureBuilt();
  return C().count;
}

Status CatalogGet(int32_t index, uint16_t* folder, uint32_t* id, std::u16string* name) {
  if (!ValidIndex(index)) return ERR_DB_INDEX;
  const CatalogEntry& e = C().entries[index];
  if (folder) *folder = e.folder;
  if (id) *id = e.id;
  if (name) *name = NameOf(e);
  return ERR_NONE;
}

const CatalogEntry* CatalogEntryAt(int32_t index) { return ValidIndex(index) ? &C().entries[index] : nullptr; }

int32_t CatalogFind(const std::u16string& name, uint16_t* folder) {
  EnsureBuilt();
  const Catalog& c = C();
  int32_t last = -1;
  for (int32_t i = 0; i < c.count; ++i) {
    if (NameOf(c.entries[i]) != name) continue;
    if (!folder || c.entries[i].folder == *folder) return i;
    last = i;
  }
  if (last >= 0) *folder = c.entries[last].folder;
  return last;
}

Status CatalogAdd(int32_t position, uint16_t folder, uint32_t id, const std::u16string& name,
                  int32_t* finalIndex) {
  if (finalIndex) *finalIndex = -1;
  if (!EnsureBuilt()) return ERR_NO_MEMORY;
  Catalog& c = C();
  if (position < 0 || position > c.count) return ERR_DB_INDEX;

  // Building may already have found the set (it was made before the
  // catalogue was first used): a second row for one database would outlive
  // a rename or delete of the first.
  int32_t at = id ? IndexOf(folder, id, name) : -1;
  if (at >= 0) {
    SetName(&c.entries[at], name);
  } else {
    if (Status s = Insert(position, MakeEntry(folder, id, name))) return s;
    at = position;
  }
  ReadCounts(&c.entries[at]);
  if (InOrder(at)) {
    Post(static_cast<uint32_t>(at));
  } else {
    const CatalogEntry added = c.entries[at];
    Sort();
    at = IndexOf(added.folder, added.id, NameOf(added));
    Post(kCatalogAll);
  }
  if (finalIndex) *finalIndex = at;
  return ERR_NONE;
}

Status CatalogRename(int32_t index, const std::u16string& newName) {
  if (!ValidIndex(index)) return ERR_DB_INDEX;
  CatalogEntry& e = C().entries[index];
  uint32_t id = e.id;
  if (Status s = DbRename(&id, newName)) return s;
  // Changed in place rather than added and removed: once the file has its
  // new name, nothing may fail before the catalogue says so too.
  e.id = id;
  SetName(&e, newName);
  ReadCounts(&e);
  Sort();
  Post(kCatalogAll);
  return ERR_NONE;
}

Status CatalogDelete(int32_t index) {
  if (!ValidIndex(index)) return ERR_DB_INDEX;
  Catalog& c = C();
  if (Status s = DbDelete(c.entries[index].folder, c.entries[index].id)) return s;
  std::memmove(c.entries + index, c.entries + index + 1,
               sizeof(CatalogEntry) * static_cast<size_t>(c.count - index - 1));
  --c.count;
  Post(static_cast<uint32_t>(index));
  return ERR_NONE;
}

Status CatalogRefresh(int32_t index) {
  if (!ValidIndex(index)) return ERR_DB_INDEX;
  Status s = ReadCounts(&C().entries[index]);
  Post(static_cast<uint32_t>(index));
  return s;
}

void CatalogDrop() { Free(); }

void CatalogHoldNotices(bool hold) { C().held = hold; }

int CatalogCompareNames(const std::u16string& a, const std::u16string& b) {
  size_t i = 0, j = 0;
  for (;;) {
    while (i < a.size() && j < b.size() && !IsDigit(a[i]) && !IsDigit(b[j]) && a[i] == b[j]) ++i, ++j;
    const size_t la = DigitRun(a, i), lb = DigitRun(b, j);
    if (la != lb) return la < lb ? -1 : 1;
    for (size_t k = 0; k < la; ++k)
      if (a[i + k] != b[j + k]) return static_cast<int>(a[i + k]) - static_cast<int>(b[j + k]);
    i += la;
    j += lb;
    if (la > 0 && i < a.size()) continue;
    const int ca = i < a.size() ? a[i] : 0, cb = j < b.size() ? b[j] : 0;
    return ca - cb;
  }
}

std::u16string CatalogVersionText(uint16_t version) {
  const std::string text = "v" + std::to_string(version >> 12 & 0xF) + "." + std::to_string(version >> 8 & 0xF);
  return std::u16string(text.begin(), text.end());
}

std::u16string CatalogInfoText(int16_t steps) {
  const std::string text = steps == -1 ? "built-in" : std::to_string(steps) + " steps";
  return std::u16string(text.begin(), text.end());
}

std::u16string FunctionSetCopyName(const std::u16string& name) {
  static const std::u16string kCpy = u" cpy";
  std::u16string front = name, ending = kCpy;
  const size_t first = name.find(kCpy);
  if (first != std::u16string::npos) {
    // The digits that end the name, if any.
    size_t start = name.size();
    while (start > 0 && IsDigit(name[start - 1])) --start;
    if (first + kCpy.size() == name.size()) {
      front = name.substr(0, first);
      ending = kCpy + u"1";
    } else if (start < name.size() && start >= kCpy.size() &&
               name.compare(start - kCpy.size(), kCpy.size(), kCpy) == 0) {
      // Saturates past 65,535, which wraps to 1 all the same.
      uint32_t n = 0;
      for (size_t k = start; k < name.size(); ++k)
        n = std::min<uint32_t>(n * 10 + static_cast<uint32_t>(name[k] - u'0'), 65536);
      const std::string next = std::to_string(n >= 65535 ? 1 : n + 1);
      front = name.substr(0, start - kCpy.size());
      ending = kCpy + std::u16string(next.begin(), next.end());
    } else {
      ending = kCpy + u"1";
    }
  }
  if (front.size() + ending.size() > kMadeNameMax) front.resize(kMadeNameMax - ending.size());
  return front + ending;
}

namespace {

// A copy of a handle's bytes in a new handle of the database; null when
// memory is short.
Handle CopyHandle(OpenDatabase* db, Handle from) {
  const uint32_t size = HandleSize(from);
  Handle to = DbNewHandle(db, size);
  if (!to) return nullptr;
  void* target = HandleLock(to);
  const void* source = HandleLock(from);
  if (!target || !source) {
    if (source) HandleUnlock(from);
    HandleFree(to);
    return nullptr;
  }
  if (size) std::memcpy(target, source, size);
  HandleUnlock(from);
  HandleUnlock(to);
  return to;
}

// The application-info block and every record of source, into the open copy.
Status CopyContents(OpenDatabase* source, OpenDatabase* copy) {
  if (Handle info = DbGetAppInfo(source)) {
    Handle block = CopyHandle(copy, info);
    if (!block) return ERR_NO_MEMORY;
    if (Status s = DbSetAppInfo(copy, block)) {
      HandleFree(block);
      return s;
    }
  }
  for (uint16_t index = 0;; ++index) {
    Handle record = RecordNextInCategory(source, &index, 255);
    if (!record) return ERR_NONE;
    Handle data = CopyHandle(copy, record);
    if (!data) return ERR_NO_MEMORY;
    uint16_t at = index;
    if (Status s = RecordAttach(copy, &at, data, nullptr)) {
      HandleFree(data);
      return s;
    }
  }
}

// A name no set of the list and no file of any folder has: sets are found
// by name, so a second set of one name would be out of reach.
bool NameFree(const std::u16string& name) { return CatalogFind(name, nullptr) < 0 && !DbNameTakenInAnyFolder(name); }

// Creates an empty database in the folder under the first copy name of the
// source's that is free everywhere; never under the source's own name, even
// where that is free (another folder).
Status CreateCopy(uint16_t folder, const std::u16string& sourceName, uint32_t type, uint32_t creator,
                  std::u16string* name) {
  *name = sourceName;
  Status s = ERR_DB_EXISTS;
  for (int tries = 0; s == ERR_DB_EXISTS && tries < kCopyTries; ++tries) {
    *name = FunctionSetCopyName(*name);
    s = NameFree(*name) ? DbCreate(folder, *name, creator, type, false) : ERR_DB_EXISTS;
  }
  return s;
}

}  // namespace

Status FunctionSetDuplicate(uint16_t folder, uint32_t id, uint16_t* newFolder, uint32_t* newId,
                            std::u16string* newName) {
  std::u16string sourceName;
  uint16_t attributes = 0, version = 0;
  uint32_t type = 0, creator = 0;
  if (Status s = DbInfo(folder, id, &sourceName, &attributes, &version, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, &type, &creator))
    return s;
  attributes = static_cast<uint16_t>(attributes & ~kCopyAttributesCleared);

  OpenDatabase* source = DbOpen(folder, id, kDbModeReadOnly);
  if (!source) return StoreLastError();

  uint16_t copyFolder = folder;
  std::u16string name;
  Status s = CreateCopy(copyFolder, sourceName, type, creator, &name);
  if (s && folder != 0) {
    copyFolder = 0;
    s = CreateCopy(copyFolder, sourceName, type, creator, &name);
  }
  if (s) {
    DbClose(source);
    return s;
  }

  uint32_t copyId = DbFind(copyFolder, name);
  OpenDatabase* copy = copyId ? DbOpen(copyFolder, copyId, kDbModeReadWrite) : nullptr;
  if (!copy) s = StoreLastError() ? StoreLastError() : ERR_DB_NOT_FOUND;
  if (!s) s = CopyContents(source, copy);
  DbClose(source);
  if (copy) {
    const Status closed = DbClose(copy);
    if (!s) s = closed;
  }
  // The header goes last: closing the copy writes its image's own header.
  if (!s)
    s = DbSetInfo(copyFolder, copyId, nullptr, &attributes, &version, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr);
  if (s) {
    if (copyId) DbDelete(copyFolder, copyId);
    return s;
  }
  if (newFolder) *newFolder = copyFolder;
  if (newId) *newId = copyId;
  if (newName) *newName = name;
  return ERR_NONE;
}
