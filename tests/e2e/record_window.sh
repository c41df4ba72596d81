# A route recorded by playing in a real window: the keys played, the seed and
# the start options go to the file when the window closes, and morvask-script
# replays it to the same place, battles and all.
source "$(dirname "$0")/common.bash"
source "$SOURCE/scripts/xvfb.bash"
source "$(dirname "$0")/xwindow.bash"
window_test
data="$BUILD/Morvask"

start_xvfb "$work" || fail "no X server"
start_game_window 120 "$BUILD/morvask" --data "$data" --record "$work/route.txt" --map Map1 --level 3
# Each step followed by enough Enter for any battle it starts; Enter while
# walking does nothing, as the recorder knows.
keys=(space)
for move in Right Right Right Right Right Up Right Right Right Right Right Down Right Right \
  Down Down Down Right Right Right; do
  keys+=("$move" Return Return Return Return Return Return)
done
xdotool key --window "$id" --delay 40 "${keys[@]}"
sleep 1
end_game

grep -q '^#! --seed [0-9]*$' "$work/route.txt" || fail "no seed: $(cat "$work/route.txt")"
grep -qx '#! --map Map1' "$work/route.txt" && grep -qx '#! --level 3' "$work/route.txt" ||
  fail "no start options: $(cat "$work/route.txt")"
grep -q '^R5 U1 R5 D1' "$work/route.txt" || fail "the moves: $(cat "$work/route.txt")"
place=$(grep '^@ ' "$work/route.txt") || fail "no place: $(cat "$work/route.txt")"
out=$("$BUILD/morvask-script" --data "$data" --no-sound --route "$work/route.txt")
read -r _ x y <<<"$place"
[[ $out == '{"route":"done",'*"\"x\":$x,\"y\":$y,"* ]] || fail "replay: $out, recorded $place"

# Never into the data folder.
set +e; out=$("$BUILD/morvask" --data "$data" --record "$data/route.txt" 2>&1); rc=$?; set -e
expect_eq "$rc" 2 "exit status for a route in the data folder"
[[ $out == *"nothing is written into the data folder"* ]] || fail "refusal: $out"
echo "record window: ok"
