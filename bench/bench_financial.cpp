// Interest-rate solves per second over a spread of realistic loans, savings
// plans and annuities, with the mean Newton/bisection rounds per solve, beside
// the closed-form payment solve on the same problems.
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/financial.h"

namespace {
volatile double g_sink;

template <typename Body>
double Seconds(Body body) {
  auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

int main() {
  // Problems built from known rates so each has a solution.
  std::vector<Tvm> problems;
  const double rates[] = {0.0001, 0.001, 0.0025, 0.004167, 0.005, 0.01, 0.02, 0.05, 0.1};
  const double terms[] = {6, 12, 36, 60, 120, 180, 360, 480};
  for (double rate : rates) {
    for (double n : terms) {
      for (bool begin : {false, true}) {
        Tvm loan{n, rate, 0, 250000, 0, begin};
        SolvePmt(loan, &loan.pmt);
        problems.push_back(loan);
        Tvm balloon{n, rate, 0, 50000, -20000, begin};
        SolvePmt(balloon, &balloon.pmt);
        problems.push_back(balloon);
        Tvm savings{n, rate, -500, 0, 0, begin};
        SolveFv(savings, &savings.fv);
        problems.push_back(savings);
      }
    }
  }
  for (Tvm& t : problems) t.i = 0;

  constexpr int kRounds = 200;
  long solves = 0, failures = 0, iterations = 0;
  double solveSeconds = Seconds([&] {
    for (int r = 0; r < kRounds; ++r) {
      for (const Tvm& t : problems) {
        double i;
        int it;
        if (SolveInterest(t, &i, &it))
          g_sink = i;
        else
          ++failures;
        iterations += it;
        ++solves;
      }
    }
  });
  double pmtSeconds = Seconds([&] {
    for (int r = 0; r < kRounds; ++r) {
      for (Tvm t : problems) {
        t.i = 0.005;
        double pmt;
        SolvePmt(t, &pmt);
        g_sink = pmt;
      }
    }
  });
  std::printf("interest_solves: %.0f solves/s\n", solves / solveSeconds);
  std::printf("interest_mean_rounds: %.2f rounds/solve\n", static_cast<double>(iterations) / solves);
  std::printf("interest_failures: %ld of %ld\n", failures, solves);
  std::printf("payment_closed_form (baseline): %.0f solves/s\n", solves / pmtSeconds);
  return 0;
}
