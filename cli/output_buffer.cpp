#include "cli/output_buffer.h"

#include <cerrno>

#include <unistd.h>

#include "cli/cli_common.h"
#include "host/sys/atomic_file.h"

namespace cli {

namespace {

// As stdio buffers a file: few system calls for a long export.
constexpr size_t kBufferBytes = 64 * 1024;

}  // namespace

OutputBuffer::OutputBuffer(int fd) : fd_(fd), terminal_(fd >= 0 && ::isatty(fd) == 1) {}

OutputBuffer::~OutputBuffer() {
  if (fd_ >= 0) Drain();
}

bool OutputBuffer::Drain() {
  size_t at = 0;
  while (at < pending_.size() && error_ == 0) {
    const ssize_t n = host::WriteThroughHook(fd_, pending_.data() + at, pending_.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      break;
    }
    at += static_cast<size_t>(n);
    written_ += static_cast<size_t>(n);
  }
  pending_.clear();
  return error_ == 0;
}

// Once a write has failed the rest is only counted: what was lost is told at
// the end, and the command still finishes what does not depend on it (a run
// saves its state).
void OutputBuffer::Put(const char* data, size_t size) {
  given_ += size;
  if (error_ != 0 || fd_ < 0) return;
  pending_.append(data, size);
  if (pending_.size() >= kBufferBytes ||
      (terminal_ && std::string::traits_type::find(data, size, '\n') != nullptr))
    Drain();
}

OutputBuffer::int_type OutputBuffer::overflow(int_type ch) {
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  const char c = traits_type::to_char_type(ch);
  Put(&c, 1);
  return ch;
}

std::streamsize OutputBuffer::xsputn(const char* data, std::streamsize size) {
  if (size > 0) Put(data, static_cast<size_t>(size));
  return size;
}

int OutputBuffer::sync() {
  if (fd_ >= 0) Drain();
  return 0;
}

bool OutputBuffer::Finish() {
  if (fd_ < 0) return error_ == 0;
  Drain();
  if (::close(fd_) != 0 && error_ == 0 && errno != EINTR) error_ = errno;
  fd_ = -1;
  return error_ == 0;
}

std::string OutputFailure(const OutputBuffer& buffer) {
  if (buffer.error() == 0) return "";
  std::string why;
  switch (buffer.error()) {
    case EPIPE: why = "the program reading it has stopped (broken pipe)"; break;
    case EBADF: why = "it is closed"; break;
    default: why = FileProblem("", buffer.error());
  }
  std::string text = "cannot write standard output: " + why;
  if (buffer.written() == 0 && buffer.given() > 0)
    text += "; nothing was written";
  else if (buffer.written() < buffer.given())
    text += "; only " + std::to_string(buffer.written()) + " of " + std::to_string(buffer.given()) +
            " bytes were written";
  else
    text += "; what was written may be incomplete";
  return text;
}

}  // namespace cli
