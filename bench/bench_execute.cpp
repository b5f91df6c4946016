// CalcExecute throughput on a mix of stack operations, beside the same work
// done by calling the stack primitives directly (the dispatch overhead), with
// and without a listener on the engine channel as the display would have.
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "engine/operations.h"

namespace {

// pi, enter-like lift, rolls, swap, last X, drop, clear X: keeps the stack
// populated and exercises every kind of slot movement.
constexpr uint8_t kMix[] = {op::kPi, op::kRollUp, op::kSwapXY, op::kLastX, op::kRollDown,
                            op::kDrop, op::kPi, op::kSwapXY, op::kClx, op::kDrop};
constexpr int kMixSize = sizeof kMix;

volatile double g_sink;

int CountingListener(void*, int, uint32_t) { return 1; }

template <typename Body>
double OpsPerSecond(long rounds, Body body) {
  auto start = std::chrono::steady_clock::now();
  for (long r = 0; r < rounds; ++r) body();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<double>(rounds) * kMixSize / seconds;
}

void Direct() {
  CalcPush(3.141592653589793);
  CalcRollUp();
  CalcSwapXY();
  CalcPush(CalcGetLevel(kLastXLevel));
  CalcRollDown();
  CalcPop();
  CalcPush(3.141592653589793);
  CalcSwapXY();
  CalcFinishEntry();
  CalcSetLevel(0, 0);
  CalcSetStatus(kStatusOverwrite, true);
  CalcPop();
}

void Dispatched() {
  for (uint8_t code : kMix) CalcExecute(&code);
}

}  // namespace

int main() {
  constexpr long kRounds = 2'000'000;
  NotifyReset();
  CalcReset();
  Dispatched();  // warm up

  double direct = OpsPerSecond(kRounds, Direct);
  double dispatched = OpsPerSecond(kRounds, Dispatched);
  int listener;
  NotifyRegister(kChannelEngine, &listener, CountingListener);
  double listened = OpsPerSecond(kRounds, Dispatched);
  g_sink = CalcGetLevel(0);

  std::printf("calc_execute_stack_mix: %.0f ops/s\n", dispatched);
  std::printf("calc_execute_stack_mix_with_listener: %.0f ops/s\n", listened);
  std::printf("direct_primitives_stack_mix (baseline): %.0f ops/s\n", direct);
  std::printf("dispatch_overhead: %.1f %%\n", (direct / dispatched - 1.0) * 100.0);
  return 0;
}
