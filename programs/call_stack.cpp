#include "programs/call_stack.h"

#include <cmath>

#include "engine/calc_state.h"
#include "programs/runner.h"
#include "programs/step_codec.h"

namespace {

// A register operand's value as RegisterRead gives it, without the error
// status RegisterRead raises for an indirect operand pointing nowhere: the
// view only looks.
bool PeekOperand(Program* p, uint8_t operand, double* value) {
  const int location = operand & 0x3F;
  if (!(operand & 0x80)) {
    if (location < 20) *value = CalcGetRegister(location);
    else if (location < 46) *value = ProgramGetVariable(p, location - 20);
    else if (location < 62) *value = CalcGetLevel(location - 46);
    else *value = 0;
    return true;
  }
  double pointer;
  PeekOperand(p, static_cast<uint8_t>(location), &pointer);
  pointer = std::fabs(pointer);
  if (!(pointer < 1024)) return false;  // NaN too
  const int index = static_cast<int>(std::trunc(pointer));
  *value = index < 20 ? CalcGetRegister(index) : ProgramGetVariable(p, index - 20);
  return true;
}

uint8_t CodeAt(Program* p, int index) { return ProgramRecordBytes(p)[ProgramStepAt(p, index)]; }

// The first DECR or INCR directly inside the loop opened at loopStep.
CallStackLoop LoopAt(Program* p, int loopStep) {
  CallStackLoop loop;
  loop.loopStep = loopStep;
  int depth = 0;
  for (int i = loopStep + 1, n = ProgramStepCount(p); i < n; ++i) {
    const uint8_t code = CodeAt(p, i);
    if (code == step::kLoop) ++depth;
    if (code == step::kEndLoop && depth-- == 0) break;
    if (depth == 0 && (code == step::kDecr || code == step::kIncr)) {
      loop.counterStep = i;
      loop.counter = ProgramRecordBytes(p)[ProgramStepAt(p, i) + 1];
      loop.valueKnown = PeekOperand(p, loop.counter, &loop.value);
      break;
    }
  }
  return loop;
}

}  // namespace

int CallStackStepIndex(Program* p, uint32_t position) {
  const int count = ProgramStepCount(p);
  if (position >= ProgramEndMarker(p)) return count;
  int index = ProgramStepIndex(p, position);
  // Inside a step (an ELSEIF's embedded IF): the step it lies in.
  if (index >= count || ProgramStepAt(p, index) != position) --index;
  return index;
}

CallStackFrame CallStackFrameAt(Program* p, uint32_t position) {
  CallStackFrame frame;
  frame.position = position;
  frame.step = CallStackStepIndex(p, position);
  // The loops open before the step and its label; a LABEL closes nothing,
  // since blocks never cross one in a validated program.
  std::vector<int> open;
  for (int i = 0; i < frame.step; ++i) {
    const uint8_t code = CodeAt(p, i);
    if (code == step::kLabel) {
      frame.labelStep = i;
      open.clear();
    } else if (code == step::kLoop) {
      open.push_back(i);
    } else if (code == step::kEndLoop && !open.empty()) {
      open.pop_back();
    }
  }
  // A frame standing on a LABEL is under that label.
  if (frame.step < ProgramStepCount(p) && CodeAt(p, frame.step) == step::kLabel) {
    frame.labelStep = frame.step;
    open.clear();
  }
  if (frame.labelStep >= 0) {
    const uint8_t symbol = ProgramRecordBytes(p)[ProgramStepAt(p, frame.labelStep) + 1];
    if (symbol != kNoIndex) frame.label = ProgramSymbolText(p, symbol);
  }
  for (int loopStep : open) frame.loops.push_back(LoopAt(p, loopStep));
  return frame;
}

std::vector<CallStackFrame> RunnerCallStack() {
  std::vector<CallStackFrame> frames;
  if (!RunnerIsLoaded()) return frames;
  Program* p = RunnerProgram();
  frames.push_back(CallStackFrameAt(p, RunnerPosition()));
  for (int level = 0; level < RunnerReturnDepth(); ++level)
    frames.push_back(CallStackFrameAt(p, RunnerReturnPosition(level)));
  return frames;
}
