#include "ui/debugger/debugger_status.h"

#include "engine/calc_state.h"
#include "engine/number_format.h"
#include "programs/program.h"
#include "programs/program_listing.h"
#include "programs/runner.h"

namespace {

constexpr int kValueLineClass = 0;  // the widest line: X as the views show values

std::u16string AtStep(int row) { return row >= 0 ? u" at step " + ProgramStepNumber(row) : std::u16string(); }

std::u16string State(int row) {
  if (RunnerWaitingForInput()) return u"Waiting for input" + AtStep(row);
  if (RunnerEnded()) {
    // X in full, as a copy would give it: the line has the room the display lacks.
    std::u16string x;
    if (!FormatExact(CalcGetLevel(0), kBaseDecimal, &x)) x = FormatValue(CalcGetLevel(0), kValueLineClass);
    return u"Program ended: X = " + x;
  }
  const int state = RunnerState();
  if (CalcTestStatus(kStatusError) && (state == kRunSuspended || state == kRunError))
    return std::u16string(u"Stopped by error: ") + CalcErrorText(CalcGetError()) + AtStep(row);
  if (RunnerStoppedOnError()) return u"Stopped by error: Return stack full" + AtStep(row);
  switch (state) {
    case kRunStopped: return u"Stopped" + AtStep(row) + u" (R/S goes on)";
    case kRunSuspended:
      if (ProgramIsBreakpoint(RunnerProgram(), RunnerPosition())) return u"Breakpoint" + AtStep(row);
      return u"Paused" + AtStep(row);
    case kRunRunning: return u"Running";
    case kRunError: return u"Stopped by error" + AtStep(row);
    default: return u"Ready" + AtStep(row);
  }
}

}  // namespace

std::u16string DebuggerStatusText(int positionRow, DebuggerNote note, int restRow) {
  if (!RunnerIsLoaded()) return {};
  const std::u16string state = State(positionRow);
  switch (note) {
    case DebuggerNote::kRestarted: return u"Started again from the top. " + state;
    case DebuggerNote::kMoved:
      if (positionRow < 0 || RunnerEnded() || restRow == positionRow) return state;
      // After the end Run to Here starts at the top; else where the last run stopped.
      return u"Moved to " + ProgramStepNumber(positionRow) +
             (restRow < 0 ? std::u16string(u"; Run to Here from the top")
                          : u"; Run to Here from " + ProgramStepNumber(restRow));
    default: return state;
  }
}
