#!/usr/bin/env bash
# The game's CPU while music plays, and once the music has stopped (goal: 0),
# in a real window on a private X server with SDL's silent audio device.
# Usage: bench/sound-idle.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
source "$(dirname "$0")/../scripts/xvfb.bash"
source "$(dirname "$0")/../scripts/silent-wav.bash"
xvfb=
pid=
trap 'end_xvfb_run pid' EXIT

# A data folder whose first map starts music; a step to the
# right dies, which stops it.
mkdir -p "$work/game/Morvask" "$work/src"
printf 'aGaa' >"$work/src/Map1.txt"
printf 'DefX=0\r\nDefY=0\r\nIN=,Bgm,music.wav\r\nG=a,GameOver\r\n' >"$work/src/Map1Def.txt"
printf 'Slime=m,1,1,1,1\r\n' >"$work/src/Enemy.txt"
"$build/lla" pack "$work/game/Morvask/Morvask.dat" "$work/src" >/dev/null
silent_wav "$work/game/Morvask/music.wav" 60

start_xvfb "$work"
export SDL_AUDIODRIVER=dummy
"$build/morvask" --data "$work/game/Morvask" 2>"$work/stderr" &
pid=$!
for _ in $(seq 100); do
  wid=$(xdotool search --name '^Morvask$' 2>/dev/null | head -1) && [[ -n "$wid" ]] && break
  sleep 0.1
done
[[ -n "$wid" ]] || { echo "sound-idle: no window" >&2; exit 1; }
# CPU time of the game's threads in microseconds (the scheduler's own count,
# finer than clock ticks).
cpu_us() { cat /proc/"$pid"/task/*/schedstat | awk '{ns += $1} END {printf "%d", ns / 1000}'; }
audio_threads() { cat /proc/"$pid"/task/*/comm | grep -c '^SDLAudio' || true; }

xdotool windowfocus --sync "$wid" key space
sleep 2
before=$(cpu_us)
sleep 10
playing=$(($(cpu_us) - before))
playing_threads=$(audio_threads)

xdotool key Right  # dies: the music stops
sleep 5            # past the three quiet seconds after which the device is let go
before=$(cpu_us)
sleep 10
idle=$(($(cpu_us) - before))

echo "sound: WAV music playing: $((playing / 1000)) ms of CPU in 10 s, $playing_threads audio thread"
echo "sound: music stopped: $((idle / 1000)) ms of CPU in 10 s, $(audio_threads) audio threads (goal: 0 audio work)"
if [[ -s "$work/stderr" ]]; then echo "sound: stderr: $(cat "$work/stderr")"; fi
