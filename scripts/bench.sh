#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each; every line printed is
# "name: value unit".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release --target bench >/dev/null
for b in build-release/bench/bench_*; do
  [ -x "$b" ] && "$b"
done
