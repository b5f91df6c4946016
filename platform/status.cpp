/*
 * Turns a status code into a phrase that can stand inside a longer message. Codes with a case of
 * their own get fixed wording; the rest are split by size, small ones going to the host's error
 * words and large ones being printed in hex.
 */
#include "platform/status.h"

#include <cstdio>
#include <cstring>

#include "host/sys/error_words.h"

std::string StatusText(Status status) {
  switch (status) {
    case ERR_NONE: return "no error";
    case ERR_NO_MEMORY: return "out of memory";
    // This code is 1413, inside the range handed to host::ErrorWords below, so its case must come
    // first to keep this wording.
    case ERR_BAD_HANDLE: return "an internal error (no such object)";
    case ERR_HANDLE_LOCKED: return "an internal error (a locked block cannot change size)";
    case ERR_DB_MEMORY: return "too big to hold in memory";
    case ERR_DB_INDEX: return "no such record";
    case ERR_DB_NO_FILE: return "the file cannot be opened";
    case ERR_DB_READ_ONLY: return "the file cannot be written";
    case ERR_DB_DELETE: return "the file cannot be deleted";
    case ERR_DB_WRITE_BACK: return "the changed file cannot be put in place";
    case ERR_DB_NOT_FOUND: return "no such function set";
    case ERR_DB_CORRUPT: return "the file's structure is damaged";
    case ERR_DB_BUSY: return "the record is in use";
    case ERR_DB_BOUNDS: return "a record would grow past 65,535 bytes";
    case ERR_DB_EXISTS: return "a file of that name already exists";
    case ERR_DB_BAD_NAME: return "the name cannot be used for a file";
    case ERR_DB_FILE_WRITE: return "the file cannot be written (is the disk full?)";
    case ERR_DB_FILE_READ: return "the file cannot be read to its end";
    case ERR_DB_CHANGED: return "the file was changed by another program";
    case ERR_DB_IN_USE: return "another program is using the file";
    case ERR_RES_NOT_FOUND: return "a built-in resource is missing";
    default: break;
  }
  if (status < 0x10000) return host::ErrorWords(static_cast<int>(status));
  // The longest result is 37 characters and a terminator, so 48 is enough. ERR_NOT_A_CHILD has no
  // case and reads "an unexpected error (code 0x20000002)".
  char text[48];
  std::snprintf(text, sizeof text, "an unexpected error (code 0x%08X)", static_cast<unsigned>(status));
  return text;
}
