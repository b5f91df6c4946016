#include "platform/db_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/sys/atomic_file.h"
#include "host/sys/byte_order.h"
#include "host/sys/file_lock.h"
#include "host/sys/folders.h"
#include "host/sys/utf8.h"
#include "platform/file_stream.h"
#include "platform/pdb_file.h"

namespace {

// One known database file. Ids are positions in the registry, so entries are appended or given a
// new path but not erased singly: removing one would shift the ids after it.
struct RegistryEntry {
  std::string path;
  // Part of the identity: Register matches within one folder number, so the same path listed under
  // two folders gets two ids.
  uint16_t folder;
};

struct StoreState {
  std::vector<std::string> folders;
  std::vector<RegistryEntry> registry;  // id = position + 1
  Status lastError = ERR_NONE;
};

// The state is built on first use, so no other static object's start-up order matters.
StoreState& S() {
  static StoreState state;
  return state;
}

// Returns the status as well, so a caller can record an error and return null or 0 in one comma
// expression.
Status SetLastError(Status status) {
  S().lastError = status;
  return status;
}

// The file name for a database name, or false when the name could act as a
// path (a separator, a NUL, "." or ".."), is empty, or is not valid UTF-16.
bool FileNameFor(const std::u16string& name, std::string* out) {
  if (name.empty() || name == u"." || name == u"..") return false;
  // Built in a local string, so *out keeps its old value when the name is refused halfway.
  std::string utf8;
  for (size_t i = 0; i < name.size(); ++i) {
    uint32_t c = name[i];
    if (c == 0 || c == u'/' || c == u'\\') return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      // Joins a surrogate pair and steps over its second half. D83D DE00 gives 0x10000 + (0x3D <<
      // 10) + 0x200 = 0x1F600, which the last branch below writes as F0 9F 98 80.
      c = 0x10000 + ((c - 0xD800) << 10) + (name[++i] - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      // The shift binds tighter than the OR. For U+00E9 the two bytes are C0 | 3 = C3 and 80 | 29
      // = A9.
      utf8 += static_cast<char>(0xC0 | c >> 6);
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | c >> 12);
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | c >> 18);
      utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  *out = utf8;
  return true;
}

// FileNameFor for a name being given to a database (created, renamed, set in
// a header, put in another's place), which also may not hold a control
// character (U+0001 to U+001F, DEL, U+0080 to U+009F): such a name is never
// typed on purpose, and as a file name it garbles every listing that shows it.
// Names of files that exist already are still found and copied.
bool NewFileNameFor(const std::u16string& name, std::string* out) {
  for (char16_t c : name)
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
  return FileNameFor(name, out);
}

std::string Join(const std::string& folder, const std::string& name) {
  // A folder that already ends in a slash, such as the root, gets no second one. This matters
  // because Register and StoreAddFolder compare paths as text.
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Compares device and inode after following links, so a link equals its target. A path that cannot
// be examined equals nothing, not even itself.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The id of the path, registering it when new; 0 when the registry is full.
// Paths that differ only in letter case share an id only when they name the
// same file: on a case-sensitive file system they are two databases.
uint32_t Register(uint16_t folder, const std::string& path) {
  std::vector<RegistryEntry>& registry = S().registry;
  for (size_t i = 0; i < registry.size(); ++i) {
    const RegistryEntry& e = registry[i];
    // The cheap tests come first, so the two stat calls in SameFile run only for paths that
    // already match apart from letter case.
    if (e.folder != folder || e.path.size() != path.size()) continue;
    if (e.path == path || (::strcasecmp(e.path.c_str(), path.c_str()) == 0 && SameFile(e.path, path)))
      return static_cast<uint32_t>(i + 1);
  }
  // The limit applies to new paths only; a path already registered was found above and still gets
  // its id when the registry is full.
  if (registry.size() >= kEntryArrayMax) return 0;
  registry.push_back({path, folder});
  return static_cast<uint32_t>(registry.size());
}

// Maps an id back to its entry, or null for 0 and for ids beyond the registry. The pointer goes
// into a vector, so it must not be kept across a call to Register, which may move the entries.
const RegistryEntry* EntryOf(uint32_t id) {
  if (id == 0 || id > S().registry.size()) return nullptr;
  return &S().registry[id - 1];
}

// "/a/b.pdb" gives "/a", "/b.pdb" gives "/" and a bare "b.pdb" gives ".", so Join can always build
// a sibling path from the result.
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the file may be replaced (host::CheckReplaceable): the file a link
// leads to and its folder are writable, it is not marked read-only, and it has
// no other hard links. A file that may not be replaced opens read-only, so no
// edit is made that could not be kept.
bool CanReplace(const std::string& path) { return host::CheckReplaceable(path) == 0; }

// Takes this process's turn at an existing database file before it is
// written, renamed or removed, so that another process reading it to write
// it back (a numbrel-cli run) finishes first and sees what this one leaves;
// a turn the caller already holds passes straight through. A file that is
// not there needs none. 0, ERR_DB_IN_USE when the wait was given up, else the
// system's error number.
Status TakeTurn(host::FileLock* lock, const std::string& path) {
  const int why = lock->Take(path);
  if (why == 0 || why == ENOENT || why == ENOTDIR) return ERR_NONE;
  if (why == ECANCELED) return ERR_DB_IN_USE;
  return static_cast<Status>(why);
}

// Looks at the text after the last dot, ignoring case: "Notes.PDB" passes, "notes.pdb.bak" does
// not.
bool HasDatabaseExtension(const std::string& fileName) {
  size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos) return false;
  std::string ext = fileName.substr(dot + 1);
  return ::strcasecmp(ext.c_str(), "pdb") == 0 || ::strcasecmp(ext.c_str(), "prc") == 0;
}

// Lists one folder without descending into subfolders. A folder that cannot be opened gives an
// empty list, so a search passes over it instead of failing.
std::vector<std::string> ListDatabaseFiles(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (HasDatabaseExtension(name) && host::IsRegularFile(Join(folder, name))) names.push_back(name);
  }
  ::closedir(dir);
  // readdir gives no particular order; sorting makes an enumeration repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// Opens and closes the file on each call, so the result reflects what is on disk at that moment,
// not edits waiting in an open image.
Status ReadHeaderOf(const std::string& path, PdbHeader* header) {
  FileStream* file = FileOpen(path, "rb");
  if (!file) return ERR_DB_NO_FILE;
  Status status = PdbReadHeader(file, header);
  FileClose(file);
  return status;
}

// The name a database is known by: its file's name without the extension,
// which is what finds it (DbFind). The header keeps only the low byte of
// each character, and earlier versions cut it before the last dot, so it is
// the name only for a file whose name could not be a database's (not UTF-8,
// longer than 31 characters).
std::u16string NameOf(const std::string& path, const PdbHeader& header) {
  std::string stem = path.substr(path.find_last_of('/') + 1);
  if (const size_t dot = stem.find_last_of('.'); dot != std::string::npos) stem.resize(dot);
  const std::u16string name = Utf8ToUtf16(stem);
  std::string check;
  if (name.size() <= kPdbNameMax && FileNameFor(name, &check) && check == stem) return name;
  std::u16string held;
  for (char c : PdbName(header)) held.push_back(static_cast<char16_t>(static_cast<uint8_t>(c)));
  return held;
}

// Replaces the header of the file at path, copying everything after it into
// a new image that takes the old file's place only once complete.
template <typename Change>
Status RewriteHeader(const std::string& path, Change change) {
  host::FileLock turn;
  if (Status s = TakeTurn(&turn, path)) return s;
  FileStream* in = FileOpen(path, "rb");
  if (!in) return ERR_DB_NO_FILE;
  PdbHeader header;
  Status status = PdbReadHeader(in, &header);
  if (status != ERR_NONE) {
    FileClose(in);
    return status;
  }
  if ((status = change(&header)) != ERR_NONE) {
    FileClose(in);
    return status;
  }
  FileStream* out = FileOpenReplacement(path);
  if (!out) {
    FileClose(in);
    return ERR_DB_FILE_WRITE;
  }
  status = PdbWriteHeader(out, header);
  if (status == ERR_NONE && FileSeek(in, kPdbHeaderSize, kFileSeekStart) != 0) status = ERR_DB_FILE_READ;
  static constexpr size_t kChunk = 64 * 1024;
  std::vector<uint8_t> buffer(kChunk);
  while (status == ERR_NONE) {
    size_t n = FileRead(buffer.data(), 1, kChunk, in);
    if (n == 0) {
      if (FileError(in) != 0) status = ERR_DB_FILE_READ;
      break;
    }
    if (FileWrite(buffer.data(), n, 1, out) != 1) status = ERR_DB_FILE_WRITE;
  }
  FileClose(in);
  if (status != ERR_NONE) {
    FileDiscard(out);
    return status;
  }
  return FileCommit(out) == 0 ? ERR_NONE : ERR_DB_FILE_WRITE;
}

// Renames without ever replacing a file that is there: 0, EEXIST or the
// system's error number.
Status RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return ERR_NONE;
  if (errno != EINVAL && errno != ENOSYS) return static_cast<Status>(errno);
  struct stat st;  // a file system without the flag: check, then rename
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  if (::rename(from.c_str(), to.c_str()) != 0) return static_cast<Status>(errno);
  return ERR_NONE;
}

