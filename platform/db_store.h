// The record database store: databases kept as one .pdb (records) or .prc
// (resources) file each, in an ordered list of folders, found by folder
// number and name and addressed by a database id that lasts for the run.
//
// A database is read whole at DbOpen, edited in memory and written back whole
// at DbClose when it changed. Write-back and header rewrites go to a temporary
// file that replaces the old one only once it is complete on disk, so a failure
// never loses the previous file. A database file that is a symbolic link is
// written at the link's target (the link stays); one with other hard links
// is never replaced, so it opens read-only (host/sys/atomic_file.h). Names are
// refused when they could act as a path, so no operation touches a file
// outside the store's folders.
//
// Every write-back, header rewrite, rename, replacement and removal of an
// existing file first takes this process's turn at it (host/sys/file_lock.h),
// so that it waits for another process that read the file to write it back
// (a numbrel-cli run), and a turn the caller holds passes through. When the
// wait is given up (the wait hook), they fail with ERR_DB_IN_USE and change
// nothing.
//
// Operations that return a handle or an id leave their status in
// StoreLastError. Single-threaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db_image.h"
#include "platform/status.h"

constexpr const char* kStoreAppFolderName = "Numbrel Pro";
constexpr const char* kStoreLauncherFolder = "PALM/Launcher";

// Builds the folder list: the application folder under the documents folder
// (created when missing; left out when it can neither be created nor found),
// the documents folder, then each removable volume followed by its
// PALM/Launcher folder when that exists. Empties the registry and the last
// error.
Status StoreInit();
void StoreShutdown();
Status StoreLastError();
uint16_t StoreFolderCount();
// Adds a folder at the end of the list (a file named on a command line lives
// there) and returns its number; a folder already listed keeps its number.
uint16_t StoreAddFolder(const std::string& path);
// The folder's path; empty for a folder number out of range.
std::string StoreFolderPath(uint16_t folder);

// Writes an empty database file named name plus ".pdb" (".prc" for a resource
// database) in the folder; does not register or open it. ERR_DB_BAD_NAME for a
// name longer than 31 characters, one that could act as a path or holds a
// control character (C0, DEL or C1; DbSetInfo, DbRename and DbReplace refuse
// those too), or when the file cannot be created; ERR_DB_EXISTS when a file of that name exists;
// ERR_DB_NOT_FOUND for a folder number out of range; ERR_DB_FILE_WRITE.
Status DbCreate(uint16_t folder, const std::u16string& name, uint32_t creator, uint32_t type,
                bool resource);
// The id of the folder's database file named name (".pdb" preferred to
// ".prc"), or 0 with last error ERR_DB_NOT_FOUND (ERR_DB_BAD_NAME for a name
// that could act as a path).
uint32_t DbFind(uint16_t folder, const std::u16string& name);
// Whether any folder holds a database file named name: a name the store
// finds in one folder is not free for another, since sets are looked up by
// name, folder 0 first.
bool DbNameTakenInAnyFolder(const std::u16string& name);

// Enumeration state: the folder being listed and its remaining file names.
struct DbSearchState {
  uint16_t folder = 0;
  bool listed = false;
  std::vector<std::string> names;
  size_t next = 0;
};
// The next .pdb or .prc file, over every folder in order, whose header has the
// given type and creator (0 matches any). Files whose header cannot be read are
// skipped. latestOnly has no effect: every file is its own latest version.
// 0, or ERR_DB_NOT_FOUND when nothing further matches.
Status DbNextByTypeCreator(bool newSearch, DbSearchState* state, uint32_t type, uint32_t creator,
                           bool latestOnly, uint16_t* folder, uint32_t* id);

// Header fields of the id's file, but for the name: the database's name is
// its file's name without the extension (the header's, widened one
// character per byte, only for a file whose name could be no database's).
// Null outs are skipped. ERR_DB_NO_FILE, ERR_DB_FILE_READ.
Status DbInfo(uint16_t folder, uint32_t id, std::u16string* name, uint16_t* attributes,
              uint16_t* version, int64_t* creationDate, int64_t* modificationDate,
              int64_t* backupDate, uint32_t* modificationNumber, uint32_t* appInfoID,
              uint32_t* sortInfoID, uint32_t* type, uint32_t* creator);
// Replaces the given header fields of the id's file (the info-block offsets
// are ignored); the rest of the file is kept byte for byte. ERR_DB_NO_FILE
// (also when the file is missing: none is created), ERR_DB_READ_ONLY,
// ERR_DB_BAD_NAME, ERR_DB_FILE_READ, ERR_DB_FILE_WRITE.
Status DbSetInfo(uint16_t folder, uint32_t id, const std::u16string* name,
                 const uint16_t* attributes, const uint16_t* version, const int64_t* creationDate,
                 const int64_t* modificationDate, const int64_t* backupDate,
                 const uint32_t* modificationNumber, const uint32_t* appInfoID,
                 const uint32_t* sortInfoID, const uint32_t* type, const uint32_t* creator);
