#!/usr/bin/env bash
# The CPU a key costs in the game's window against a bare SDL window that
# presents the field's area at each key (the goal: no SDL window can do less
# than receive a key and show a picture), and against the same step run
# headless (BM_Step): a thousand presses of Right and Left, walking on the
# map the step benchmark walks, on a private X server.
# Usage: bench/keys.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
presses=1000
rounds=5
work=$(mktemp -d)
source "$(dirname "$0")/../scripts/xvfb.bash"
xvfb=
pid=
trap 'end_xvfb_run pid' EXIT

# The step benchmark's map: 64 x 64 mixed tiles, the hero in the middle.
mkdir -p "$work/game/Morvask" "$work/src"
awk 'BEGIN { for (y = 0; y < 64; ++y) { row = ""
  for (x = 0; x < 64; ++x) row = row sprintf("%c", 97 + (x * 7 + y * 3) % 10)
  printf "%s\r\n", row } }' >"$work/src/Map1.txt"
printf 'DefX=32\r\nDefY=32\r\n' >"$work/src/Map1Def.txt"
"$build/lla" pack "$work/game/Morvask/Morvask.dat" "$work/src" >/dev/null
cp "$build/morvask" "$work/game/"

start_xvfb "$work"
export SDL_AUDIODRIVER=dummy

# CPU of every thread of $pid so far, in nanoseconds.
cpu_ns() { cat /proc/"$pid"/task/*/schedstat | awk '{s += $1} END {print s}'; }
# Each thread's CPU so far, a "tid ns" line each: a thread that ends (the
# sound device's, let go after a quiet spell) leaves the sum above, so the
# threads are looked at while the keys go in and each counts its last look.
thread_ns() {
  awk '{n = split(FILENAME, part, "/"); print part[n - 1], $1}' /proc/"$pid"/task/*/schedstat 2>/dev/null
}
keys=$(for ((i = 0; i < presses / 2; ++i)); do printf 'Right Left '; done)

# per_key NAME SPACE PROGRAM [ARGS...]: microseconds of CPU per key press,
# after Space when SPACE is 1.
per_key() {
  local name=$1 space=$2
  shift 2
  "$@" 2>"$work/err" &
  pid=$!
  local id=
  for _ in $(seq 300); do
    id=$(xdotool search --name "^$name\$" 2>/dev/null | head -1) || true
    [[ -n "$id" ]] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && break
    sleep 0.1
  done
  [[ -n "$id" ]] || { echo "keys: no window from $1: $(cat "$work/err")" >&2; exit 1; }
  timeout 20 xdotool windowfocus --sync "$id"
  if ((space)); then xdotool key space; fi
  sleep 1
  local after last watch
  thread_ns >"$work/before"
  : >"$work/looks"
  while thread_ns >>"$work/looks"; do sleep 0.1; done &
  watch=$!
  # shellcheck disable=SC2086
  xdotool key --delay 2 $keys
  # Done once the CPU stops moving.
  after=$(cpu_ns)
  last=0
  while [[ $after != "$last" ]]; do
    last=$after
    sleep 0.3
    after=$(cpu_ns)
  done
  kill "$watch" && wait "$watch" 2>/dev/null || true
  thread_ns >>"$work/looks"
  kill "$pid" && wait "$pid" || true
  pid=
  awk -v n="$presses" 'FNR == NR {before[$1] = $2; next}
    {last[$1] = $2}
    END {for (t in last) d += last[t] - before[t]; printf "%.1f\n", d / n / 1000}' \
    "$work/before" "$work/looks"
}

game=() bare=() shown=()
for ((r = 0; r < rounds; ++r)); do
  game+=("$(per_key Morvask 1 "$work/game/morvask")")
  bare+=("$(per_key MinimalSdl 0 "$build/bench/minimal-sdl")")
  shown+=("$(per_key MinimalSdl 0 "$build/bench/minimal-sdl" --present-keys)")
done
least() { printf '%s\n' "$@" | sort -g | head -1; }
g=$(least "${game[@]}")
b=$(least "${bare[@]}")
p=$(least "${shown[@]}")
"$build/bench/morvask_bench" --benchmark_filter='^BM_Step$' --benchmark_min_time=0.2 \
  --benchmark_repetitions=5 --benchmark_out="$work/step.csv" --benchmark_out_format=csv >/dev/null
step=$(awk -F, '$1 == "\"BM_Step\"" {print $4}' "$work/step.csv" | sort -g | head -1)
echo "keys: CPU per key press (best of ${rounds} x ${presses}): the game's window ${g} us;" \
  "a bare SDL window ${b} us, presenting the field's area at each key ${p} us;" \
  "the step headless ${step} us"
awk -v g="$g" -v b="$b" -v p="$p" -v s="$step" 'BEGIN {
  printf "  a key in the window / a bare window presenting the field at each key: %.2fx (goal <= 1.15: %s)\n",
    g / p, g / p <= 1.15 ? "met" : "NOT met"
  printf "  a key in the window / the step headless: %.2fx\n", g / s
  printf "  the same less what a bare window spends receiving the key: %.2fx\n", (g - b) / s
  printf "  the same less receiving it and presenting the field: %.2fx\n", (g - p) / s }'
