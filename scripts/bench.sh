#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each; every line printed is
# "name: value unit".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh lua5.4  # the reference the queens benchmark is timed against
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target bench numbrel-cli >/dev/null
for b in build-release/bench/bench_*; do
  [ -x "$b" ] && "$b"
done
# The eight-queens program through numbrel-cli, against Lua running the same
# algorithm, both in this run.
bench/queens_vs_lua.sh build-release/cli/numbrel-cli 30
