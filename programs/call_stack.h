// Where the loaded program stands and where each RETURN will take it: the
// call stack a debugger shows. Read-only; nothing here changes the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/program.h"

// A LOOP that encloses a frame's position and the counter that ends it.
struct CallStackLoop {
  int loopStep = -1;          // index of the LOOP step
  int counterStep = -1;       // index of its DECR or INCR, -1 when it counts nothing
  uint8_t counter = 0;        // that step's register operand
  bool valueKnown = false;    // false: no counter, or an indirect operand pointing nowhere
  double value = 0;           // the counter's value now
};

struct CallStackFrame {
  uint32_t position = kNoPosition;  // frame 0: the program position; then the return positions
  int step = -1;                    // its step index (an ELSEIF's for its embedded IF); the step count at the end
  int labelStep = -1;               // the LABEL it lies under, -1 before the first label
  std::u16string label;             // that label's name, empty when none
  std::vector<CallStackLoop> loops; // enclosing loops, outermost first
};

// Frame 0 is where the loaded program stands; frame n is where the RETURN of
// the n-th GOSUB level, innermost first, goes back to. Empty when no program
// is loaded.
std::vector<CallStackFrame> RunnerCallStack();

// The frame at a position of a program, as RunnerCallStack describes it.
CallStackFrame CallStackFrameAt(Program* program, uint32_t position);

// The step index of a run position: an ELSEIF's embedded IF counts as the
// ELSEIF; the end marker gives the step count.
int CallStackStepIndex(Program* program, uint32_t position);
