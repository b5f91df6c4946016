// Scientific and integer-mode operations per second through CalcExecute,
// each timed as push operand(s), execute, drop the result; beside the same
// arguments fed straight to the C library, as the floor for the real mix.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "engine/operations.h"

namespace {

volatile double g_sink;

struct Op {
  uint8_t code;
  bool binary;
};

// sin cos tan (degrees), asin, log, ln, exp, sqrt, y^x, atan2, fact, cbrt, sinh.
const Op kScientific[] = {{125, false}, {126, false}, {127, false}, {128, false}, {99, false},
                          {100, false}, {102, false}, {108, false}, {105, true},  {131, true},
                          {161, false}, {122, false}, {132, false}};
// + - * / and or xor in hexadecimal at 48 bits.
const Op kInteger[] = {{93, true}, {94, true}, {95, true}, {96, true}, {83, true}, {84, true}, {87, true}};

template <typename Body>
double PerSecond(long count, Body body) {
  auto start = std::chrono::steady_clock::now();
  body();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<double>(count) / seconds;
}

template <size_t N>
double RunMix(const Op (&ops)[N], const std::vector<double>& args, long rounds) {
  return PerSecond(rounds * static_cast<long>(N), [&] {
    size_t a = 0;
    for (long r = 0; r < rounds; ++r) {
      for (const Op& op : ops) {
        if (op.binary) CalcPush(args[a++ % args.size()]);
        CalcPush(args[a++ % args.size()]);
        uint8_t code = op.code;
        CalcExecute(&code);
        g_sink = CalcPop();
      }
    }
  });
}

}  // namespace

int main() {
  constexpr long kRounds = 200'000;
  NotifyReset();
  CalcReset();

  std::vector<double> args;
  for (int i = 0; i < 1024; ++i) args.push_back(0.05 + (i % 97) * 0.0101);  // in every domain used

  double scientific = RunMix(kScientific, args, kRounds);
  double library = PerSecond(kRounds * 13, [&] {
    size_t a = 0;
    for (long r = 0; r < kRounds; ++r) {
      const double x = args[a++ % args.size()], y = args[a++ % args.size()];
      const double k = 3.141592653589793 / 180;
      g_sink = std::sin(x * k) + std::cos(x * k) + std::tan(x * k) + std::asin(x) + std::log10(x) +
               std::log(x) + std::exp(x) + std::sqrt(x) + std::pow(y, x) + std::atan2(y, x) +
               std::tgamma(x + 1) + std::cbrt(x) + std::sinh(x);
    }
  });

  CalcSetBase(kBaseHex);
  CalcSetWordSize(48);
  std::vector<double> ints;
  for (int i = 0; i < 1024; ++i) ints.push_back(std::fmod(i * 2654435761.0 * 65537.0, 281474976710656.0) + 1);
  double integer = RunMix(kInteger, ints, kRounds);

  std::printf("scientific_mix_execute: %.0f ops/s\n", scientific);
  std::printf("scientific_mix_libm_direct (baseline): %.0f ops/s\n", library);
  std::printf("integer_mix_hex48_execute: %.0f ops/s\n", integer);
  return 0;
}
