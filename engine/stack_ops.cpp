#include "engine/stack_ops.h"

#include <numbers>

#include "engine/calc_state.h"
#include "engine/operations.h"

namespace {

void Nop() {}

// A roll key first finishes the number being typed, so the typed value rolls
// with the rest of the stack.
void RollUpKey() {
  CalcFinishEntry();
  CalcRollUp();
}

void RollDownKey() {
  CalcFinishEntry();
  CalcRollDown();
}

void Drop() { CalcPop(); }

void LastX() { CalcPush(CalcGetLevel(kLastXLevel)); }

void ClearStack() {
  StackClearX();
  for (int level = 0; level < kStackLevels; ++level) CalcSetLevel(level, 0.0);
}

// 4 * arctan(1) rounds to the same double as std::numbers::pi.
void PushPi() { CalcPush(std::numbers::pi); }

}  // namespace

void StackClearX() {
  CalcFinishEntry();
  CalcSetLevel(0, 0.0);
  CalcSetStatus(kStatusOverwrite, true);
  CalcSetStatus(kStatusEntry, false);
}

void StackOpsInstall() {
  OperationSetPlain(op::kNop, Nop);
  OperationSetPlain(op::kRollUp, RollUpKey);
  OperationSetPlain(op::kRollDown, RollDownKey);
  OperationSetPlain(op::kDrop, Drop);
  OperationSetPlain(op::kSwapXY, CalcSwapXY);
  OperationSetPlain(op::kClearRegisters, CalcClearRegisters);
  OperationSetPlain(op::kSwapBanks, CalcSwapRegisterBanks);
  OperationSetPlain(op::kClx, StackClearX);
  OperationSetPlain(op::kLastX, LastX);
  OperationSetPlain(op::kClearStack, ClearStack);
  OperationSetPlain(op::kPi, PushPi);
}
