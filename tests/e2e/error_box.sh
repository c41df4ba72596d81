# The error box in a real window: the message in Japanese beside the stop
# icon and OK; at start-up it comes alone and OK ends the game; in a game it
# comes over the window, which takes no input meanwhile, closes with Return
# or a click on OK, and the game goes on; the game can still be ended.
source "$(dirname "$0")/common.bash"
source "$SOURCE/scripts/xvfb.bash"
source "$(dirname "$0")/xwindow.bash"

xvfb=
game=
# KEEP_SHOTS=DIR keeps the screenshots, to look at the boxes.
keep_shots() {
  if [[ -n "${KEEP_SHOTS:-}" ]]; then cp "$work"/*.png "$KEEP_SHOTS"/; fi
}
trap 'keep_shots; end_xvfb_run game' EXIT

# Pixels in the GEOMETRY part of a screenshot that are not white.
ink() {
  convert "$1" -crop "$2" +repage -format %c histogram:info:- |
    awk 'toupper(substr($3, 1, 7)) != "#FFFFFF" {n += $1} END {print n + 0}'
}
# The shown "Morvask" window other than the game's ($id, if any); sets $box.
box_shown() {
  local w
  box=
  for w in $(xdotool search --name '^Morvask$' 2>/dev/null); do
    [[ "$w" == "${id:-}" ]] && continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' && box=$w && return 0
  done
  return 1
}
box_gone() { ! box_shown; }
# Looks at the box in screenshot NAME: its size, the red icon, ink where the
# message goes and on the button.
check_box() {
  import -window "$box" "$work/$1.png" || fail "no screenshot of the box"
  local geometry w h
  geometry=$(xwininfo -id "$box")
  w=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
  h=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
  ((w >= 200 && w < 1024 && h >= 100 && h < 300)) || fail "$1: box of ${w}x$h"
  (($(count "$work/$1.png" 32x32+24+24 E81123) > 300)) || fail "$1: no stop icon"
  local text
  text=$(ink "$work/$1.png" "$((w - 92))x$((h - 84))+68+20")
  ((text > 300)) || fail "$1: $text pixels of text"
  (($(ink "$work/$1.png" 40x14+$((w - 76))+$((h - 28))) > 20)) || fail "$1: no OK on the button"
}

start_xvfb "$work" || fail "no X server"
export SDL_AUDIODRIVER=dummy

# At start-up, with no archive: the box alone, stderr beside it; OK ends it.
mkdir "$work/empty"
timeout 60 "$BUILD/morvask" --data "$work/empty" 2>"$work/start.err" &
game=$!
eventually "no error box at start-up: $(cat "$work/start.err")" box_shown
check_box start
timeout 20 xdotool windowfocus --sync "$box" || fail "cannot focus the error box"
xdotool key Return
rc=0
wait "$game" || rc=$?
game=
expect_eq "$rc" 1 "exit status after the box at start-up"
expect_eq "$(cat "$work/start.err")" "morvask: $work/empty/Morvask.dat: ファイル Morvask.dat は開けません." \
  "stderr beside the box"

# In a game: a step onto a cell whose event fails.
mkdir -p "$work/broken/Morvask" "$work/src"
printf 'aX' >"$work/src/Map1.txt"
printf 'X=h,Change,0,0,,x' >"$work/src/Map1Def.txt"
"$BUILD/lla" pack "$work/broken/Morvask/Morvask.dat" "$work/src" >/dev/null
timeout 120 "$BUILD/morvask" --data "$work/broken/Morvask" 2>"$work/game.err" &
game=$!
wait_window "$game" "$work/game.err"
timeout 20 xdotool windowfocus --sync "$id" || fail "cannot focus window $id"
xdotool key space
field_shown() { import -window "$id" "$work/field.png" && (($(count "$work/field.png" 480x400+0+0 F0F0F0) < 19200)); }
eventually "Space did not bring up the field" field_shown
xdotool key Right
eventually "no error box in the game: $(cat "$work/game.err")" box_shown
check_box game
expect_eq "$(cat "$work/game.err")" "morvask: 範囲チェックエラー." "stderr for the game's error"

# The game's window takes no keys while the box is up.
import -window "$id" "$work/before.png"
timeout 20 xdotool windowfocus --sync "$id" || fail "cannot focus window $id"
xdotool key Left
sleep 0.5
box_shown || fail "a key for the game closed the box"
import -window "$id" "$work/after.png"
expect_eq "$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)" 0 \
  "pixels the game changed while the box was up"

# Return closes it; the game has the keyboard again and goes on.
timeout 20 xdotool windowfocus --sync "$box" || fail "cannot focus the error box"
xdotool key Return
eventually "Return did not close the box" box_gone
# The box hands the keyboard back. SDL takes a focus X gives it only some
# 200 ms later, and a key sent meanwhile can be lost: a player would not notice.
game_focused() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$id" ]] && sleep 0.3; }
eventually "the game did not get the keyboard back" game_focused
moved() { import -window "$id" "$work/moved.png" && ! compare -metric AE "$work/after.png" "$work/moved.png" null: 2>/dev/null; }
xdotool key Left
eventually "the game did not go on after the box" moved

# The same error again, closed with a click on OK.
xdotool key Right
eventually "no second error box" box_shown
geometry=$(xwininfo -id "$box")
w=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
h=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
xdotool mousemove --window "$box" $((w - 56)) $((h - 21)) click 1
eventually "a click on OK did not close the box" box_gone
eventually "the game did not get the keyboard back after a click" game_focused

# Ending the game while a box is up ends both.
xdotool key Left Right
eventually "no third error box" box_shown
end_game
expect_eq "$(grep -c '範囲チェックエラー' "$work/game.err")" 3 "errors on stderr"
echo "error_box: ok"
