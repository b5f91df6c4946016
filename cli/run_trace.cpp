/*
 * Reads the options that watch or bound a run and acts on them through two callbacks given to the
 * runner. The constructor registers Before and After with the object itself as their context, and
 * the destructor clears them. Before can end the run by returning true, and leaves a flag saying
 * which limit did it; After counts the step and, when tracing, writes its line. The count that
 * After keeps is what Before compares with the step limit.
 */
#include "cli/run_trace.h"

#include <charconv>

#include "engine/calc_state.h"
#include "engine/number_format.h"
#include "host/sys/utf8.h"
#include "programs/call_stack.h"
#include "programs/program_listing.h"
#include "programs/program_text.h"
#include "programs/runner.h"
#include "programs/step_codec.h"

namespace cli {

namespace {

// The whole text must be digits: "12x" leaves a rest, "-1" and "" do not parse, and a number past
// 64 bits is out of range. Zero is refused because in TraceOptions it means the option is absent.
bool ReadCount(const std::string& text, uint64_t* value) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, *value);
  return error == std::errc() && at == end && *value > 0;
}

// X after a step, whole: the text the calculator's copy gives, or the
// display's for what has none (an infinity).
std::string XText() {
  if (CalcTestStatus(kStatusError)) return "error: " + Utf16ToUtf8(CalcErrorText(CalcGetError()));
  std::u16string text;
  if (!FormatExact(CalcGetLevel(0), CalcGetBase(), &text)) text = FormatLevel(0, 2);
  return "x=" + Utf16ToUtf8(text);
}

}  // namespace

int ReadTraceOption(const std::vector<std::string>& args, size_t* i, TraceOptions* options, std::string* error) {
  const std::string& a = args[*i];
  if (a == "--trace") {
    options->trace = true;
    return 1;
  }
  if (a != "--break" && a != "--max-steps") return 0;
  if (*i + 1 >= args.size()) {
    *error = a + " needs a value";
    return -1;
  }
  uint64_t value = 0;
  // The index moves first, so the message quotes the value and not the option. The 0xFFFF bound
  // also keeps the later cast to int exact.
  if (!ReadCount(args[++*i], &value) || (a == "--break" && value > 0xFFFF)) {
    *error = a + " takes a whole number from 1: " + TextExcerpt(args[*i]);
    return -1;
  }
  if (a == "--break")
    options->breakStep = static_cast<int>(value);
  else
    options->maxSteps = value;
  return 1;
}

std::string ListingLine(Program* program, int index, int level) {
  const uint32_t at = ProgramStepAt(program, index);
  std::string line = Utf16ToUtf8(ProgramStepNumber(index));
  line += "  " + std::string(2 * static_cast<size_t>(level), ' ');
  line += TerminalText(Utf16ToUtf8(ProgramStepText(program, at)));
  const uint8_t* s = ProgramRecordBytes(program) + at;
  if (s[0] == step::kLabel && s[2] != 0) line += "  [key " + Utf16ToUtf8(ProgramKeyText(s[2])) + "]";
  return line;
}

RunTrace::RunTrace(Context& c, Program* program, const TraceOptions& options)
    : c_(c), program_(program), options_(options) {
  if (!options_.Any()) return;
  if (options_.trace) levels_ = ProgramStepLevels(program_);
  // The call after each step counts them, and prints them when tracing.
  const RunnerTracer tracer{Before, After, this};
  RunnerSetTracer(&tracer);
}

RunTrace::~RunTrace() { RunnerSetTracer(nullptr); }

std::string RunTrace::Problem() const {
  const int count = ProgramStepCount(program_);
  if (options_.breakStep <= count) return {};
  return "--break " + std::to_string(options_.breakStep) + ": the program has " + std::to_string(count) +
         (count == 1 ? " step" : " steps");
}

bool RunTrace::Before(void* self, uint32_t position) {
  auto* t = static_cast<RunTrace*>(self);
  // With a limit of 3, steps_ is 0, 1 and 2 before the steps that run, and the fourth is stopped.
  // Tested ahead of the break, so when both fall on one step only atMax_ is set.
  if (t->options_.maxSteps && t->steps_ >= t->options_.maxSteps) {
    t->atMax_ = true;
    return true;
  }
  // The index counts from 0 and breakStep from 1: --break 5 stops at index 4, before that step
  // runs.
  if (t->options_.breakStep && CallStackStepIndex(t->program_, position) + 1 == t->options_.breakStep) {
    t->atBreak_ = true;
    return true;
  }
  return false;
}

void RunTrace::After(void* self, uint32_t position) {
  auto* t = static_cast<RunTrace*>(self);
  // Counted even without --trace, since the step limit depends on it.
  ++t->steps_;
  if (!t->options_.trace) return;
  const int index = CallStackStepIndex(t->program_, position);
  const int level = index < static_cast<int>(t->levels_.size()) ? t->levels_[static_cast<size_t>(index)] : 0;
  t->c_.err << ListingLine(t->program_, index, level) << "  " << XText() << "\n";
}

}  // namespace cli
