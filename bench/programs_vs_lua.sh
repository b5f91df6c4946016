#!/usr/bin/env bash
# Program speed: real programs repeated inside one numbrel-cli run (a loop
# around a GOSUB, as a user times a program on the calculator), beside Lua 5.4
# running the same algorithm the same number of times in one process, so that
# process start-up is noise in both. Each is timed in alternating turns (the
# machine may be shared) and the best turn of each is printed, with the ratio.
# Usage: bench/programs_vs_lua.sh CLI [TURNS]
set -euo pipefail
cli="$1"
turns="${2:-3}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Wall time of one run in microseconds; checks what it printed.
time_us() {
  local expected="$1" start end out
  shift
  start=$(date +%s%N)
  out=$("$@")
  end=$(date +%s%N)
  [ "${out%.}" = "$expected" ] || { echo "unexpected result '$out' from $*" >&2; exit 1; }
  echo $(((end - start) / 1000))
}

# name, expected result: the program text and its Lua twin are bench/NAME.nbr
# and bench/NAME.lua.
measure() {
  local name="$1" expected="$2" ours lua best_ours=0 best_lua=0
  HOME="$work" "$cli" import "$here/$name.nbr" -o "$work/$name.pdb" >/dev/null
  for ((k = 0; k < turns; k++)); do
    ours=$(HOME="$work" time_us "$expected" "$cli" run "$work/$name.pdb" --read-only)
    lua=$(time_us "$expected" lua5.4 "$here/$name.lua")
    ((best_ours == 0 || ours < best_ours)) && best_ours=$ours
    ((best_lua == 0 || lua < best_lua)) && best_lua=$lua
  done
  awk -v n="$name" -v o="$best_ours" -v l="$best_lua" -v t="$turns" 'BEGIN {
    printf "%s_numbrel_cli: %.1f ms (best of %d)\n", n, o / 1000, t
    printf "%s_lua54 (reference): %.1f ms (best of %d)\n", n, l / 1000, t
    printf "%s_ratio_to_lua: %.2f x\n", n, o / l
  }'
}

measure queens_5000 876
measure sieve_5000 154
