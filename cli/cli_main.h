// numbrel-cli: the calculator engine from a terminal. Kept apart from main()
// so tests can run the commands in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit status: 0 success, 1 a file could not be read or written (standard
// output too), 2 a usage error (unknown command, option, token or value); a
// run also 3 and 4 (cli_common.h). out is flushed at the end, and when it
// writes through a cli::OutputBuffer that is finished (closed) and checked:
// a failed write is told on err and the status becomes 1.
int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
