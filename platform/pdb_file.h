// Palm database files: record databases (.pdb) and resource databases (.prc).
//
// Layout, big-endian: a 72-byte header; a record list (next-list offset,
// entry count, then 8-byte record entries or 10-byte resource entries); the
// info blocks and entry data. A block's size is the distance to the next block
// or to the end of the file. Dates count seconds from 1904-01-01.
//
// Every operation works on a stream its caller opened and never closes it.
// Files are outside input: the reader checks every offset against the file
// before it allocates or reads anything.
#pragma once

#include <cstdint>
#include <string>

#include "platform/db_image.h"
#include "platform/file_stream.h"
#include "platform/status.h"

constexpr uint32_t kPdbHeaderSize = 72;
constexpr uint32_t kPdbListHeaderSize = 6;
constexpr uint32_t kPdbRecordEntrySize = 8;
constexpr uint32_t kPdbResourceEntrySize = 10;
constexpr uint32_t kPdbNameMax = 31;  // characters before the terminating 0

// Reads the header at offset 0 into host form. ERR_DB_FILE_READ when it
// cannot be read whole.
Status PdbReadHeader(FileStream* file, PdbHeader* header);
// Writes the 72 header bytes at the current position; the name is written as
// held (at most 31 characters). ERR_DB_FILE_WRITE on a short write.
Status PdbWriteHeader(FileStream* file, const PdbHeader& header);
// Entries over the whole chain of record lists, or -1 when the chain cannot be
// walked (it leaves the file, runs backwards, or holds more than 32,767).
int32_t PdbCountEntries(FileStream* file);

// Loads the whole file into db, which is cleared first. On failure db is left
// empty with nothing allocated: ERR_DB_CORRUPT for a damaged structure,
// ERR_DB_MEMORY when a block cannot be allocated, ERR_DB_FILE_READ when the
// data cannot be read, ERR_NO_MEMORY when the entry array cannot be made.
Status PdbLoad(FileStream* file, OpenDatabase* db);

// Writes db as a new file from the current position: header (creation and
// modification dates now, backup date and modification number 0), one record
// list, two zero bytes, the info blocks and the entries' data, each block
// padded to an even size (but for one of 65,535 bytes, which padding would make
// too large to describe). ERR_DB_FILE_WRITE on the first failed write, and
// before writing anything when a block is larger than 65,535 bytes.
Status PdbStore(FileStream* file, const OpenDatabase& db);

// Sets the header name of a database called name: the low byte of each of
// its first 31 characters, dots and all. Applied when a name is given, never
// when a held name is written back.
void PdbSetName(PdbHeader* header, const std::u16string& name);
// Whether the header holds name as PdbSetName writes it, or as versions
// before this one did: they cut it before the last dot among its first 32
// characters, so "Loan 2.1" was kept as "Loan 2".
bool PdbNameAgrees(const PdbHeader& header, const std::u16string& name);
// The header name's bytes up to the terminating 0.
std::string PdbName(const PdbHeader& header);

// Test hook: the clock used for the dates PdbStore writes, in seconds since
// 1970-01-01. Null restores the system clock.
void PdbSetClockForTesting(int64_t (*now)());
