# Hold to walk on the script's clock, exactly, then in the window: Right held
# for a second walks 5 to 8 steps there, and a held key stops at a battle and
# does not walk on after it. Then steps in
# every direction, some with a window over the game's: the window moves its
# own pixels at a step, and must send again those the one on top hid. Each
# picture is compared with the same game played step by step through
# morvask-script.
source "$(dirname "$0")/common.bash"
source "$SOURCE/scripts/xvfb.bash"
source "$(dirname "$0")/xwindow.bash"
window_test

# A lane of grass between rows of mixed blocks, so that each step shows a
# view of its own, and a lane down from it; a slime waits on the lane, and
# no encounters.
mkdir -p "$work/game/Morvask" "$work/src" "$work/snaps"
awk 'BEGIN { srand(7); for (y = 0; y < 6; ++y) { row = ""
  for (x = 0; x < 32; ++x) {
    c = y == 1 || (x == 19 && y > 1) ? "a" : sprintf("%c", 104 + int(rand() * 12))
    if (y == 1 && x == 16) c = "D"
    row = row c }
  printf "%s\r\n", row } }' >"$work/src/Map1.txt"
printf 'DefX=1\r\nDefY=1\r\nD=a,Enemy,slime\r\n' >"$work/src/Map1Def.txt"
printf 'slime=m,1,1,0,1\r\n' >"$work/src/Enemy.txt"
"$BUILD/lla" pack "$work/game/Morvask/Morvask.dat" "$work/src" >/dev/null

# The field after Space and N steps right, then KEYS, as morvask-script draws
# it, in snaps/NAME.png (N and KEYS run together when not given).
snap() {
  local n=$1 keys=${2:-} name=${3:-$1${2:-}}
  { echo space; for ((i = 0; i < n; ++i)); do echo right; done
    for k in $keys; do echo "$k"; done
    echo "snap-window $work/snaps/$name.png"; } |
    "$BUILD/morvask-script" --data "$work/game/Morvask" --no-sound >/dev/null
  convert "$work/snaps/$name.png" -crop 480x416+0+0 +repage "$work/snaps/$name.png"
}
for ((n = 0; n <= 12; ++n)); do snap "$n"; done

# Headless: a step at 250 ms, then every 167 ms while held; the release is no
# step. A tap is one. Held on, the walk stops at the slime's battle, and once
# the battle is won Right walks no further until it is pressed again.
script() { "$BUILD/morvask-script" --data "$work/game/Morvask" --no-sound; }
x_of() { sed -n 's/.*"x":\(-\{0,1\}[0-9]*\).*/\1/p'; }
held=$(printf 'space\npress right\nwait 1000\nrelease right\nstate\nright\nstate\n' | script)
expect_eq "$(x_of <<<"$held" | tr '\n' ' ')" "6 7 " "x after 1 s held (5 steps), then a tap"
held=$(printf 'space\npress right\nwait 249\nstate\nwait 5000\nstate\nenter\nwait 1000\nrelease right\nstate\n' |
  script)
expect_eq "$(x_of <<<"$held" | tr '\n' ' ')" "1 16 16 " "x held: before 250 ms, on the slime, after its battle"
[[ $(sed -n 2p <<<"$held") == *'"state":"Fighting"'* ]] || fail "the hold did not meet the slime: $held"
snap 15 enter
snap 15 "enter right right right" covered
snap 15 "enter right right right down down down up left right down" around

start_xvfb "$work" || fail "no X server"
start_game_window 60 "$BUILD/morvask" --data "$work/game/Morvask"

# The field as the window shows it, once it stops changing.
field() {
  local last=
  for _ in {1..50}; do
    import -window "$id" -crop 480x416+0+0 +repage "$work/field.png"
    local now
    now=$(md5sum <"$work/field.png")
    [[ $now == "$last" ]] && return
    last=$now
    sleep 0.2
  done
}
same() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }
# How many steps the window's field shows, by the script's pictures.
steps() {
  field
  for ((n = 0; n <= 12; ++n)); do
    if same "$work/field.png" "$work/snaps/$n.png"; then echo "$n"; return; fi
  done
  echo none
}

xdotool key space
field
[[ $(steps) == 0 ]] || fail "the field after Space is not the script's"

xdotool keydown Right
sleep 1
xdotool keyup Right
walked=$(steps)
[[ $walked =~ ^[0-9]+$ ]] && ((walked >= 5 && walked <= 8)) ||
  fail "holding Right for 1 s walked $walked steps (5 to 8 expected)"

# On to the slime: the walk stops at the battle, Right still held through
# it; after the blow that wins it, Right held on walks no further.
xdotool keydown Right
sleep 3
xdotool key Return
sleep 1
xdotool keyup Right
field
same "$work/field.png" "$work/snaps/15enter.png" || fail "the held key walked on past the battle"

# A window over the field's right half: what the game's window moves out
# from under it at a step right is not the server's to move, and is sent.
read -r gx gy < <(xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $NF}
  /Absolute upper-left Y/ {print x, $NF}')
xmessage -geometry "200x380+$((gx + 280))+$((gy + 20))" "on top" &
cover=$!
until xdotool search --name '^xmessage$' >/dev/null 2>&1; do sleep 0.1; done
sleep 0.5
xdotool key --delay 300 Right Right Right
field
convert "$work/field.png" -crop 280x416+0+0 +repage "$work/left.png"
convert "$work/snaps/covered.png" -crop 280x416+0+0 +repage "$work/want.png"
same "$work/left.png" "$work/want.png" || fail "a step under a window on top left a stale strip"
kill "$cover"
wait "$cover" 2>/dev/null || true
xdotool key --delay 300 Down Down Down Up Left Right Down
field
same "$work/field.png" "$work/snaps/around.png" ||
  fail "steps every way did not show the script's field"
[[ -s "$work/game.err" ]] && fail "the game said: $(cat "$work/game.err")"
end_game
echo "hold_walk: ok (1 s held: $walked steps)"