DbFileStamp StampOf(const struct stat& st) {
  return DbFileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                     static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec),
                     static_cast<int64_t>(st.st_mtim.tv_nsec), true};
}

// The stamp of the file a path leads to (links followed); unknown when it
// cannot be looked at.
DbFileStamp StampOfPath(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? StampOf(st) : DbFileStamp{};
}

bool SameStamp(const DbFileStamp& a, const DbFileStamp& b) {
  return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedSeconds == b.modifiedSeconds &&
         a.modifiedNanoseconds == b.modifiedNanoseconds;
}

// Writes the image over its file. 0, or the status with *error the system's
// error number behind it (0 when it gave none).
Status WriteBack(OpenDatabase* db, int* error) {
  *error = 0;
  const RegistryEntry* entry = EntryOf(db->id);
  if (!entry) return ERR_DB_WRITE_BACK;
  host::FileLock turn;
  if (Status s = TakeTurn(&turn, entry->path)) {
    if (s == ERR_DB_IN_USE) return s;
    *error = static_cast<int>(s);
    return ERR_DB_WRITE_BACK;
  }
  errno = 0;
  FileStream* file = FileOpenReplacement(entry->path);
  if (!file) {
    *error = errno;
    return ERR_DB_WRITE_BACK;
  }
  if (Status status = PdbStore(file, *db); status != ERR_NONE) {
    *error = errno;
    FileDiscard(file);
    return status;
  }
  if (FileCommit(file) != 0) {
    *error = errno;
    return ERR_DB_WRITE_BACK;
  }
  db->stamp = StampOfPath(entry->path);
  return ERR_NONE;
}

