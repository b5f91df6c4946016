#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build (the
# window tests offscreen, the smoke test on Xvfb), the Debian package and its
# checks, short runs of the fuzz targets, then the code that needs no display
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and random
# input to the calculator built with them.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

echo "== Build and test =="
scripts/build.sh build -DNUMBREL_WERROR=ON
ctest --test-dir build --output-on-failure -j"$(nproc)"

echo "== Debian package =="
tests/package/check_package.sh "$(scripts/package.sh build)"

for target in pdb_load program program_text program_export key_token; do
  echo "== Fuzzing $target for 30 seconds =="
  fuzz_log="$(mktemp)"
  if ! FUZZ_TARGET=$target scripts/fuzz.sh 30 >"$fuzz_log" 2>&1; then
    tail -n 60 "$fuzz_log"
    echo "The fuzz target $target failed; its input is in build-fuzz/ (crash-* or leak-*)." >&2
    exit 1
  fi
  grep -E "^(Done|stat::new_units_added|stat::average_exec_per_sec)" "$fuzz_log"
  rm -f "$fuzz_log"
done

echo "== Headless tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
# One sanitizer tree for both: the headless tests and the application for the
# random-input test (the window tests are not built there).
cmake -S . -B build-sanitize -G Ninja -DNUMBREL_HEADLESS_ONLY=OFF -DNUMBREL_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug -DNUMBREL_WERROR=ON >/dev/null
cmake --build build-sanitize --target headless_tests numbrel -- -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" -L headless

echo "== Random input to the calculator under the sanitizers =="
# Prints its seed; a failure prints how to replay it (scripts/random_input.sh).
ctest --test-dir build-sanitize --output-on-failure -L random_input
