#!/usr/bin/env bash
# Builds the database file reader's fuzz target with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz and runs it:
#   scripts/fuzz.sh [seconds] [libFuzzer options...]   (default 30 seconds)
# Inputs that find new paths are kept in build-fuzz/corpus; the seed files in
# fuzz/corpus are only read. A crash leaves its input as build-fuzz/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
cmake -S . -B build-fuzz -G Ninja -DNUMBREL_FUZZ=ON -DNUMBREL_HEADLESS_ONLY=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMBREL_WERROR=ON >/dev/null
cmake --build build-fuzz --target fuzz_pdb_load -- -j"$(nproc)" >/dev/null
mkdir -p build-fuzz/corpus
cd build-fuzz
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  fuzz/fuzz_pdb_load -max_total_time="$seconds" -print_final_stats=1 "$@" corpus ../fuzz/corpus
