#!/usr/bin/env bash
# A returning player's wait: from `make play` to the game's first drawn frame
# when everything is installed and built (goal: 1.5 s), on a private X server.
# Usage: bench/play-start.sh [BUILD_DIR]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
runs=5
work=$(mktemp -d)
source "$source_dir/scripts/xvfb.bash"
xvfb=
game=
trap 'end_xvfb_run game' EXIT

start_xvfb "$work" -br
export SDL_AUDIODRIVER=dummy
play=(env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$source_dir" BUILD="$build" play)

times=()
for run in $(seq 0 $runs); do # run 0 brings the build up to date
  "$build/bench/first-frame" Morvask 240 20 F0F0F0 -- "${play[@]}" >"$work/frame" 2>"$work/play.log" &
  watcher=$!
  for _ in $(seq 6000); do [[ -s "$work/frame" ]] && break; sleep 0.05; done
  [[ -s "$work/frame" ]] || { echo "play-start: no frame: $(cat "$work/play.log")" >&2; exit 1; }
  read -r make_pid _ frame <"$work/frame"
  game=$(cat "/proc/$make_pid/task/$make_pid/children")
  kill -TERM "$game"
  wait "$watcher" || { echo "play-start: make play did not end cleanly" >&2; exit 1; }
  game=
  ((run == 0)) && continue
  [[ ! -s "$work/play.log" ]] || { echo "play-start: make play said: $(cat "$work/play.log")" >&2; exit 1; }
  times+=("$frame")
done
printf '%s\n' "${times[@]}" | sort -n | awk -v goal=1.5 '
  {t[NR] = $1} END {printf "make play to first frame, up to date: median %.2f s, best %.2f s (goal %.1f s)\n", t[int((NR + 1) / 2)], t[1], goal}'
