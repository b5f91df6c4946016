#!/usr/bin/env bash
# The eight-queens benchmark through numbrel-cli run, beside Lua 5.4 running
# the same algorithm line for line, both N times in this one run. Prints the
# mean time of each and the ratio. Usage: bench/queens_vs_lua.sh CLI [N]
set -euo pipefail
cli="$1"
n="${2:-30}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
HOME="$work" "$cli" import "$here/queens.nbr" -o "$work/queens.pdb" >/dev/null

# Mean wall time of a command over n runs, in milliseconds; checks it prints 876.
mean_ms() {
  local start end out
  start=$(date +%s%N)
  for ((k = 0; k < n; k++)); do
    out=$("$@")
    [ "${out%.}" = 876 ] || { echo "unexpected result '$out' from $*" >&2; exit 1; }
  done
  end=$(date +%s%N)
  echo $(((end - start) / n / 1000))  # microseconds
}
ours=$(HOME="$work" mean_ms "$cli" run "$work/queens.pdb" --read-only)
lua=$(mean_ms lua5.4 "$here/queens.lua")
awk -v o="$ours" -v l="$lua" -v n="$n" 'BEGIN {
  printf "queens_numbrel_cli: %.2f ms/run (mean of %d)\n", o / 1000, n
  printf "queens_lua54 (reference): %.2f ms/run (mean of %d)\n", l / 1000, n
  printf "queens_ratio_to_lua: %.2f x\n", o / l
}'