// Common checks of the record operations that change something.
Status CheckChange(const OpenDatabase* db) {
  if (!db) return ERR_BAD_HANDLE;
  if (DbIsReadOnly(*db)) return ERR_DB_READ_ONLY;
  // A resource database has no records, so every record index counts as out of range.
  if (DbIsResource(*db)) return ERR_DB_INDEX;
  return ERR_NONE;
}

// Only sets the flag that DbClose tests; nothing is written until then.
void MarkModified(OpenDatabase* db) { db->flags |= kDbModified; }

// The record must be the chunk pointer itself, not an address inside it, since the limit comes
// from ChunkSize.
Status CheckBounds(const void* record, uint32_t offset, uint64_t length) {
  if (!record) return ERR_BAD_HANDLE;
  // The sum is taken in 64 bits. Offset 0xFFFFFFFF plus length 2 would wrap to 1 in 32 bits and
  // pass; here it is 0x100000001 and is refused. A range ending exactly at the size is allowed.
  if (uint64_t{offset} + length > ChunkSize(record)) return ERR_DB_BOUNDS;
  return ERR_NONE;
}

}  // namespace

Status StoreInit() {
  // Starting again from an empty state keeps a repeated call from listing folders twice, but it
  // also voids ids and folder numbers handed out before.
  StoreShutdown();
  std::string documents = host::DocumentsFolder();
  std::string app = Join(documents, kStoreAppFolderName);
  host::MakeFolders(app);
  // The test on the folder itself decides, not the outcome of creating it. When it is left out,
  // the documents folder becomes number 0, so folder numbers should not be assumed fixed.
  if (host::IsFolder(app)) S().folders.push_back(app);
  S().folders.push_back(documents);
  for (const std::string& volume : host::RemovableVolumes()) {
    S().folders.push_back(volume);
    std::string launcher = Join(volume, kStoreLauncherFolder);
    // The launcher folder needs its own entry because listing a volume does not look into its
    // subfolders.
    if (host::IsFolder(launcher)) S().folders.push_back(launcher);
  }
  return ERR_NONE;
}

// Close open databases first: DbClose finds the path through the registry, and once that is
// emptied an id resolves to nothing or, after new registrations, to another file.
void StoreShutdown() {
  S().folders.clear();
  S().registry.clear();
  S().lastError = ERR_NONE;
}

Status StoreLastError() { return S().lastError; }

// Paths are compared as plain text, so "/a" and "/a/" count as two folders. Adding at the end
// leaves existing numbers valid.
uint16_t StoreAddFolder(const std::string& path) {
  auto& folders = S().folders;
  for (size_t i = 0; i < folders.size(); ++i)
    if (folders[i] == path) return static_cast<uint16_t>(i);
  folders.push_back(path);
  return static_cast<uint16_t>(folders.size() - 1);
}

uint16_t StoreFolderCount() { return static_cast<uint16_t>(S().folders.size()); }

std::string StoreFolderPath(uint16_t folder) {
  return folder < S().folders.size() ? S().folders[folder] : std::string();
}

Status DbCreate(uint16_t folder, const std::u16string& name, uint32_t creator, uint32_t type,
                bool resource) {
  if (folder >= StoreFolderCount()) return ERR_DB_NOT_FOUND;
  std::string fileName;
  if (name.size() > kPdbNameMax || !NewFileNameFor(name, &fileName)) return ERR_DB_BAD_NAME;
  std::string path = Join(S().folders[folder], fileName + (resource ? ".prc" : ".pdb"));
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return ERR_DB_EXISTS;

  FileStream* file = FileOpenReplacement(path);
  if (!file) return ERR_DB_BAD_NAME;
  OpenDatabase db{};
  PdbSetName(&db.header, name);
  db.header.attributes = resource ? kDbAttrResource : 0;
  db.header.type = type;
  db.header.creator = creator;
  Status status = PdbStore(file, db);
  if (status != ERR_NONE) {
    FileDiscard(file);
    return status;
  }
  return FileCommit(file) == 0 ? ERR_NONE : ERR_DB_FILE_WRITE;
}

