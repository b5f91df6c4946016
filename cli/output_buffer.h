// Standard output of numbrel-cli: a buffer over a file descriptor that keeps
// the reason of the first write that failed, so that a full disk, a device
// that takes nothing (/dev/full) or a reader that went away is told and the
// exit status says so, instead of a short backup behind a success.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string>

namespace cli {

class OutputBuffer : public std::streambuf {
 public:
  // Writes go through host::WriteThroughHook, so tests can fail any of them.
  // A terminal is flushed at each line end, as stdio does, so that output
  // and messages on standard error keep their order.
  explicit OutputBuffer(int fd);
  ~OutputBuffer() override;
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Flushes and closes the descriptor (a file system may report a failed
  // write only there). Returns whether everything written reached it.
  bool Finish();

  int error() const { return error_; }        // errno of the first failure, 0 if none
  size_t written() const { return written_; }  // bytes the descriptor took
  size_t given() const { return given_; }      // bytes the program wrote

 protected:
  int_type overflow(int_type ch) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;

 private:
  bool Drain();
  void Put(const char* data, size_t size);

  int fd_;
  bool terminal_;
  int error_ = 0;
  size_t written_ = 0, given_ = 0;
  std::string pending_;
};

// What to tell when the output of a command could not be written: "cannot
// write standard output: the disk is full; only 4096 of 20480 bytes were
// written". Empty when nothing failed.
std::string OutputFailure(const OutputBuffer& buffer);

}  // namespace cli
