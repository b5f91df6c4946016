#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each; every line printed is
# "name: value unit". At the end, a table of the speed goals: each figure
# beside its reference measured in the same run, and the ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh lua5.4  # the reference the program benchmarks are timed against
# The GUI explicitly: a folder configured headless before would leave
# bench_app out of the run.
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DNUMBREL_HEADLESS_ONLY=OFF >/dev/null
cmake --build build-release --target bench numbrel-cli >/dev/null
out=$(mktemp)
trap 'rm -f "$out"' EXIT
for b in build-release/bench/bench_*; do
  [ -x "$b" ] && "$b" | tee -a "$out"
done
# Program speed: eight queens and a prime sieve, each repeated 5,000 times
# inside one numbrel-cli run, against Lua running the same repetitions in one
# process, both in this run.
bench/programs_vs_lua.sh build-release/cli/numbrel-cli 3 | tee -a "$out"
# The eight-queens program once per process, against Lua the same way: a
# process of a few milliseconds, so this is start-up rather than program speed.
bench/queens_vs_lua.sh build-release/cli/numbrel-cli 30 | tee -a "$out"
# Start-up and key presses again on an X server, the display a desktop user
# has: the offscreen platform opens no display connection, which makes its
# minimal window cheaper than any window a user sees.
# Informative only: without an X server the table is printed all the same.
if ! xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb build-release/bench/bench_app 2>/dev/null |
  sed 's/^/on X: /' | tee -a "$out"; then
  echo "on X: not measured (xvfb-run failed)"
fi
awk -f scripts/bench_summary.awk "$out"
