#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, then
# the code that needs no display again under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

echo "== Build and test =="
scripts/build.sh build -DNUMBREL_WERROR=ON
ctest --test-dir build --output-on-failure -j"$(nproc)"

echo "== Headless tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
scripts/build.sh build-sanitize -DNUMBREL_HEADLESS_ONLY=ON -DNUMBREL_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=Debug -DNUMBREL_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" -L headless
