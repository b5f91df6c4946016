// FormatValue calls per second over a mix of values and display settings,
// beside snprintf("%.17g") and std::to_chars on the same values in the same
// run (those only convert; FormatValue also lays out and groups), with the
// ratio of FormatValue's time to to_chars'. Each figure is the best of many
// short passes taken in turn: on a busy machine some pass of each runs
// without being interrupted, and every side gets the same chances.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/calc_state.h"
#include "engine/notifier.h"
#include "engine/number_format.h"

namespace {

volatile size_t g_sink;

template <typename Body>
double PerSecond(size_t count, Body body) {
  auto start = std::chrono::steady_clock::now();
  body();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return static_cast<double>(count) / seconds;
}

constexpr int kPasses = 40;

}  // namespace

int main() {
  NotifyReset();
  CalcReset();
  // Values a calculator sees: small integers, money amounts, results of
  // functions, physical constants, tiny and huge magnitudes, some negative.
  std::mt19937_64 rng(42);
  std::vector<double> values;
  for (int i = 0; i < 4096; ++i) {
    switch (i % 6) {
      case 0: values.push_back(static_cast<double>(rng() % 1000)); break;
      case 1: values.push_back(std::round(std::ldexp(static_cast<double>(rng() % 100000000), 0)) / 100); break;
      case 2: values.push_back(std::sin(static_cast<double>(i))); break;
      case 3: values.push_back(6.02214076e23 * (1 + i * 1e-6)); break;
      case 4: values.push_back(std::pow(10.0, static_cast<double>(rng() % 600) - 300) * 1.2345); break;
      default: values.push_back(-std::sqrt(static_cast<double>(i))); break;
    }
  }
  struct Setting {
    uint32_t format;
    uint8_t digits;
  };
  const Setting settings[] = {{kFormatFixed, kDigitsAll}, {kFormatFixed, 2}, {kFormatScientific, 6},
                              {kFormatEngineering, kDigitsAll}};
  constexpr int kRounds = 4;  // one per setting
  const size_t count = values.size() * kRounds;

  auto format = [&] {
    size_t total = 0;
    for (int r = 0; r < kRounds; ++r) {
      const Setting& s = settings[r % 4];
      CalcSetDisplayFormat(s.format);
      CalcSetDigits(s.digits);
      for (double v : values) total += FormatValue(v, 2).size();
    }
    g_sink = total;
  };
  auto printf17 = [&] {
    size_t total = 0;
    char buffer[40];
    for (int r = 0; r < kRounds; ++r)
      for (double v : values) total += static_cast<size_t>(std::snprintf(buffer, sizeof buffer, "%.17g", v));
    g_sink = total;
  };
  auto toChars = [&] {
    size_t total = 0;
    char buffer[40];
    for (int r = 0; r < kRounds; ++r)
      for (double v : values) total += static_cast<size_t>(std::to_chars(buffer, buffer + 40, v).ptr - buffer);
    g_sink = total;
  };

  double formatRate = 0, printfRate = 0, toCharsRate = 0;
  for (int pass = 0; pass < kPasses; ++pass) {
    formatRate = std::max(formatRate, PerSecond(count, format));
    printfRate = std::max(printfRate, PerSecond(count, printf17));
    toCharsRate = std::max(toCharsRate, PerSecond(count, toChars));
  }
  std::printf("format_value_mix: %.1f M calls/s (to_chars %.1f M/s in this run; %.2fx to_chars' time)\n",
              formatRate / 1e6, toCharsRate / 1e6, toCharsRate / formatRate);
  std::printf("snprintf_17g (baseline): %.0f calls/s\n", printfRate);
  std::printf("to_chars_shortest (baseline): %.0f calls/s\n", toCharsRate);
  return 0;
}
