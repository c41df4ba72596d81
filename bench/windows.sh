#!/usr/bin/env bash
# The Windows package of make windows: the zip's size (goal <= 25 MB), and
# under Wine on a private X server the time from the start of morvask.exe to
# the title's first frame against a bare SDL window built the same way
# (bench/sdl/MinimalSdl.cpp as minimal-sdl.exe): Wine's own cost is the
# yardstick's too (goal <= 1.2x). The Linux game's start is shown beside.
# Usage: bench/windows.sh [BUILD_DIR] [WIN_BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
WIN_BUILD=$(cd "${2:-build-windows}" && pwd)
runs=7
work=$(mktemp -d)
source "$here/../scripts/xvfb.bash"
source "$here/../tests/windows/wine.bash"
xvfb=
pid=
trap 'end_wine; end_xvfb_run pid' EXIT

zip=$(ls "$WIN_BUILD"/Morvask-*-win64.zip)
size=$(stat -c %s "$zip")
awk -v b="$size" -v n="$(basename "$zip")" 'BEGIN {
  printf "windows package: %s, %.2f MB (goal <= 25 MB: %s)\n", n, b / 1e6, b <= 25e6 ? "met" : "NOT met" }'
python3 - "$zip" <<'PY'
import collections, sys, zipfile
parts = collections.Counter()
for i in zipfile.ZipFile(sys.argv[1]).infolist():
    where = i.filename.split("/")
    if where[1]:
        parts["programs" if len(where) == 2 and where[1].endswith(".exe") else where[1]] += i.compress_size
print("  in the zip: " + ", ".join(f"{k} {v / 1e6:.2f} MB" for k, v in parts.most_common()))
PY

wine_prefix "$work"
(cd "$work" && cmake -E tar xf "$zip")
game=$(ls -d "$work"/Morvask-*-win64)
cp "$WIN_BUILD/minimal-sdl.exe" "$game/"
start_xvfb "$work" -br
export SDL_AUDIODRIVER=dummy
# One server for all the starts, as on a desktop whose Wine is already up.
"$WINESERVER" -p
wine cmd /c exit 2>/dev/null

# first NAME PROGRAM...: seconds from the start to the window's first frame.
first() {
  local name=$1 line
  shift
  "$build/bench/first-frame" "$name" 240 20 F0F0F0 -- "$@" >"$work/frame" 2>/dev/null &
  local watcher=$!
  for _ in $(seq 1200); do [[ -s "$work/frame" ]] && break; sleep 0.05; done
  read -r pid _ frame _ <"$work/frame" || { echo "windows: no frame from $*" >&2; exit 1; }
  echo "$frame"
  kill "$pid" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  pid=
  sleep 1
}
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
wine "$game/morvask.exe" & sleep 8; "$WINESERVER" -k; "$WINESERVER" -p  # the face note made
declare -A times
for ((i = 0; i < runs; i++)); do
  times[game]+="$(first Morvask "$WINE" "$game/morvask.exe") "
  times[bare]+="$(first MinimalSdl "$WINE" "$game/minimal-sdl.exe") "
  times[linux]+="$(SDL_AUDIODRIVER=dummy first Morvask "$build/morvask") "
done
of() { tr ' ' '\n' <<<"${times[$1]}" | grep . | median; }
awk -v g="$(of game)" -v b="$(of bare)" -v l="$(of linux)" -v n=$runs 'BEGIN {
  printf "windows start-up under Wine, median of %d: morvask.exe %.0f ms to the title, a bare SDL window %.0f ms: %.2fx (goal <= 1.20: %s)\n",
    n, g * 1000, b * 1000, g / b, g / b <= 1.2 ? "met" : "NOT met"
  printf "  the Linux game on the same X server: %.0f ms (Wine adds %.0f ms)\n", l * 1000, (g - l) * 1000 }'
