// What the commands of numbrel-cli share: usage errors, separators, the
// engine's start, the saved-state file and the JSON report.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/json_writer.h"

namespace cli {

// Exit statuses. A program run also ends with kProgramError when it stops on
// an error, and kStopped when the user stopped it with Ctrl-C.
constexpr int kOk = 0, kFileError = 1, kUsage = 2, kProgramError = 3, kStopped = 4;

struct Context {
  std::ostream& out;
  std::ostream& err;
  int Usage(const std::string& message) {
    err << "numbrel-cli: " << message << "\n";
    return kUsage;
  }
  int Fail(const std::string& message) {
    err << "numbrel-cli: " << message << "\n";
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

// Reads a 984-byte saved state into the calculator when the file exists.
// Returns kOk, or the exit status after reporting why the file was refused.
int LoadStateFile(Context& c, const std::string& path);
int SaveStateFile(Context& c, const std::string& path);

// The X line as the one-line display shows it.
std::string LevelText(int level);
// The whole state as one JSON object; extra adds fields of the caller's.
void WriteJson(std::ostream& out, const std::function<void(JsonWriter&)>& extra = nullptr);

}  // namespace cli
