// FormatValue calls per second over a mix of values and display settings,
// beside snprintf("%.17g") and std::to_chars on the same values in the same
// run (those only convert; FormatValue also lays out and groups).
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
  constexpr int kRounds = 50;
  const size_t count = values.size() * kRounds;

  double format = PerSecond(count, [&] {
    size_t total = 0;
    for (int r = 0; r < kRounds; ++r) {
      const Setting& s = settings[r % 4];
      CalcSetDisplayFormat(s.format);
      CalcSetDigits(s.digits);
      for (double v : values) total += FormatValue(v, 2).size();
    }
    g_sink = total;
  });
  double printf17 = PerSecond(count, [&] {
    size_t total = 0;
    char buffer[40];
    for (int r = 0; r < kRounds; ++r)
      for (double v : values) total += static_cast<size_t>(std::snprintf(buffer, sizeof buffer, "%.17g", v));
    g_sink = total;
  });
  double toChars = PerSecond(count, [&] {
    size_t total = 0;
    char buffer[40];
    for (int r = 0; r < kRounds; ++r)
      for (double v : values) total += static_cast<size_t>(std::to_chars(buffer, buffer + 40, v).ptr - buffer);
    g_sink = total;
  });

  std::printf("format_value_mix: %.0f calls/s\n", format);
  std::printf("snprintf_17g (baseline): %.0f calls/s\n", printf17);
  std::printf("to_chars_shortest (baseline): %.0f calls/s\n", toChars);
  return 0;
}
