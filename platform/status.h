// Status codes shared by every service: 0 is success.
#pragma once

#include <cstdint>
#include <string>

using Status = uint32_t;

constexpr Status ERR_NONE = 0;
constexpr Status ERR_NO_MEMORY = 0x20000001;
constexpr Status ERR_BAD_HANDLE = 1413;  // a null handle or pointer

// Memory handles.
constexpr Status ERR_HANDLE_LOCKED = 0x2000081F;  // a locked handle cannot be resized

// Record database store and database files.
constexpr Status ERR_DB_MEMORY = 0x20000801;      // a record or block cannot be allocated while loading
constexpr Status ERR_DB_INDEX = 0x20000802;       // no record at that index
constexpr Status ERR_DB_NO_FILE = 0x20000803;     // the database's file cannot be opened
constexpr Status ERR_DB_READ_ONLY = 0x20000804;   // a change asked of a database opened read-only
constexpr Status ERR_DB_DELETE = 0x20000805;      // the file cannot be deleted
constexpr Status ERR_DB_WRITE_BACK = 0x20000806;  // the new image cannot be put in place at close
constexpr Status ERR_DB_NOT_FOUND = 0x20000807;   // no such database, or no further match
constexpr Status ERR_DB_CORRUPT = 0x20000809;     // the file's structure is damaged
constexpr Status ERR_DB_BUSY = 0x2000080F;        // the record is already taken
constexpr Status ERR_DB_BOUNDS = 0x20000814;      // a write would pass the end of the record
constexpr Status ERR_DB_EXISTS = 0x20000819;      // a file of that name already exists
constexpr Status ERR_DB_BAD_NAME = 0x2000081A;    // unusable name, or the file cannot be created
constexpr Status ERR_DB_FILE_WRITE = 0x2000081D;  // a short or failed write
constexpr Status ERR_DB_FILE_READ = 0x2000081E;   // a short read, a failed seek or a bad header
constexpr Status ERR_DB_CHANGED = 0x20000820;     // the file is not the one an open image was read from
constexpr Status ERR_DB_IN_USE = 0x20000821;      // another process holds the file's lock (host/sys/file_lock.h)
constexpr Status ERR_NOT_A_CHILD = 0x20000002;    // removing a widget from a parent it is not in
constexpr Status ERR_RES_NOT_FOUND = 0x20000810;  // a resource a component needs is missing

// What a status means, in words for a message ("the file's structure is
// damaged"). Codes of the operating system (below 0x10000) are its error
// numbers; a code nobody defined reads as "an unexpected error (code ...)".
std::string StatusText(Status status);