// Gives the id's file the new name (keeping its extension and folder) and its
// header the new name. An existing file of the new name is never replaced.
// All or nothing: when the header cannot be rewritten the file gets its old
// name back. 0; the system's error number when the file cannot be renamed;
// ERR_DB_BAD_NAME; ERR_DB_FILE_WRITE when the header cannot be rewritten.
Status DbRename(uint32_t* id, const std::u16string& name);
// Puts the id's file in the place of the replaced id's file in one rename,
// its header first given the name: the replaced file stays whole until the
// new one is complete in its place. *id becomes the replaced id (the id of
// that place); the old id is left naming nothing. Nothing changes on failure:
// the system's error number (EXDEV when the two are on different file
// systems), ERR_DB_NO_FILE, ERR_DB_BAD_NAME, ERR_DB_FILE_WRITE.
Status DbReplace(uint32_t* id, uint32_t replaced, const std::u16string& name);
// The path of the id's file (which may be a link); empty for an unknown id.
std::string DbFilePath(uint32_t id);
// True when name can be a database's name: at most 31 characters, nothing
// that could act as a path and no control character (DbCreate and DbRename
// would refuse it).
bool DbNameUsable(const std::u16string& name);
// 0, ERR_DB_DELETE or ERR_DB_IN_USE. The id stays registered.
Status DbDelete(uint16_t folder, uint32_t id);

// Reads the id's file into a new image. mode: kDbModeReadOnly, or
// kDbModeReadWrite (any value whose low four bits are not 1), plus
// kDbModeSecret and kDbModeScratch (no write-back, so the file may be
// read-only). Null with last error ERR_DB_NO_FILE, ERR_DB_READ_ONLY (a
// read-write open of a file that cannot be replaced), ERR_NO_MEMORY or the load
// status (ERR_DB_CORRUPT, ERR_DB_MEMORY, ERR_DB_FILE_READ).
OpenDatabase* DbOpen(uint16_t folder, uint32_t id, uint16_t mode);
// Writes the image back when it changed, then releases it whatever happened.
// 0; ERR_DB_WRITE_BACK or ERR_DB_FILE_WRITE with the file as it was.
Status DbClose(OpenDatabase* db);
// Writes the image back now when it changed (DbMarkModified forces it) and
// keeps it open; afterwards it counts as unchanged. A file that went away is
// written anew. On failure the file and the image are as they were: the
// system's error number when it gave one (ENOSPC, EACCES, ...), else
// ERR_DB_WRITE_BACK or ERR_DB_FILE_WRITE. 0 for an image that writes nothing
// back (read-only, scratch).
Status DbSave(OpenDatabase* db);
// Writes the image, header name included, to a new file of that name in
// its own file's folder and makes that file the image's from now on (its id
// changes); the old file is left alone. ERR_DB_EXISTS when the name is
// taken, ERR_DB_BAD_NAME, ERR_DB_READ_ONLY, or DbSave's failures, with the
// image unchanged.
Status DbSaveAs(OpenDatabase* db, const std::u16string& name);
// Releases the image without writing anything back.
void DbDiscard(OpenDatabase* db);
// Whether the image's file is still the one it was read from or last written
// to: 0; ERR_DB_NO_FILE when nothing is there any more; ERR_DB_CHANGED when
// another file took its place or it was written since. A file the store
// cannot look at counts as unchanged (writing it will tell).
Status DbCheckFile(const OpenDatabase* db);

// The open count is always 1: every DbOpen makes an image of its own.
Status DbOpenInfo(const OpenDatabase* db, uint32_t* id, uint16_t* openCount, uint16_t* mode,
                  uint16_t* folder, bool* resource);
uint16_t DbNumRecords(const OpenDatabase* db);
Handle DbGetAppInfo(const OpenDatabase* db);
// The database takes the handle (null removes the block) and frees the old
// one. On failure the caller keeps it.
Status DbSetAppInfo(OpenDatabase* db, Handle appInfo);
Status DbMarkModified(OpenDatabase* db);
Handle DbNewHandle(OpenDatabase* db, uint32_t size);

// Every change checks first that the database is not read-only
// (ERR_DB_READ_ONLY), then the index (ERR_DB_INDEX). A resource database has
// no records to read or change: queries give none with status 0, changes
// ERR_DB_INDEX. Records hold at most 65,535 bytes (ERR_DB_BOUNDS).

// A new record of size bytes inserted at *index (appended when *index is at or
// past the end; *index receives where it went), taken (busy). None with last
// error set; a failed insertion frees the new handle.
Handle RecordNew(OpenDatabase* db, uint16_t* index, uint32_t size);
// Inserts handle at *index (appends past the end), or with oldHandle given and
// *index in range replaces that record and hands its handle back. The new item
// has attributes 0 and unique id 0.
Status RecordAttach(OpenDatabase* db, uint16_t* index, Handle handle, Handle* oldHandle);
Status RecordRemove(OpenDatabase* db, uint16_t index);
// The record's handle without taking it.
Handle RecordQuery(OpenDatabase* db, uint16_t index);
// Takes the record (busy); ERR_DB_BUSY when it is already taken.
Handle RecordGet(OpenDatabase* db, uint16_t index);
Status RecordRelease(OpenDatabase* db, uint16_t index, bool dirty);
// The database is not marked modified here; release the record as dirty.
Status RecordResize(OpenDatabase* db, uint16_t index, uint32_t size);
// From *index upward, the first record that is not deleted, not secret unless
// the mode has kDbModeSecret, and of the category (255: any).
Handle RecordNextInCategory(OpenDatabase* db, uint16_t* index, uint16_t category);

// Writes into a locked record (a chunk pointer), bounded by its recorded size:
// ERR_DB_BOUNDS and nothing written when offset + length passes it. Numbers
// are stored big-endian.
Status RecordWrite(void* record, uint32_t offset, const void* source, uint32_t length);
Status RecordWriteU16(void* record, uint32_t offset, const uint16_t* value);
Status RecordWriteU32(void* record, uint32_t offset, const uint32_t* value);
Status RecordWriteDouble(void* record, uint32_t offset, const double* value);
Status RecordFill(void* record, uint32_t offset, uint32_t length, uint8_t value);
