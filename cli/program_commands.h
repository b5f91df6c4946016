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

// Opens the function set stored in a .pdb file (read-write when it can be
// written, else read-only). Reports and returns the exit status on failure.
int OpenFunctionSetFile(Context& c, const std::string& path, bool writable, Program** program);

}  // namespace cli
