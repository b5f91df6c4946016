/*
 * Flattens the runner's call stack into numbered rows and words each one for the view. Every query
 * takes the stack afresh and rebuilds the rows, so nothing is cached here and a row number holds
 * only while the stack keeps its shape. Names, values and tips all go through Rows, which keeps
 * their numbering in step.
 */
#include "ui/debugger/call_stack_view.h"

#include <string>
#include <vector>

#include "engine/calc_state.h"
#include "engine/number_format.h"
#include "programs/call_stack.h"
#include "programs/program_listing.h"
#include "programs/runner.h"

namespace {

struct Row {
  int frame;
  int loop;  // -1 for the frame's own row
};

// Two frames, the first with one loop, give {0,-1}, {0,0}, {1,-1}: three rows, named "0", "lp" and
// "1".
std::vector<Row> Rows(const std::vector<CallStackFrame>& frames) {
  std::vector<Row> rows;
  for (size_t f = 0; f < frames.size(); ++f) {
    rows.push_back({static_cast<int>(f), -1});
    for (size_t l = 0; l < frames[f].loops.size(); ++l) rows.push_back({static_cast<int>(f), static_cast<int>(l)});
  }
  return rows;
}

std::u16string Decimal(int n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// A position at or past the step count has no step to number: in a program of 12 steps, 12 shows
// as "end".
std::u16string StepNumber(int step) {
  Program* p = RunnerProgram();
  return p && step >= ProgramStepCount(p) ? u"end" : ProgramStepNumber(step);
}

// Falls back to the ordinary format when FormatExact returns false.
std::u16string Exact(double value) {
  std::u16string text;
  return FormatExact(value, CalcGetBase(), &text) ? text : FormatValue(value, 0);
}

// What a row shows, short (drawn) or whole (its tip).
std::u16string Text(int row, bool whole) {
  const std::vector<CallStackFrame> frames = RunnerCallStack();
  const std::vector<Row> rows = Rows(frames);
  // Rejects a row the present stack no longer has, before the unchecked indexing below.
  if (row < 0 || row >= static_cast<int>(rows.size())) return {};
  const CallStackFrame& frame = frames[static_cast<size_t>(rows[static_cast<size_t>(row)].frame)];
  const int loopIndex = rows[static_cast<size_t>(row)].loop;
  if (loopIndex < 0) {
    const std::u16string label = frame.label.empty() ? u"" : u" " + frame.label;
    if (!whole) return StepNumber(frame.step) + label;
    const std::u16string where = frame.label.empty() ? u"" : u", under label " + frame.label;
    return (rows[static_cast<size_t>(row)].frame == 0 ? u"At step " : u"Returns to step ") + StepNumber(frame.step) +
           where;
  }
  const CallStackLoop& loop = frame.loops[static_cast<size_t>(loopIndex)];
  // A negative counterStep marks a loop without a counter, and loop.counter is then not read.
  const std::u16string counter = loop.counterStep < 0 ? u"" : RegisterOperandText(loop.counter);
  const std::u16string value = loop.valueKnown ? Exact(loop.value) : u"?";
  // The drawn form uses FormatValue, while the tip below carries the exact value; an unknown value
  // is "?" in both.
  if (!whole)
    return loop.counterStep < 0 ? StepNumber(loop.loopStep) : StepNumber(loop.loopStep) + u" " + counter + u"=" +
                                                                  (loop.valueKnown ? FormatValue(loop.value, 0) : value);
  std::u16string tip = u"Loop at step " + StepNumber(loop.loopStep);
  if (loop.counterStep < 0) return tip + u", no counter";
  Program* p = RunnerProgram();
  // Without a program the parentheses in the tip stay empty.
  const std::u16string counterStep = p ? ProgramStepText(p, ProgramStepAt(p, loop.counterStep)) : u"";
  return tip + u", counted by step " + StepNumber(loop.counterStep) + u" (" + counterStep + u"): " + counter +
         u" = " + value;
}

}  // namespace

int CallStackViewRows() { return static_cast<int>(Rows(RunnerCallStack()).size()); }

std::u16string CallStackViewName(int row) {
  const std::vector<Row> rows = Rows(RunnerCallStack());
  if (row < 0 || row >= static_cast<int>(rows.size())) return {};
  return rows[static_cast<size_t>(row)].loop < 0 ? Decimal(rows[static_cast<size_t>(row)].frame) : u"lp";
}

std::u16string CallStackViewValue(int row) { return Text(row, false); }
std::u16string CallStackViewTip(int row) { return Text(row, true); }
