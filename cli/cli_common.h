// What the commands of numbrel-cli share: usage errors, separators, the
// engine's start, the saved-state file and the JSON report.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/json_writer.h"
#include "cli/terminal_text.h"
#include "host/sys/file_lock.h"

namespace cli {

// Exit statuses. A program run also ends with kProgramError when it ends or
// stops on an error, kStopped when Ctrl-C, SIGTERM or SIGHUP stopped it, and
// kStepBound when it reached --max-steps.
constexpr int kOk = 0, kFileError = 1, kUsage = 2, kProgramError = 3, kStopped = 4, kStepBound = 5;

struct Context {
  std::ostream& out;
  std::ostream& err;
  // Messages quote paths and arguments: they go out as TerminalText.
  int Usage(const std::string& message) {
    err << "numbrel-cli: " << TerminalText(message) << "\n";
    return kUsage;
  }
  int Fail(const std::string& message) {
    err << "numbrel-cli: " << TerminalText(message) << "\n";
    return kFileError;
  }
};

// DT: exactly two characters, different, neither a digit nor a character that
// has a meaning inside numbers.
bool ParseSeparators(const std::string& text, char16_t* decimal, char16_t* thousands);
void DefaultSeparators(char16_t* decimal, char16_t* thousands);
// A fresh calculator with these separators and the console alert presenter
// (answering Cancel when answerNo).
void StartEngine(char16_t decimal, char16_t thousands, bool answerNo = false);

// Why a file could not be read or written, in words, from the system's error
// number and what is at path now: "it does not exist", "its folder F does not
// exist", "it is a folder", "it is a dangling link (T does not exist)", "it is
// a device, not a regular file", "permission denied", "it is too big", "it
// has other hard links", ... For a write (writing), a refused permission says
// whose: "it is read-only", or "permission denied (its folder F cannot be
// written)".
std::string FileProblem(const std::string& path, int error, bool writing = false);
// "cannot read PATH: why" and "cannot write PATH: why", the latter followed by
// "; it is left unchanged" when something is there (writes are atomic).
std::string ReadFailure(const std::string& path, int error);
std::string WriteFailure(const std::string& path, int error);

// Keeps other numbrel-cli processes away from a state file from before
// LoadStateFile until after SaveStateFile, so that runs sharing the file each
// see the state the one before left, and no update is lost. Released when the
// object goes away.
class StateFileLock {
 public:
  StateFileLock() = default;
  ~StateFileLock();
  StateFileLock(const StateFileLock&) = delete;
  StateFileLock& operator=(const StateFileLock&) = delete;
  // Waits until the lock of the state file path is free and takes it. kOk, or
  // the exit status after reporting why it cannot be had: the state could not
  // be saved (a dangling link, other hard links, a folder, a device or a FIFO,
  // a read-only file, a missing folder, no permission), or the lock file is a
  // link or no regular file. Nothing is created then.
  int Take(Context& c, const std::string& path);

 private:
  int fd_ = -1;
};

// Takes this process's turn at a function-set file (host/sys/file_lock.h), at
// which runs, validations, imports over it and Numbrel Pro's write-backs take
// turns. While another process has it, says so on standard error once and
// waits; Ctrl-C stops the wait. kOk (also when nothing is at path: the
// caller's open says why), kStopped after saying that nothing was changed, or
// kFileError after saying why the file cannot be locked.
int TakeTurn(Context& c, host::FileLock& lock, const std::string& path);

// Reads a 984-byte saved state into the calculator when the file exists.
// Returns kOk, or the exit status after reporting why the file was refused.
int LoadStateFile(Context& c, const std::string& path);
// Writes the state, unless the file already holds exactly that (a command
// that changed nothing writes nothing).
int SaveStateFile(Context& c, const std::string& path);

// The X line as the one-line display shows it.
std::string LevelText(int level);
// The whole state as one JSON object; extra adds fields of the caller's.
void WriteJson(std::ostream& out, const std::function<void(JsonWriter&)>& extra = nullptr);

}  // namespace cli
