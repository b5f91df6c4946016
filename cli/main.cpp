#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_main.h"
#include "cli/output_buffer.h"

int main(int argc, char** argv) {
  // A reader that goes away is a failed write like any other: told, with a
  // non-zero status, and never a death halfway through saving a state file.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  cli::OutputBuffer buffer(1);
  std::ostream out(&buffer);
  return CliMain(args, out, std::cerr);
}
