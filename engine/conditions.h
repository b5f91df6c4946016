// The conditions program steps test, the flags they set and clear, and the
// counting rule of "decr" and "incr".
#pragma once

#include <cstdint>

constexpr int kConditionCount = 33;  // 0 "true" ... 31 "not user5", 32 "not input"

// True when condition n holds; X and Y are read after finishing any entry.
// Numbers outside the list are false.
bool EvaluateCondition(int n);

// Flags of "setf" and "clrf": 0 overwrite, 1 input, 2-6 user flags 1-5.
void SetProgramFlag(int flag, bool on);

enum class CounterOutcome {
  kNext,   // go on with the following step
  kJump,   // "exit" or "cont": jump to the step's structure target
  kSkip,   // "skip": skip the following step
  kError,  // the value is too large for a change of 1 to show; nothing stored
};

// The decision of "decr" (decrement true) or "incr" on a register holding
// old, with action 0 none, 1 exit, 2 cont, 3 skip. Finishes the entry and sets
// the error status on kError; *updated receives the value to store otherwise.
CounterOutcome CounterStep(bool decrement, double old, int action, double* updated);

// Installs "setf" and "clrf".
void ConditionsInstall();
