#!/usr/bin/env bash
# `lla list` of an archive of a million entries against `cat` of the same
# file, both into /dev/null: CPU and wall time, interleaved, median of seven.
# Usage: bench/lla-list.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=7
count=1000000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Names "Entry%07d.txt", 16 bytes each, as the archive benchmarks use.
perl -e '
  my $n = shift;
  my $dir = join "", map { sprintf("Entry%07d.txt", $_) . "\0" . pack("l<", 16) } 0 .. $n - 1;
  print "\x07LLA", pack("l<", 0), pack("l<", length $dir), $dir, "x" x (16 * $n);
' "$count" >"$work/big.dat"
cat "$work/big.dat" >/dev/null  # in the page cache for both

# Seconds of CPU and wall per run, "CPU WALL", over five runs in a row (a
# run of cat is shorter than the clock's finer steps are fine).
measure() {
  local TIMEFORMAT='%3U %3S %3R'
  { time for _ in 1 2 3 4 5; do "$@" >/dev/null; done; } 2>"$work/time"
  awk '{printf "%.4f %.4f\n", ($1 + $2) / 5, $3 / 5}' "$work/time"
}
lla_cpu=() lla_wall=() cat_cpu=() cat_wall=()
for ((i = 0; i < runs; ++i)); do
  read -r c w < <(measure "$build/lla" list "$work/big.dat")
  lla_cpu+=("$c") lla_wall+=("$w")
  read -r c w < <(measure cat "$work/big.dat")
  cat_cpu+=("$c") cat_wall+=("$w")
done
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
awk -v lc="$(median "${lla_cpu[@]}")" -v lw="$(median "${lla_wall[@]}")" \
  -v cc="$(median "${cat_cpu[@]}")" -v cw="$(median "${cat_wall[@]}")" 'BEGIN {
  printf "lla list: a million entries (%s MB) to /dev/null: lla %.3f s CPU, %.3f s wall; cat %.3f s CPU, %.3f s wall\n",
    '"$(($(stat -c %s "$work/big.dat") / 1000000))"', lc, lw, cc, cw
  if (cc > 0) printf "  lla list / cat, CPU: %.2fx (goal <= 5.00: %s)\n", lc / cc, lc / cc <= 5 ? "met" : "NOT met"
  if (cw > 0) printf "  lla list / cat, wall: %.2fx (goal <= 5.00: %s)\n", lw / cw, lw / cw <= 5 ? "met" : "NOT met" }'