// Matches on the file name alone; the name stored in the header is not read.
uint32_t DbFind(uint16_t folder, const std::u16string& name) {
  if (folder >= StoreFolderCount()) return SetLastError(ERR_DB_NOT_FOUND), 0;
  std::string fileName;
  if (!FileNameFor(name, &fileName)) return SetLastError(ERR_DB_BAD_NAME), 0;
  for (const char* ext : {".pdb", ".prc"}) {
    std::string path = Join(S().folders[folder], fileName + ext);
    if (!host::IsRegularFile(path)) continue;
    uint32_t id = Register(folder, path);
    // The file exists here, so an id of 0 can only mean that the registry is full.
    SetLastError(id ? ERR_NONE : ERR_NO_MEMORY);
    return id;
  }
  SetLastError(ERR_DB_NOT_FOUND);
  return 0;
}

bool DbNameTakenInAnyFolder(const std::u16string& name) {
  const Status kept = S().lastError;
  bool taken = false;
  for (uint16_t folder = 0; folder < StoreFolderCount() && !taken; ++folder) taken = DbFind(folder, name) != 0;
  S().lastError = kept;
  return taken;
}

// Resumable search: each call returns one match and leaves its position in state. With a.pdb,
// b.pdb and c.pdb where b and c match, the first call returns b with next at 2, the second returns
// c, and the third moves on to the next folder.
Status DbNextByTypeCreator(bool newSearch, DbSearchState* state, uint32_t type, uint32_t creator,
                           bool /*latestOnly*/, uint16_t* folder, uint32_t* id) {
  if (!state) return ERR_BAD_HANDLE;
  if (newSearch) *state = DbSearchState();
  // The folder advances and its listing is dropped only when its names run out; a return from
  // inside the loop keeps both for the next call.
  for (; state->folder < StoreFolderCount(); ++state->folder, state->listed = false) {
    const std::string& path = S().folders[state->folder];
    if (!state->listed) {
      // The names are a snapshot taken on entering the folder, so files added to it later do not
      // show up until a new search.
      state->names = ListDatabaseFiles(path);
      state->next = 0;
      state->listed = true;
    }
    while (state->next < state->names.size()) {
      // The position moves on before the file is examined, so a file that is skipped or fails is
      // not tried again by the next call.
      std::string file = Join(path, state->names[state->next++]);
      PdbHeader header;
      if (ReadHeaderOf(file, &header) != ERR_NONE) continue;
      if ((type && header.type != type) || (creator && header.creator != creator)) continue;
      uint32_t found = Register(state->folder, file);
      if (!found) return ERR_NO_MEMORY;
      if (folder) *folder = state->folder;
      if (id) *id = found;
      return ERR_NONE;
    }
  }
  return ERR_DB_NOT_FOUND;
}

Status DbInfo(uint16_t /*folder*/, uint32_t id, std::u16string* name, uint16_t* attributes,
              uint16_t* version, int64_t* creationDate, int64_t* modificationDate,
              int64_t* backupDate, uint32_t* modificationNumber, uint32_t* appInfoID,
              uint32_t* sortInfoID, uint32_t* type, uint32_t* creator) {
  const RegistryEntry* entry = EntryOf(id);
  if (!entry) return ERR_DB_NO_FILE;
  PdbHeader h;
  if (Status status = ReadHeaderOf(entry->path, &h); status != ERR_NONE) return status;
  if (name) *name = NameOf(entry->path, h);
  if (attributes) *attributes = h.attributes;
  if (version) *version = h.version;
  if (creationDate) *creationDate = h.creationDate;
  if (modificationDate) *modificationDate = h.modificationDate;
  if (backupDate) *backupDate = h.backupDate;
  if (modificationNumber) *modificationNumber = h.modificationNumber;
  if (appInfoID) *appInfoID = h.appInfoID;
  if (sortInfoID) *sortInfoID = h.sortInfoID;
  if (type) *type = h.type;
  if (creator) *creator = h.creator;
  return ERR_NONE;
}

