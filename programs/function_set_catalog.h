// The catalogue of function sets: every function set (type FUNS, creator
// nbrQ) the store knows, plus the built-in set, in the natural order of their
// names, each with its folder, id, step count and format version. Built on
// first use and then kept up to date by the operations below; each change
// posts channel 4 (kChannelCatalogue) with the index of the changed entry, or
// 0xFFFFFFFF when the order may have changed. Also: duplicating a function
// set under a copy name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/status.h"

struct CatalogEntry {
  uint16_t folder = 0;
  uint32_t id = 0;        // 0 for the built-in set
  int16_t steps = -1;     // -1 for the built-in set
  uint16_t version = 0x2500;
  char16_t name[32] = {};  // the database name, zero-terminated
};

constexpr char16_t kBuiltInSetName[] = u"nbrQNumbrel Pro";
constexpr uint32_t kCatalogAll = 0xFFFFFFFF;  // the channel-4 word for "every row"
bool IsBuiltInSetName(const std::u16string& name);

// Number of entries, building the catalogue first when needed (0 only when
// even the built-in entry could not be stored). Building posts nothing.
int32_t CatalogCount();
// ERR_DB_INDEX for an index out of range.
Status CatalogGet(int32_t index, uint16_t* folder, uint32_t* id, std::u16string* name);
// The whole entry (steps, version) for row texts; null out of range.
const CatalogEntry* CatalogEntryAt(int32_t index);
// The first entry with exactly that name in *folder; when none is in that
// folder, the last entry with the name, and *folder becomes its folder. -1
// when no entry has the name.
int32_t CatalogFind(const std::u16string& name, uint16_t* folder);
// Inserts an entry (name cut to 31 characters) at position (== count
// appends; beyond gives ERR_DB_INDEX), refreshes it, and keeps the natural
// order: when the entry is out of order the catalogue is sorted again and
// channel 4 gets kCatalogAll. *finalIndex (may be null) is where it ended up.
// A database the catalogue already lists (the first build found it) gets no
// second entry: that entry takes the name and is refreshed.
Status CatalogAdd(int32_t position, uint16_t folder, uint32_t id, const std::u16string& name,
                  int32_t* finalIndex = nullptr);
// DbRename, then the entry under its new name, sorted again (kCatalogAll).
Status CatalogRename(int32_t index, const std::u16string& newName);
// DbDelete, then the entry is removed; a failed DbDelete changes and posts
// nothing.
Status CatalogDelete(int32_t index);
// Re-reads one entry's step count and version from its function set (an
// entry that cannot be opened reads 0 steps and keeps its version, and the
// status says why).
Status CatalogRefresh(int32_t index);
// Frees the catalogue; the next use builds it again.
void CatalogDrop();
// While held, changes post nothing on channel 4 (Refresh list).
void CatalogHoldNotices(bool hold);

// The natural order of names: runs of digits compare by value (a longer run
// sorts later), everything else by UTF-16 value with case. <0, 0, >0.
int CatalogCompareNames(const std::u16string& a, const std::u16string& b);

// Row texts: "v2.5" from the version's bits 12-15 and 8-11; "built-in" for
// -1 steps, otherwise "N steps".
std::u16string CatalogVersionText(uint16_t version);
std::u16string CatalogInfoText(int16_t steps);

// The next copy name of a database name: " cpy" appended, then " cpy1",
// " cpy2", ... (65,535 wraps to 1), cut to 19 characters by shortening the
// front part, keeping the new ending whole.
std::u16string FunctionSetCopyName(const std::u16string& name);
// Copies a function set: header fields (attributes without bits 0x7000,
// version), the application-info block (breakpoints) and every record, into a
// new database in the same folder (else folder 0) under the first free copy
// name (at most 10,000 tries). On any failure the new database is deleted and
// the status returned. Does not touch the catalogue.
Status FunctionSetDuplicate(uint16_t folder, uint32_t id, uint16_t* newFolder, uint32_t* newId,
                            std::u16string* newName);
