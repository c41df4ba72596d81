#!/usr/bin/env bash
# The page of make web: the bytes a player downloads, compressed as a web
# server would send them (goal ≤ 8 MB), and the time from a page load to the
# first frame in headless Chromium against the desktop game's start to its
# first frame on a private X server (ratio, goal ≤ 3×); beside it a bare page
# served the same way (bench/web-bare: one canvas, one frame from a script),
# for what the browser itself costs.
# Then the first step after navigation, the bytes before the title and the
# renderer's memory (bench/web-first-step.mjs), each beside its goal.
# Usage: bench/web.sh [BUILD_DIR] [WEB_BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
web=$(cd "${2:-build-web}" && pwd)
runs=5
work=$(mktemp -d)
source "$here/../scripts/xvfb.bash"
xvfb=
pid=
trap 'end_xvfb_run pid; rm -rf "$work"' EXIT

# What the page fetches: everything but the licences.
mapfile -t files < <(grep -v '^licences/' "$web/page-files.txt")
raw=0 br=0 gz=0
declare -A part=([faces]=0 [code]=0 [sounds]=0 [archive]=0)
for f in "${files[@]}"; do
  b=$(brotli -c -q 11 "$web/$f" | wc -c)
  raw=$((raw + $(stat -c %s "$web/$f")))
  br=$((br + b))
  gz=$((gz + $(gzip -9 -c "$web/$f" | wc -c)))
  case "$f" in
    fonts/*) part[faces]=$((part[faces] + b)) ;;
    sounds/*) part[sounds]=$((part[sounds] + b)) ;;
    Morvask/*) part[archive]=$((part[archive] + b)) ;;
    *) part[code]=$((part[code] + b)) ;;
  esac
done
mb() { awk -v b="$1" 'BEGIN {printf "%.2f", b / 1e6}'; }
echo "web download: $(mb $br) MB with brotli ($(mb $gz) MB gzip, $(mb $raw) MB as files);" \
  "goal <= 8 MB: ratio $(awk -v b=$br 'BEGIN {printf "%.2f", b / 8e6}')"
echo "web download, with brotli: faces $(mb ${part[faces]}) MB, code and page $(mb ${part[code]}) MB," \
  "sounds $(mb ${part[sounds]}) MB (after the first frame), archive $(mb ${part[archive]}) MB"

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
column() { awk -v c="$1" '{print $c}' "$work/web" | median; }
node "$here/web-first-frame.mjs" "$web" "$runs" "$here/web-bare" >"$work/web"
start_xvfb "$work" -br
export SDL_AUDIODRIVER=dummy XDG_CACHE_HOME="$work/cache"
for ((i = 0; i < runs; i++)); do
  line=$("$build/bench/first-frame" --quit Morvask 240 20 F0F0F0 -- "$build/morvask")
  awk '{print $3}' <<<"$line" >>"$work/desktop"
done
page=$(column 1 | awk '{printf "%.3f", $1}')
desktop=$(median <"$work/desktop")
echo "web start: page load to first frame $page s in headless Chromium, desktop start to first" \
  "frame $desktop s; goal <= 3x: ratio $(awk -v a="$page" -v b="$desktop" 'BEGIN {printf "%.1f", a / b}')"
bare=$(column 4)
echo "web start against the browser itself: bare page load to first frame $bare s, game page" \
  "$page s: ratio $(awk -v a="$page" -v b="$bare" 'BEGIN {printf "%.1f", a / b}')" \
  "(the goal is on the desktop ratio above)"
echo "web start, medians from the page load: morvask.js runs at $(column 2) s, the game starts" \
  "(code compiled, archive and faces in) at $(column 3) s, its first frame at $page s"

# The first step, the bytes before it and the renderer's memory
# (bench/web-first-step.mjs), against the desktop's start above.
node "$here/web-first-step.mjs" "$web" "$runs" "$here/web-bare" >"$work/step"
field() { awk -v c="$1" '$1 == "step" {print $c}' "$work/step" | median; }
local_step=$(field 2)
slow_step=$(field 3)
title_bytes=$(field 4)
step_bytes=$(field 5)
read -r game_mem bare_mem < <(awk '$1 == "memory" {print $2, $3}' "$work/step")
allowed=$(awk -v d="$desktop" -v b="$step_bytes" 'BEGIN {printf "%.3f", d + b * 8 / 4e6}')
echo "web first step at 4 Mbit/s, 100 ms: $slow_step s after navigation ($(mb "$step_bytes") MB on" \
  "the wire); desktop first frame $desktop s plus that download at 4 Mbit/s: $allowed s;" \
  "goal <= 1.5x: ratio $(awk -v a="$slow_step" -v b="$allowed" 'BEGIN {printf "%.2f", a / b}')"
echo "web first step on the local server: $local_step s after navigation, desktop first frame" \
  "$desktop s (the goal is on the 4 Mbit/s line: ratio to that line's bound" \
  "$(awk -v a="$local_step" -v b="$allowed" 'BEGIN {printf "%.2f", a / b}'))"
echo "web bytes on the wire before the title: $(awk -v b="$title_bytes" 'BEGIN {printf "%.3f", b / 1e6}') MB;" \
  "goal <= 1 MB: ratio $(awk -v b="$title_bytes" 'BEGIN {printf "%.3f", b / 1e6}')"
echo "web renderer memory while playing: $(mb "$game_mem") MB, a bare canvas page's" \
  "$(mb "$bare_mem") MB; goal <= 1.5x: ratio $(awk -v a="$game_mem" -v b="$bare_mem" 'BEGIN {printf "%.2f", a / b}')"
