// The numbrel-cli commands that move programs between function-set files and
// plain text: export and import.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_common.h"

namespace cli {

extern const char kExportHelp[];
extern const char kImportHelp[];

int ExportProgram(Context& c, const std::vector<std::string>& args);
int ImportProgram(Context& c, const std::vector<std::string>& args);

}  // namespace cli
