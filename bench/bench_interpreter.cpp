// Interpreter steps per second on a fixed counted loop: each iteration recalls
// a register, adds, stores, and counts down with decr ... exit, as a user's
// summing program would. Beside it, the same arithmetic as a plain C++ loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "engine/operations.h"
#include "host/sys/folders.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "programs/program.h"
#include "programs/program_edit.h"
#include "programs/runner.h"
#include "programs/step_codec.h"
#include "programs/validator.h"

namespace {

volatile double g_sink;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path home = fs::temp_directory_path() / ("numbrel-bench-" + std::to_string(::getpid()));
  fs::create_directories(home);
  std::ofstream{(home / "mountinfo").string()};
  host::FoldersForTesting folders{home.string(), (home / "mountinfo").string(), {}};
  host::FoldersSetForTesting(&folders);
  MemStart();
  StoreInit();
  NotifyReset();
  CalcReset();
  RunnerInstall();

  // LOOP: rcl 1; rcl 0; +; sto 1; drop; decr 0 exit; end loop.
  Program* p = nullptr;
  ProgramCreate(&p);
  ProgramDeleteStep(p, 1);
  auto add = [&](uint8_t code) {
    const int i = ProgramStepCount(p);
    ProgramInsertStep(p, i, code);
    if (code == step::kLoop) ProgramDeleteStep(p, i + 1);
    return i;
  };
  add(step::kLoop);
  ProgramSetRegister(p, add(step::kRcl), 1);
  ProgramSetRegister(p, add(step::kRcl), 0);
  add(93);
  ProgramSetRegister(p, add(step::kSto), 1);
  add(24);
  const int decr = add(step::kDecr);
  ProgramSetRegister(p, decr, 0);
  ProgramSetAction(p, decr, 1);
  add(step::kEndLoop);
  add(step::kReturn);
  ProgramValidate(p, false);
  RunnerLoadProgram(p);

  const double kIterations = getenv("BENCH_ITERATIONS") ? atof(getenv("BENCH_ITERATIONS")) : 2000000.0;
  constexpr double kStepsPerIteration = 7;  // rcl rcl + sto drop decr end-loop
  // The best of five runs: on a shared machine the slower ones measure the
  // neighbours, not the interpreter.
  constexpr int kRuns = 5;
  double interpreted = 0, sum = 0;
  for (int run = 0; run < kRuns; ++run) {
    CalcSetRegister(0, kIterations);
    CalcSetRegister(1, 0);
    const auto start = std::chrono::steady_clock::now();
    RunnerStart(0);
    const double seconds = Seconds(start);
    if (run == 0 || seconds < interpreted) interpreted = seconds;
    sum = CalcGetRegister(1);
  }

  double native = 0, r1 = 0;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = std::chrono::steady_clock::now();
    double r0 = kIterations;
    r1 = 0;
    for (;;) {
      r1 = r1 + r0;
      g_sink = r1;
      if (--r0 <= 0) break;
    }
    const double seconds = Seconds(start);
    if (run == 0 || seconds < native) native = seconds;
  }

  const double stepsPerSecond = kIterations * kStepsPerIteration / interpreted;
  std::printf("interpreter_loop: %.0f steps/s (best of %d runs; goal 100000000)\n", stepsPerSecond, kRuns);
  std::printf("interpreter_loop_iterations: %.0f iterations/s\n", kIterations / interpreted);
  std::printf("native_loop (baseline): %.0f iterations/s\n", kIterations / native);
  std::printf("interpreter_vs_native: %.1f x slower\n", (kIterations / native) / (kIterations / interpreted));
  std::printf("interpreter_result_check: %s\n", sum == r1 ? "ok" : "MISMATCH");

  RunnerUnload();
  StoreShutdown();
  host::FoldersSetForTesting(nullptr);
  fs::remove_all(home);
  return sum == r1 ? 0 : 1;
}
