// The numbrel-cli commands that work on function-set files: run, list and
// validate.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "programs/program.h"

namespace cli {

extern const char kRunHelp[];
extern const char kListHelp[];
extern const char kValidateHelp[];

int RunProgram(Context& c, const std::vector<std::string>& args);
int ListProgram(Context& c, const std::vector<std::string>& args);
int ValidateProgram(Context& c, const std::vector<std::string>& args);

enum class FileAccess {
  kRead,             // only looked at
  kWriteIfPossible,  // written back, or changed in memory only when it cannot be
  kMemory,           // changed in memory only; the file is never written
};

// Opens the function set stored in a .pdb file. Reports why a path is not
// one (missing, a folder, a dangling link, unreadable, not a function set)
// and returns the exit status on failure. inMemory (may be null) tells
// whether changes stay in memory. With turn, the file's lock is taken before
// it is read (TakeTurn), for a command that writes back what it read: the
// caller holds it until the write-back is done.
int OpenFunctionSetFile(Context& c, const std::string& path, FileAccess access, Program** program,
                        bool* inMemory = nullptr, host::FileLock* turn = nullptr);

}  // namespace cli
