/*
 * Decides the tests, flag changes and counting rules of program steps on top of the calculator
 * state. EvaluateCondition maps a condition number to a yes or no from X, Y and the flags, while
 * CounterStep computes a register's next value and tells its caller where to go. All three public
 * operations on the state finish a typed number, so a step works on a settled stack.
 * ConditionsInstall must run before the two flag steps can be reached through the operation table.
 */
#include "engine/conditions.h"

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "engine/operations.h"

bool EvaluateCondition(int n) {
  const double x = CalcGetX();
  // Read after CalcGetX, which has finished the entry, so this is the stored Y and not a level
  // shifted by typing.
  const double y = CalcGetLevel(1);
  const bool entry = CalcTestStatus(kStatusEntry) != 0;
  const bool input = entry || CalcTestStatus(kStatusInput) != 0;
  switch (n) {
    case 0: return true;
    case 1: return false;
    case 2: return x != 0;
    case 3: return x == 0;
    case 4: return x < 0;
    case 5: return x <= 0;
    case 6: return x > 0;
    case 7: return x >= 0;
    case 8: return x != y;
    case 9: return x == y;
    case 10: return x < y;
    case 11: return x <= y;
    case 12: return x > y;
    case 13: return x >= y;
    case 14: return x != 0 && y != 0;
    case 15: return x != 0 || y != 0;
    // Exactly one of the two is non-zero: 2 and 3 give false here, although x != y holds for them.
    case 16: return (x != 0) != (y != 0);
    case 17: return entry;
    case 18: return CalcTestStatus(kStatusOverwrite) != 0;
    case 19: return input;
    case 20: case 21: case 22: case 23: case 24: return CalcTestUserFlag(n - 20);
    case 25: return !entry;
    case 26: return !CalcTestStatus(kStatusOverwrite);
    // The editor's list names 27-31 "not user1" ... "not user5", and programs
    // hold what users picked by name, so the evaluator follows the list; the
    // negation of "input" comes last, as 32.
    case 27: case 28: case 29: case 30: case 31: return !CalcTestUserFlag(n - 27);
    case 32: return !input;
    default: return false;
  }
}

void SetProgramFlag(int flag, bool on) {
  // Has to come first, because finishing an entry clears the overwrite bit and would undo setting
  // flag 0.
  CalcFinishEntry();
  if (flag == 0) {
    CalcSetStatus(kStatusOverwrite, on);
  } else if (flag == 1) {
    CalcSetStatus(kStatusInput, on);
  } else if (flag >= 2 && flag <= 6) {
    bool before = CalcTestUserFlag(flag - 2);
    CalcSetUserFlag(flag - 2, on);
    if (before != on) NotifyPost(kChannelEngine, kChangeStatus);
  }
}

CounterOutcome CounterStep(bool decrement, double old, int action, double* updated) {
  const double next = decrement ? old - 1 : old + 1;
  CalcFinishEntry();
  // From 2^53 upwards a double cannot show every step of 1: 9007199254740992 + 1 rounds back to
  // itself.
  if (next == old) {  // too large to count by one
    CalcSetError(CalcError::kOutOfRange);
    return CounterOutcome::kError;
  }
  *updated = next;
  // Fires only on the step that reaches or passes zero. Decrementing 1 to 0 or 0.5 to -0.5 counts,
  // but 0 to -1 does not, because old was not above zero.
  const bool crossed = decrement ? (next <= 0 && old > 0) : (next >= 0 && old < 0);
  if (action == 0 || !crossed) return CounterOutcome::kNext;
  if (action == 1 || action == 2) return CounterOutcome::kJump;
  if (action == 3) return CounterOutcome::kSkip;
  return CounterOutcome::kNext;
}

namespace {
void SetFlagStep(const uint8_t* step) { SetProgramFlag(step[1], true); }
void ClearFlagStep(const uint8_t* step) { SetProgramFlag(step[1], false); }
}  // namespace

void ConditionsInstall() {
  OperationSetStep(71, SetFlagStep);
  OperationSetStep(72, ClearFlagStep);
}
