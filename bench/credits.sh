#!/usr/bin/env bash
# The game's CPU while the credits roll in its window, on a private X server.
# The game is copied beside a data folder whose first map ends the game at
# once, so Space starts the roll.
# Usage: bench/credits.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
source "$(dirname "$0")/../scripts/xvfb.bash"
xvfb=
pid=
trap 'end_xvfb_run pid' EXIT

mkdir -p "$work/game/Morvask" "$work/src"
printf 'a\r\n' >"$work/src/Map1.txt"
printf 'DefX=0\r\nDefY=0\r\nIN=,Ending\r\n' >"$work/src/Map1Def.txt"
"$build/lla" pack "$work/game/Morvask/Morvask.dat" "$work/src" >/dev/null
cp "$build/morvask" "$work/game/"

start_xvfb "$work" -screen 0 2048x1800x24
SDL_AUDIODRIVER=dummy "$work/game/morvask" 2>"$work/game.err" &
pid=$!
id=
for _ in $(seq 300); do
  id=$(xdotool search --name '^Morvask$' 2>/dev/null | head -1) || true
  [[ -n "$id" ]] && xwininfo -id "$id" 2>/dev/null | grep -q IsViewable && break
  sleep 0.1
done
[[ -n "$id" ]] || { echo "credits: no window: $(cat "$work/game.err")" >&2; exit 1; }
timeout 20 xdotool windowfocus --sync "$id"
xdotool key space

ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
# measure LABEL: CPU over ten seconds of the roll.
measure() {
  local before used
  before=$(ticks)
  sleep 10
  used=$(($(ticks) - before))
  awk -v t="$used" -v hz="$hz" -v what="$1" \
    'BEGIN {printf "credits: morvask used %.1f%% of one core while the roll ran in a %s window\n", 10 * t / hz, what}'
}
sleep 1
measure 480x497
# The field 1920 x 1664, as in the tick benchmark; the roll takes the new
# size on its next tick.
xdotool windowsize --sync "$id" 1920 1745
geometry=$(xwininfo -id "$id")
size="$(awk '/^ *Width:/ {print $2}' <<<"$geometry")x$(awk '/^ *Height:/ {print $2}' <<<"$geometry")"
[[ $size == 1920x1745 ]] || { echo "credits: window is $size, not 1920x1745" >&2; exit 1; }
sleep 1
measure 1920x1745
