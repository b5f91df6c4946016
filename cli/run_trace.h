// run --trace, --break N and --max-steps N: each step of a run on standard
// error as list numbers and prints it, with X after it; a stop before a
// chosen step; a bound on the steps a run may take.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/cli_common.h"
#include "programs/program.h"

namespace cli {

struct TraceOptions {
  bool trace = false;
  int breakStep = 0;      // the step number as list shows it, 0 for none
  uint64_t maxSteps = 0;  // 0 for no bound
  bool Any() const { return trace || breakStep > 0 || maxSteps > 0; }
};

// Reads the option at args[*i] when it is one of these, moving *i past its
// value: 1 read, 0 not one of them, -1 a usage error (the message in *error).
int ReadTraceOption(const std::vector<std::string>& args, size_t* i, TraceOptions* options, std::string* error);

// The line list prints for the step at index: its number, two spaces a
// level, its text (terminal-safe) and a key's name.
std::string ListingLine(Program* program, int index, int level);

// Installs the tracer the options ask for while it lives (none without
// them, so an untraced run takes the runner's plain loop).
class RunTrace {
 public:
  RunTrace(Context& c, Program* program, const TraceOptions& options);
  ~RunTrace();
  RunTrace(const RunTrace&) = delete;
  RunTrace& operator=(const RunTrace&) = delete;

  // "--break N" for a step the program does not have: the usage error, else empty.
  std::string Problem() const;
  bool StoppedAtBreak() const { return atBreak_; }
  bool ReachedMaxSteps() const { return atMax_; }
  uint64_t Steps() const { return steps_; }

 private:
  static bool Before(void* self, uint32_t position);
  static void After(void* self, uint32_t position);

  Context& c_;
  Program* program_;
  TraceOptions options_;
  std::vector<int> levels_;
  uint64_t steps_ = 0;
  bool atBreak_ = false;
  bool atMax_ = false;
};

}  // namespace cli
