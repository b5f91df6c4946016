/*
 * Hands the arguments to CliMain and returns its status as the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_main.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = CliMain(args, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