Status DbSetInfo(uint16_t /*folder*/, uint32_t id, const std::u16string* name,
                 const uint16_t* attributes, const uint16_t* version, const int64_t* creationDate,
                 const int64_t* modificationDate, const int64_t* backupDate,
                 const uint32_t* modificationNumber, const uint32_t* /*appInfoID*/,
                 const uint32_t* /*sortInfoID*/, const uint32_t* type, const uint32_t* creator) {
  const RegistryEntry* entry = EntryOf(id);
  if (!entry || !host::IsRegularFile(entry->path)) return ERR_DB_NO_FILE;
  std::string ignored;
  if (name && !NewFileNameFor(*name, &ignored)) return ERR_DB_BAD_NAME;
  if (!CanReplace(entry->path)) return ERR_DB_READ_ONLY;
  return RewriteHeader(entry->path, [&](PdbHeader* h) {
    if (name) PdbSetName(h, *name);
    if (attributes) h->attributes = *attributes;
    if (version) h->version = *version;
    if (creationDate) h->creationDate = *creationDate;
    if (modificationDate) h->modificationDate = *modificationDate;
    if (backupDate) h->backupDate = *backupDate;
    if (modificationNumber) h->modificationNumber = *modificationNumber;
    if (type) h->type = *type;
    if (creator) h->creator = *creator;
    return ERR_NONE;
  });
}

Status DbRename(uint32_t* id, const std::u16string& name) {
  if (!id) return ERR_BAD_HANDLE;
  const RegistryEntry* entry = EntryOf(*id);
  if (!entry) return ERR_DB_NO_FILE;
  std::string fileName;
  if (!NewFileNameFor(name, &fileName)) return ERR_DB_BAD_NAME;
  const std::string oldPath = entry->path;
  std::string base = oldPath.substr(oldPath.find_last_of('/') + 1);
  size_t dot = base.find_last_of('.');
  if (dot != std::string::npos) fileName += base.substr(dot);
  std::string newPath = Join(ParentOf(oldPath), fileName);

  host::FileLock turn;
  if (Status s = TakeTurn(&turn, oldPath)) return s;
  const bool moved = newPath != oldPath;
  if (moved) {
    // Never replace another database: refuse when the new name is taken.
    if (Status s = RenameNoReplace(oldPath, newPath)) return s;
    S().registry[*id - 1].path = newPath;
  }
  if (!host::IsRegularFile(newPath) || !CanReplace(newPath)) return ERR_NONE;
  const Status status = RewriteHeader(newPath, [&](PdbHeader* h) {
    PdbSetName(h, name);
    return ERR_NONE;
  });
  // A file named one way with another name inside would list under the old
  // name: the file goes back to its old name.
  if (status != ERR_NONE && moved && RenameNoReplace(newPath, oldPath) == ERR_NONE)
    S().registry[*id - 1].path = oldPath;
  return status;
}

Status DbReplace(uint32_t* id, uint32_t replaced, const std::u16string& name) {
  if (!id) return ERR_BAD_HANDLE;
  const RegistryEntry* entry = EntryOf(*id);
  const RegistryEntry* target = EntryOf(replaced);
  if (!entry || !target || !host::IsRegularFile(entry->path)) return ERR_DB_NO_FILE;
  if (*id == replaced) return ERR_NONE;
  if (!DbNameUsable(name)) return ERR_DB_BAD_NAME;
  const std::string from = entry->path;
  std::string to;  // a link is replaced at the file it leads to, as a write-back would
  if (!host::ReplacementTarget(target->path, &to)) return static_cast<Status>(errno);
  if (!host::IsRegularFile(to)) return ERR_DB_NO_FILE;
  if (const int why = host::CheckReplaceable(to)) return static_cast<Status>(why);
  host::FileLock turn;
  if (Status s = TakeTurn(&turn, to)) return s;
  // The name goes in while the new file is still its own, so the one rename
  // below is all that the replaced file ever sees.
  if (CanReplace(from)) {
    if (Status s = RewriteHeader(from, [&](PdbHeader* h) {
          PdbSetName(h, name);
          return ERR_NONE;
        }))
      return s;
  }
  host::FileLockHandOver handOver(to, from);
  if (::rename(from.c_str(), to.c_str()) != 0) return static_cast<Status>(errno);
  handOver.Finish(true);
  host::SyncFolderOf(to);
  *id = replaced;
  return ERR_NONE;
}

std::string DbFilePath(uint32_t id) {
  const RegistryEntry* entry = EntryOf(id);
  return entry ? entry->path : std::string();
}

bool DbNameUsable(const std::u16string& name) {
  std::string ignored;
  return name.size() <= kPdbNameMax && NewFileNameFor(name, &ignored);
}

Status DbDelete(uint16_t /*folder*/, uint32_t id) {
  const RegistryEntry* entry = EntryOf(id);
  if (!entry) return ERR_DB_DELETE;
  host::FileLock turn;
  if (Status s = TakeTurn(&turn, entry->path)) return s;
  if (FileRemove(entry->path) != 0) return ERR_DB_DELETE;
  return ERR_NONE;
}

