#!/usr/bin/env bash
# The game window against a minimal SDL program on the same private X server:
# time to the first drawn frame, memory once idle, and the game's idle CPU
# and wake-ups.
# Usage: bench/startup.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=7
work=$(mktemp -d)
source "$(dirname "$0")/../scripts/xvfb.bash"
xvfb=
pid=
cleanup() {
  set +e
  if [[ -n "$pid" ]]; then kill "$pid" 2>/dev/null; fi
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

# -br: a black root, so the probe pixel is not already the window's colour.
start_xvfb "$work" -br
export SDL_AUDIODRIVER=dummy

# launch NAME PROGRAM: starts it under the watcher; sets pid, mapped, frame
# (seconds from the fork to the window's map and to its first drawn frame).
launch() {
  : >"$work/frame"
  "$build/bench/first-frame" "$1" 240 20 F0F0F0 -- "$2" >"$work/frame" &
  watcher=$!
  for _ in $(seq 600); do [[ -s "$work/frame" ]] && break; sleep 0.05; done
  [[ -s "$work/frame" ]] || { echo "startup: no frame from $2" >&2; exit 1; }
  read -r pid mapped frame <"$work/frame"
}
finish() {
  kill -TERM "$pid"
  wait "$watcher" || { echo "startup: $1 did not exit cleanly on SIGTERM" >&2; exit 1; }
  pid=
}
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Times any of its threads was switched in: each wake-up counts.
wakeups() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches:/ {n += $2} END {print n}'; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

declare -A times maps memory
for ((i = 0; i < runs; i++)); do
  # Interleaved, so a busy moment on the machine costs both alike.
  for which in morvask minimal; do
    if [[ $which == morvask ]]; then launch Morvask "$build/morvask"; else launch MinimalSdl "$build/bench/minimal-sdl"; fi
    times[$which]+="$frame "
    maps[$which]+="$mapped "
    sleep 2
    memory[$which]+="$(rss_kb "$pid") "
    finish "$which"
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
t_game=$(median_of "${times[morvask]}")
t_min=$(median_of "${times[minimal]}")
m_game=$(median_of "${memory[morvask]}")
m_min=$(median_of "${memory[minimal]}")
awk -v g="$t_game" -v m="$t_min" \
  'BEGIN {printf "startup: morvask %.3f s, minimal %.3f s, ratio %.2fx (goal <= 1.3x)\n", g, m, g / m}'
# Mapping alone comes before the first frame, so it is shown but not judged.
awk -v g="$(median_of "${maps[morvask]}")" -v m="$(median_of "${maps[minimal]}")" \
  'BEGIN {printf "  (window mapped: morvask %.3f s, minimal %.3f s)\n", g, m}'
awk -v g="$m_game" -v m="$m_min" \
  'BEGIN {printf "memory: morvask %.1f MB, minimal %.1f MB, difference %+.1f MB (goal <= +25 MB)\n", g / 1024, m / 1024, (g - m) / 1024}'
echo "idle: morvask used $idle CPU ticks and woke $woken times in 10 s on the title screen (goal: 0)"
