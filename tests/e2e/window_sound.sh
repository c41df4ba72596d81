# Sound in the real window, with SDL's silent device: the end of a sound
# reaches the game, the music loops, the device is let go once nothing plays,
# and a machine without a usable device gets one line on stderr and a silent
# game.
source "$(dirname "$0")/common.bash"
source "$SOURCE/scripts/xvfb.bash"
source "$SOURCE/scripts/silent-wav.bash"
source "$(dirname "$0")/xwindow.bash"

xvfb=
game=
trap 'end_xvfb_run game' EXIT

# A data folder of short sounds. adventure DEFS: its first
# map, "aGSa", with these definitions.
mkdir -p "$work/game/Morvask" "$work/src"
adventure() {
  printf 'aGSa' >"$work/src/Map1.txt"
  printf 'DefX=0\r\nDefY=0\r\n%s' "$1" >"$work/src/Map1Def.txt"
  printf 'Slime=m,1,1,1,1\r\n' >"$work/src/Enemy.txt"
  rm -f "$work/game/Morvask/Morvask.dat"
  "$BUILD/lla" pack "$work/game/Morvask/Morvask.dat" "$work/src" >/dev/null
}
silent_wav "$work/game/Morvask/music.wav" 0.3
silent_wav "$work/game/Morvask/battle.wav" 0.3

start_xvfb "$work" || fail "no X server"

# start DRIVER [OPTION...]: the game with that audio driver; sets game and id.
start() {
  SDL_AUDIODRIVER=$1 timeout 60 "$BUILD/morvask" --data "$work/game/Morvask" "${@:2}" 2>"$work/game.err" &
  game=$!
  # Focus only once the window is shown: the game names it before its first
  # paint, and X refuses focus to a window not yet mapped.
  wait_window "$game" "$work/game.err"
  timeout 20 xdotool windowfocus --sync "$id" || fail "cannot focus window $id"
}
finish() {
  kill "$game"
  wait "$game" || true
  game=
}
# Threads of SDL's audio device in the game (a child of timeout).
audio_thread() { cat /proc/"$(pgrep -P "$game")"/task/*/comm | grep -c '^SDLAudio' || true; }

# Waits for the game to hold N audio devices. On a loaded machine a key or
# a timer can come late, so each change is waited for; a device kept for a
# while is checked with a lower bound only.
devices() {
  local n=$1 what=$2
  eventually "$what: $(audio_thread) devices, not $n" eval '(($(audio_thread) == n))'
}

# An effect with no music: once its end reaches the game nothing plays, and
# the device goes three seconds later.
adventure $'G=a\r\nS=a,Se,music.wav\r\n'
start dummy
expect_eq "$(audio_thread)" 0 "no audio device before the first sound"
xdotool key space  # a new game opens the battle music: the device opens
devices 1 "a device once a sound is open"
opened=$SECONDS
devices 0 "the device let go while nothing plays"
((SECONDS - opened >= 2)) || fail "the device let go $((SECONDS - opened)) s after the sound, not 3"
xdotool key Right Right
devices 1 "a device while the effect is heard, and a little after"
devices 0 "the device let go after the effect's end"
finish

# Music from the first map's entry; a step to the right dies, which stops it.
adventure $'IN=,Bgm,music.wav\r\nG=a,GameOver\r\n'
start dummy
xdotool key space
devices 1 "a device for the music"
sleep 4  # the 0.3 s piece has ended many times: only its loop keeps the device
expect_eq "$(audio_thread)" 1 "the music loops on a running device"
xdotool key Right
devices 0 "the device let go after three quiet seconds"
xdotool key space  # a new game: the same music on the same current player stays silent
sleep 1
expect_eq "$(audio_thread)" 0 "the same music after death stays silent"
[[ ! -s "$work/game.err" ]] || fail "stderr with a device: $(cat "$work/game.err")"
finish

# With --map, the entry event's music starts at once, before any key.
adventure $'IN=,Bgm,music.wav\r\n'
start dummy --map Map1
devices 1 "a device for the entry's music before any key"
finish

# No usable device (a driver that does not exist; the disk driver, which would
# write into the data folder): one line, and the game goes on silently.
for driver in nothing disk; do
  start "$driver"
  xdotool key space Right space
  sleep 1
  kill -0 "$game" || fail "the game ended without a sound device ($driver)"
  finish
  expect_eq "$(wc -l <"$work/game.err")" 1 "stderr lines without a device ($driver)"
  grep -q 'no sound device' "$work/game.err" || fail "message ($driver): $(cat "$work/game.err")"
done
expect_eq "$(ls "$work/game/Morvask" | tr '\n' ' ')" "Morvask.dat battle.wav music.wav " \
  "nothing written into the data folder"
echo "window sound: ok"
