#!/usr/bin/env bash
# Random input for the calculator under AddressSanitizer and
# UndefinedBehaviorSanitizer on a virtual X display, as CI runs it or longer:
#
#   scripts/random_input.sh                 # as in CI: the fixed sequences, then 250 random actions
#   scripts/random_input.sh 600             # the sequences, then ten minutes of random input
#   scripts/random_input.sh 600 --random-only
#   SEED=1234 ACTIONS=250 scripts/random_input.sh --random-only   # replay what a failure printed
#   scripts/random_input.sh --random-only --replay LOG --shrink   # a shorter log failing the same way
#
# Builds the app in build-sanitize (the tree scripts/test.sh runs its
# sanitizer tests from); what happened is in build-sanitize/tests/random_input/.
set -euo pipefail
cd "$(dirname "$0")/.."
args=()
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  # A time bound instead of a number of actions, unless ACTIONS says one.
  args+=(--seconds "$1" --actions "${ACTIONS:-100000000}")
  shift
fi
scripts/deps.sh
cmake -S . -B build-sanitize -G Ninja -DNUMBREL_SANITIZE=ON -DNUMBREL_HEADLESS_ONLY=OFF \
  -DCMAKE_BUILD_TYPE=Debug -DNUMBREL_WERROR=ON >/dev/null
cmake --build build-sanitize --target numbrel numbrel-cli -- -j"$(nproc)" >/dev/null
exec tests/xvfb/random_input.sh build-sanitize/app/numbrel build-sanitize/cli/numbrel-cli \
  build-sanitize/tests/random_input "${args[@]}" "$@"
