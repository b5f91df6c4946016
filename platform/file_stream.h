// Byte streams over POSIX file descriptors, in the calling shape of the C
// stream functions: open with a mode string, counted items, seek, tell, and
// an error query, plus reads at an offset and the size. No text translation
// and no buffering: every call is one system call or a short loop of them (or
// none, for the size of a stream only read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/stat.h>

struct FileStream;

// Modes: "r"/"rb" read an existing file; "w"/"wb" write, truncating or
// creating; "r+"/"r+b" read and write, creating a missing file; "w+"/"w+b"
// read and write, truncating or creating. Any other mode fails. Null on
// failure, with nothing allocated.
FileStream* FileOpen(const std::string& path, const char* mode);
// FileOpen(path, "rb") of a path whose last component is no symbolic link,
// giving the file's status (fstat) as well; null with errno ELOOP when it is
// a link (the caller may open it the ordinary way), and with errno EINVAL
// when the file is no regular one.
FileStream* FileOpenReadNoLink(const std::string& path, struct stat* status);
// 0 and the stream is released; -1 when the system reported an error, which
// FileError then gives. The descriptor is gone either way (closing it again
// could close somebody else's), so a second FileClose just releases the
// stream and returns 0.
int FileClose(FileStream* stream);
// Whole items read or written. A read that reaches the end returns the items
// completed and sets the end flag when nothing arrived; it is not an error.
size_t FileRead(void* buffer, size_t itemSize, size_t itemCount, FileStream* stream);
size_t FileWrite(const void* buffer, size_t itemSize, size_t itemCount, FileStream* stream);
// Up to size bytes from offset, leaving the position alone: the bytes read,
// fewer only where the file ends; 0 with FileError set when the system
// reports an error.
size_t FileReadAt(FileStream* stream, uint64_t offset, void* buffer, size_t size);
// A piece of memory that one read fills.
struct FileSpan {
  void* data;
  size_t size;
};
// FileReadAt into several pieces of memory at once, the file's bytes from
// offset on filling them in order: a load places many blocks that lie one
// after another in the file, each in memory of its own, with a system call
// per many blocks rather than a copy of each through a buffer.
size_t FileReadSpansAt(FileStream* stream, uint64_t offset, const FileSpan* spans, size_t count);
// The file's size in bytes, or -1 (FileError tells why). A stream opened only
// to read gives the size found when it was opened: the store never rewrites a
// file in place (it replaces it whole), so an open file keeps that size.
int64_t FileSize(FileStream* stream);
// origin: 0 start, 1 current position, 2 end. Returns the recorded error
// (0 on success).
constexpr int kFileSeekStart = 0;
constexpr int kFileSeekCurrent = 1;
constexpr int kFileSeekEnd = 2;
uint32_t FileSeek(FileStream* stream, int64_t offset, int origin);
// The current position, or -1.
int64_t FileTell(FileStream* stream);
// The system's error number of the last operation; 0 when it succeeded.
uint32_t FileError(const FileStream* stream);
// True when the last read found nothing more, or the last seek went to the end.
bool FileAtEnd(const FileStream* stream);
// 0, or -1 when the file cannot be deleted.
int FileRemove(const std::string& path);

// A write-only stream onto a new image of path that replaces the file only
// when committed: the bytes go to a temporary file in the same folder, and
// FileCommit flushes it to disk and renames it over path. Until then, and
// whenever anything fails, path keeps its previous content. mode gives the
// permission bits of a file that does not exist yet (before the umask). A
// symbolic link is replaced at its target; a dangling link and a file with
// other hard links are refused (host::AtomicReplaceBegin), with errno set.
FileStream* FileOpenReplacement(const std::string& path, unsigned mode = 0666);
// 0 when path now holds the new image; -1 with errno set when it could not be
// put in place (the temporary file is removed). Releases the stream either way.
int FileCommit(FileStream* stream);
// Removes the temporary file and releases the stream; path is untouched.
void FileDiscard(FileStream* stream);