OpenDatabase* DbOpen(uint16_t folder, uint32_t id, uint16_t mode) {
  const RegistryEntry* entry = EntryOf(id);
  if (!entry) return SetLastError(ERR_DB_NO_FILE), nullptr;
  // Opened without following a link, the file's own status answers what a
  // second look at the path would (is it a link, its links, its mode); a
  // database that is a link is opened the ordinary way and checked in full.
  struct stat st;
  FileStream* file = FileOpenReadNoLink(entry->path, &st);
  const bool link = !file && errno == ELOOP;
  if (link) file = FileOpen(entry->path, "rb");
  if (!file) return SetLastError(ERR_DB_NO_FILE), nullptr;
  Status status = ERR_NONE;
  OpenDatabase* db = nullptr;
  if ((mode & 0xF) != kDbModeReadOnly && !(mode & kDbModeScratch) &&
      (link ? !CanReplace(entry->path) : host::CheckReplaceableFile(entry->path, st) != 0)) {
    status = ERR_DB_READ_ONLY;
  } else if (void* chunk = ChunkNew(sizeof(OpenDatabase)); !chunk) {
    status = ERR_NO_MEMORY;
  } else {
    db = new (chunk) OpenDatabase{};
    status = PdbLoad(file, db);
    if (status != ERR_NONE) {
      ChunkFree(db);
      db = nullptr;
    }
  }
  FileClose(file);
  if (status != ERR_NONE) return SetLastError(status), nullptr;
  db->folder = folder;
  db->id = id;
  db->mode = mode;
  db->flags = 0;
  // What was read, so that a file changed or replaced behind the image's
  // back can be told apart from it later.
  db->stamp = link ? StampOfPath(entry->path) : StampOf(st);
  SetLastError(ERR_NONE);
  return db;
}

namespace {

bool WritesBack(const OpenDatabase& db) {
  return (db.flags & kDbModified) && !DbIsReadOnly(db) && !(db.mode & kDbModeScratch);
}

}  // namespace

Status DbClose(OpenDatabase* db) {
  if (!db) return ERR_BAD_HANDLE;
  Status status = ERR_NONE;
  if (WritesBack(*db)) {
    int error = 0;
    status = WriteBack(db, &error);
  }
  DbImageRelease(db);
  ChunkFree(db);
  return status;
}

Status DbSave(OpenDatabase* db) {
  if (!db) return ERR_BAD_HANDLE;
  if (!WritesBack(*db)) return ERR_NONE;
  int error = 0;
  if (Status status = WriteBack(db, &error)) return error > 0 && error < 0x10000 ? static_cast<Status>(error) : status;
  db->flags &= static_cast<uint16_t>(~kDbModified);
  return ERR_NONE;
}

Status DbSaveAs(OpenDatabase* db, const std::u16string& name) {
  if (!db) return ERR_BAD_HANDLE;
  if (DbIsReadOnly(*db) || (db->mode & kDbModeScratch)) return ERR_DB_READ_ONLY;
  const RegistryEntry* entry = EntryOf(db->id);
  if (!entry) return ERR_DB_NO_FILE;
  std::string fileName;
  if (name.size() > kPdbNameMax || !FileNameFor(name, &fileName)) return ERR_DB_BAD_NAME;
  const std::string path = Join(ParentOf(entry->path), fileName + (DbIsResource(*db) ? ".prc" : ".pdb"));
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) return ERR_DB_EXISTS;
  const uint32_t id = Register(entry->folder, path);
  if (!id) return ERR_NO_MEMORY;
  const uint32_t oldId = db->id;
  const PdbHeader oldHeader = db->header;
  db->id = id;
  PdbSetName(&db->header, name);
  int error = 0;
  if (Status status = WriteBack(db, &error)) {
    db->id = oldId;
    db->header = oldHeader;
    return error > 0 && error < 0x10000 ? static_cast<Status>(error) : status;
  }
  db->flags &= static_cast<uint16_t>(~kDbModified);
  return ERR_NONE;
}

void DbDiscard(OpenDatabase* db) {
  if (!db) return;
  DbImageRelease(db);
  ChunkFree(db);
}

Status DbCheckFile(const OpenDatabase* db) {
  if (!db) return ERR_BAD_HANDLE;
  const RegistryEntry* entry = EntryOf(db->id);
  if (!entry) return ERR_DB_NO_FILE;
  struct stat st;
  if (::stat(entry->path.c_str(), &st) != 0)
    return errno == ENOENT || errno == ENOTDIR ? ERR_DB_NO_FILE : ERR_NONE;
  if (!db->stamp.known) return ERR_NONE;
  return SameStamp(db->stamp, StampOf(st)) ? ERR_NONE : ERR_DB_CHANGED;
}

Status DbOpenInfo(const OpenDatabase* db, uint32_t* id, uint16_t* openCount, uint16_t* mode,
                  uint16_t* folder, bool* resource) {
  if (!db) return ERR_BAD_HANDLE;
  if (id) *id = db->id;
  if (openCount) *openCount = 1;
  if (mode) *mode = db->mode;
  if (folder) *folder = db->folder;
  if (resource) *resource = DbIsResource(*db);
  return ERR_NONE;
}

