#!/usr/bin/env bash
# The game's memory while the field music (MIDI) plays, over the same game
# on a map that plays none, in a real window on a private X server with
# SDL's silent audio device (goal: at most +10 MB).
# Usage: bench/music-memory.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=3
work=$(mktemp -d)
source "$(dirname "$0")/../scripts/xvfb.bash"
xvfb=
pid=
trap 'end_xvfb_run pid' EXIT

# Two data folders alike but for the first map's music.
for which in music silent; do
  mkdir -p "$work/$which/Morvask" "$work/$which/src"
  printf 'aaaa' >"$work/$which/src/Map1.txt"
  if [[ $which == music ]]; then bgm=',Bgm,field.mid'; else bgm=; fi
  printf 'DefX=0\r\nDefY=0\r\nIN=%s,Mes,"a"\r\n' "$bgm" >"$work/$which/src/Map1Def.txt"
  "$build/lla" pack "$work/$which/Morvask/Morvask.dat" "$work/$which/src" >/dev/null
  cp "$build/Morvask/field.mid" "$work/$which/Morvask/"
done

start_xvfb "$work"
export SDL_AUDIODRIVER=dummy

# rss_kb WHICH: the game's resident memory after 3 s on the first map, all
# of it and its private part (what is not mapped from files: libraries).
rss_kb() {
  "$build/morvask" --data "$work/$1/Morvask" 2>"$work/stderr" &
  pid=$!
  local wid=
  for _ in $(seq 100); do
    wid=$(xdotool search --name '^Morvask$' 2>/dev/null | head -1) && [[ -n "$wid" ]] && break
    sleep 0.1
  done
  [[ -n "$wid" ]] || { echo "music-memory: no window: $(cat "$work/stderr")" >&2; exit 1; }
  xdotool windowfocus --sync "$wid" key space
  sleep 3
  awk '/^VmRSS:/ {all = $2} /^RssAnon:/ {own = $2} END {print all, own}' "/proc/$pid/status"
  kill "$pid" && wait "$pid" || true
  pid=
}
median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
music=() silent=() music_own=() silent_own=()
for ((r = 0; r < runs; ++r)); do # interleaved, so a busy moment costs both alike
  read -r all own <<<"$(rss_kb music)"
  music+=("$all") music_own+=("$own")
  read -r all own <<<"$(rss_kb silent)"
  silent+=("$all") silent_own+=("$own")
done
m=$(printf '%s\n' "${music[@]}" | median)
s=$(printf '%s\n' "${silent[@]}" | median)
mo=$(printf '%s\n' "${music_own[@]}" | median)
so=$(printf '%s\n' "${silent_own[@]}" | median)
awk -v m="$m" -v s="$s" -v mo="$mo" -v so="$so" -v n="$runs" 'BEGIN {
  printf "music-memory: resident memory, median of %d: field music playing %.1f MiB, silent %.1f MiB:", n, m / 1024, s / 1024
  d = (m - s) * 1024 / 1e6
  printf " %+.1f MB (goal <= +10 MB: %s)\n", d, d <= 10 ? "met" : "NOT met"
  printf "  of which private (not library pages): %+.1f MB\n", (mo - so) * 1024 / 1e6 }'
