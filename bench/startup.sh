#!/usr/bin/env bash
# The game window against a minimal SDL program on the same private X server:
# wall and CPU time to the first drawn frame, peak memory, a whole start to
# the first frame and exit, and the game's idle CPU and wake-ups.
# Usage: bench/startup.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=7
work=$(mktemp -d)
source "$(dirname "$0")/../scripts/xvfb.bash"
xvfb=
pid=
trap 'end_xvfb_run pid' EXIT

# -br: a black root, so the probe pixel is not already the window's colour.
start_xvfb "$work" -br
export SDL_AUDIODRIVER=dummy
# The game notes in the player's cache where it found its faces: a first
# start, before that note, is timed apart.
export XDG_CACHE_HOME="$work/cache"

# launch NAME PROGRAM: starts it under the watcher; sets pid, mapped, frame
# (seconds from the fork to the window's map and to its first drawn frame)
# and cpu (CPU seconds it had used by then).
launch() {
  : >"$work/frame"
  "$build/bench/first-frame" "$1" 240 20 F0F0F0 -- "$2" >"$work/frame" &
  watcher=$!
  for _ in $(seq 600); do [[ -s "$work/frame" ]] && break; sleep 0.05; done
  [[ -s "$work/frame" ]] || { echo "startup: no frame from $2" >&2; exit 1; }
  read -r pid mapped frame cpu <"$work/frame"
}
# whole NAME PROGRAM: a start ended at its first frame; sets whole (CPU
# seconds from start to exit).
whole() {
  local line
  line=$("$build/bench/first-frame" --quit "$1" 240 20 F0F0F0 -- "$2") ||
    { echo "startup: $2 did not start and exit cleanly" >&2; exit 1; }
  whole=$(awk '{print $6}' <<<"$line")
}
finish() {
  kill -TERM "$pid"
  wait "$watcher" || { echo "startup: $1 did not exit cleanly on SIGTERM" >&2; exit 1; }
  pid=
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Times any of its threads was switched in: each wake-up counts.
wakeups() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches:/ {n += $2} END {print n}'; }
peak_kb() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

# Each very first start in a cache of its own; then one that makes the note
# the timed starts find.
firsts=()
for ((i = 0; i < 7; i++)); do
  XDG_CACHE_HOME="$work/first-$i" whole Morvask "$build/morvask"
  firsts+=("$whole")
done
first=$(printf '%s\n' "${firsts[@]}" | median)
whole Morvask "$build/morvask"
declare -A times cpus maps memory wholes
for ((i = 0; i < runs; i++)); do
  # Interleaved, so a busy moment on the machine costs both alike.
  for which in morvask minimal; do
    if [[ $which == morvask ]]; then name=Morvask program=$build/morvask; else name=MinimalSdl program=$build/bench/minimal-sdl; fi
    launch "$name" "$program"
    times[$which]+="$frame "
    cpus[$which]+="$cpu "
    maps[$which]+="$mapped "
    sleep 2
    memory[$which]+="$(peak_kb "$pid") "
    finish "$which"
    whole "$name" "$program"
    wholes[$which]+="$whole "
  done
done

launch Morvask "$build/morvask"
sleep 2  # past the title's one-second timer
before=$(ticks "$pid")
woken=$(wakeups "$pid")
sleep 10
idle=$(($(ticks "$pid") - before))
woken=$(($(wakeups "$pid") - woken))
finish morvask

median_of() { tr ' ' '\n' <<<"$1" | grep . | median; }
# judge LABEL GAME MINIMAL UNIT GOAL: the two medians and their ratio.
judge() {
  awk -v l="$1" -v g="$2" -v m="$3" -v u="$4" -v goal="$5" 'BEGIN {
    printf "  %s: morvask %.1f %s, minimal %.1f %s: %.2fx", l, g * 1000, u, m * 1000, u, g / m
    if (goal > 0) printf "  (goal <= %.2f: %s)", goal, g / m <= goal ? "met" : "NOT met"
    printf "\n" }'
}
echo "startup: the game against the minimal SDL window, median of $runs"
judge "wall time to the first frame" "$(median_of "${times[morvask]}")" "$(median_of "${times[minimal]}")" ms 1.2
judge "CPU time to the first frame" "$(median_of "${cpus[morvask]}")" "$(median_of "${cpus[minimal]}")" ms 1.2
judge "wall time to the window's map" "$(median_of "${maps[morvask]}")" "$(median_of "${maps[minimal]}")" ms 1.2
# Shown, not judged: the whole run adds what each does after the first frame
# (the game looks for pads) and at exit.
judge "CPU time of a start to the first frame and exit" "$(median_of "${wholes[morvask]}")" \
  "$(median_of "${wholes[minimal]}")" ms 0
judge "CPU time of the very first start (median of 7), before the face note exists" "$first" \
  "$(median_of "${wholes[minimal]}")" ms 1.3
awk -v g="$(median_of "${memory[morvask]}")" -v m="$(median_of "${memory[minimal]}")" 'BEGIN {
  printf "  peak memory: morvask %.1f MB, minimal %.1f MB, difference %+.1f MB (goal <= +5.0 MB: %s)\n",
    g / 1024, m / 1024, (g - m) / 1024, g - m <= 5 * 1024 ? "met" : "NOT met" }'
echo "idle: morvask used $idle CPU ticks and woke $woken times in 10 s on the title screen (goal: 0)"
