// numbrel-cli: the calculator engine from a terminal. Kept apart from main()
// so tests can run the commands in-process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

// Exit status: 0 success, 1 a file could not be read or written, 2 a usage
// error (unknown command, option, token or value).
int CliMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