uint16_t DbNumRecords(const OpenDatabase* db) { return db ? db->numEntries : 0; }

Handle DbGetAppInfo(const OpenDatabase* db) { return db ? db->appInfo : nullptr; }

Status DbSetAppInfo(OpenDatabase* db, Handle appInfo) {
  if (!db) return ERR_BAD_HANDLE;
  if (DbIsReadOnly(*db)) return ERR_DB_READ_ONLY;
  if (HandleSize(appInfo) > kDbMaxRecordSize) return ERR_DB_BOUNDS;
  // Passing the handle already in place must not free it; that call just refreshes the recorded
  // size.
  if (db->appInfo && db->appInfo != appInfo) HandleFree(db->appInfo);
  db->appInfo = appInfo;
  // The limit checked above is 65,535, so the size fits in 16 bits.
  db->appInfoSize = static_cast<uint16_t>(HandleSize(appInfo));
  MarkModified(db);
  return ERR_NONE;
}

Status DbMarkModified(OpenDatabase* db) {
  if (!db) return ERR_BAD_HANDLE;
  if (DbIsReadOnly(*db)) return ERR_DB_READ_ONLY;
  MarkModified(db);
  return ERR_NONE;
}

// The database is only checked for null. The handle belongs to the caller until RecordAttach or
// DbSetAppInfo takes it.
Handle DbNewHandle(OpenDatabase* db, uint32_t size) {
  if (!db) return SetLastError(ERR_BAD_HANDLE), nullptr;
  Handle h = HandleNew(size);
  SetLastError(h ? ERR_NONE : ERR_NO_MEMORY);
  return h;
}

Status RecordAttach(OpenDatabase* db, uint16_t* index, Handle handle, Handle* oldHandle) {
  if (Status status = CheckChange(db); status != ERR_NONE) return status;
  if (!index || !handle) return ERR_BAD_HANDLE;
  uint32_t size = HandleSize(handle);
  if (size > kDbMaxRecordSize) return ERR_DB_BOUNDS;
  // The narrowing is exact because larger sizes were refused just above.
  RecordItem item{handle, static_cast<uint16_t>(size), 0, 0, 0};
  // Replacing needs both an index in range and somewhere to return the old handle, which then
  // belongs to the caller. Without oldHandle the call inserts and later records move up by one.
  if (*index < db->records.count && oldHandle) {
    *oldHandle = db->records.items[*index].handle;
    db->records.items[*index] = item;
  } else {
    // Clamps so that the caller learns the real position: with 3 records, an index of 10 becomes
    // 3.
    if (*index > db->records.count) *index = db->records.count;
    if (Status status = EntryArrayInsert(&db->records, *index, item); status != ERR_NONE)
      return status;
  }
  // Keeps the general entry count in step with the record array; RecordQuery and RecordGet test
  // their index against it.
  db->numEntries = db->records.count;
  MarkModified(db);
  return ERR_NONE;
}

Handle RecordNew(OpenDatabase* db, uint16_t* index, uint32_t size) {
  if (Status status = CheckChange(db); status != ERR_NONE) return SetLastError(status), nullptr;
  if (!index) return SetLastError(ERR_BAD_HANDLE), nullptr;
  if (size > kDbMaxRecordSize) return SetLastError(ERR_DB_BOUNDS), nullptr;
  Handle h = DbNewHandle(db, size);
  if (!h) return nullptr;
  // The null oldHandle forces an insertion, so an existing record is never overwritten.
  Status status = RecordAttach(db, index, h, nullptr);
  if (status != ERR_NONE) {
    HandleFree(h);
    // RecordAttach only returns its status, so the last error, still clear from DbNewHandle, has
    // to be set here.
    return SetLastError(status), nullptr;
  }
  // *index is now the position RecordAttach settled on. The caller ends the busy state with
  // RecordRelease.
  db->records.items[*index].attributes |= kRecBusy;
  SetLastError(ERR_NONE);
  return h;
}

Status RecordRemove(OpenDatabase* db, uint16_t index) {
  if (Status status = CheckChange(db); status != ERR_NONE) return status;
  if (index >= db->records.count) return ERR_DB_INDEX;
  // The handle is freed while the index still names this record; after the removal the same index
  // refers to the next one.
  HandleFree(db->records.items[index].handle);
  EntryArrayRemove(&db->records, index);
  db->numEntries = db->records.count;
  MarkModified(db);
  return ERR_NONE;
}

Handle RecordQuery(OpenDatabase* db, uint16_t index) {
  if (!db) return SetLastError(ERR_BAD_HANDLE), nullptr;
  if (index >= db->numEntries) return SetLastError(ERR_DB_INDEX), nullptr;
  SetLastError(ERR_NONE);
  return DbIsResource(*db) ? nullptr : db->records.items[index].handle;
}

