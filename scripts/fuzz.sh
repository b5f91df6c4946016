#!/usr/bin/env bash
# Builds a fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz and runs it:
#   scripts/fuzz.sh [seconds] [libFuzzer options...]   (default 30 seconds)
#   FUZZ_TARGET=program scripts/fuzz.sh 30             (the program target)
# Targets: pdb_load (the database file reader; seeds in fuzz/corpus),
# program (program records opened, listed, validated and run; seeds in
# fuzz/program_corpus), program_text (program texts read, built and
# written back; seeds in examples/), program_export (program records
# exported as text and imported back; seeds in fuzz/program_corpus) and
# key_token (numbrel-cli's key tokens; seeds in fuzz/key_token_corpus). Inputs that find new paths are kept in
# build-fuzz/corpus-TARGET; the seed folders are only read. A crash leaves
# its input as build-fuzz/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
cmake -S . -B build-fuzz -G Ninja -DNUMBREL_FUZZ=ON -DNUMBREL_HEADLESS_ONLY=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMBREL_WERROR=ON >/dev/null
target="${FUZZ_TARGET:-pdb_load}"
case "$target" in
  pdb_load) seeds=../fuzz/corpus ;;
  program) seeds=../fuzz/program_corpus ;;
  program_text) seeds=../examples ;;
  program_export) seeds=../fuzz/program_corpus ;;
  key_token) seeds=../fuzz/key_token_corpus ;;
  *) echo "unknown FUZZ_TARGET: $target" >&2; exit 2 ;;
esac
cmake --build build-fuzz --target "fuzz_$target" -- -j"$(nproc)" >/dev/null
mkdir -p "build-fuzz/corpus-$target"
cd build-fuzz
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 "$@" "corpus-$target" "$seeds"