Handle RecordGet(OpenDatabase* db, uint16_t index) {
  if (!db) return SetLastError(ERR_BAD_HANDLE), nullptr;
  if (DbIsReadOnly(*db)) return SetLastError(ERR_DB_READ_ONLY), nullptr;
  if (index >= db->numEntries) return SetLastError(ERR_DB_INDEX), nullptr;
  SetLastError(ERR_NONE);
  if (DbIsResource(*db)) return nullptr;
  RecordItem& item = db->records.items[index];
  if (item.attributes & kRecBusy) return SetLastError(ERR_DB_BUSY), nullptr;
  // The bit stays set until RecordRelease, and a second RecordGet is refused until then.
  item.attributes |= kRecBusy;
  return item.handle;
}

Status RecordRelease(OpenDatabase* db, uint16_t index, bool dirty) {
  if (Status status = CheckChange(db); status != ERR_NONE) return status;
  if (index >= db->records.count) return ERR_DB_INDEX;
  db->records.items[index].attributes &= static_cast<uint8_t>(~kRecBusy);
  // Marks the whole database, since it is written back whole. Releasing with dirty false does not
  // cancel an earlier mark.
  if (dirty) MarkModified(db);
  return ERR_NONE;
}

Status RecordResize(OpenDatabase* db, uint16_t index, uint32_t size) {
  if (Status status = CheckChange(db); status != ERR_NONE) return status;
  if (index >= db->records.count) return ERR_DB_INDEX;
  if (size > kDbMaxRecordSize) return ERR_DB_BOUNDS;
  RecordItem& item = db->records.items[index];
  Status status = HandleResize(item.handle, size);
  // Takes the size from the handle, not from the request, so the item still agrees with it when
  // the resize fails.
  item.size = static_cast<uint16_t>(HandleSize(item.handle));
  return status;
}

// The search includes *index itself, so a caller adds 1 before asking for the next match. With
// matches at 2 and 5, starting at 0 gives 2 and starting at 3 gives 5. When nothing matches,
// *index is unchanged.
Handle RecordNextInCategory(OpenDatabase* db, uint16_t* index, uint16_t category) {
  if (!db || !index) return SetLastError(ERR_BAD_HANDLE), nullptr;
  for (uint32_t i = *index; i < db->records.count; ++i) {
    const RecordItem& item = db->records.items[i];
    if (item.attributes & kRecDeleted) continue;
    if ((item.attributes & kRecSecret) && !(db->mode & kDbModeSecret)) continue;
    if (category != 255 && (item.attributes & kRecCategoryMask) != category) continue;
    *index = static_cast<uint16_t>(i);
    return item.handle;
  }
  SetLastError(ERR_DB_INDEX);
  return nullptr;
}

// Like the other writers below, this sees only the record pointer and cannot mark the database;
// the caller does so through RecordRelease with dirty set or DbMarkModified.
Status RecordWrite(void* record, uint32_t offset, const void* source, uint32_t length) {
  if (Status status = CheckBounds(record, offset, length); status != ERR_NONE) return status;
  // The bounds check has already run, so an empty write beyond the end still fails, while one
  // within bounds may have a null source.
  if (length == 0) return ERR_NONE;
  if (!source) return ERR_BAD_HANDLE;
  // memmove allows the source to overlap the destination, as when bytes are shifted within one
  // record.
  std::memmove(static_cast<uint8_t*>(record) + offset, source, length);
  return ERR_NONE;
}

Status RecordWriteU16(void* record, uint32_t offset, const uint16_t* value) {
  if (!value) return ERR_BAD_HANDLE;
  if (Status status = CheckBounds(record, offset, 2); status != ERR_NONE) return status;
  // The most significant byte goes first whatever the host's byte order: 0x1234 is stored as 12
  // 34.
  bytes::PutBE16(static_cast<uint8_t*>(record) + offset, *value);
  return ERR_NONE;
}

Status RecordWriteU32(void* record, uint32_t offset, const uint32_t* value) {
  if (!value) return ERR_BAD_HANDLE;
  if (Status status = CheckBounds(record, offset, 4); status != ERR_NONE) return status;
  bytes::PutBE32(static_cast<uint8_t*>(record) + offset, *value);
  return ERR_NONE;
}

Status RecordWriteDouble(void* record, uint32_t offset, const double* value) {
  if (!value) return ERR_BAD_HANDLE;
  if (Status status = CheckBounds(record, offset, 8); status != ERR_NONE) return status;
  bytes::PutBEDouble(static_cast<uint8_t*>(record) + offset, *value);
  return ERR_NONE;
}

Status RecordFill(void* record, uint32_t offset, uint32_t length, uint8_t value) {
  if (Status status = CheckBounds(record, offset, length); status != ERR_NONE) return status;
  std::memset(static_cast<uint8_t*>(record) + offset, value, length);
  return ERR_NONE;
}
