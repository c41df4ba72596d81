# morvask.exe under Wine with a damaged archive: the game's error box comes
# alone, with the stop icon, the message and OK, as on Linux; Return closes
# it and ends the game with status 1.
source "$SOURCE/tests/e2e/common.bash"
source "$SOURCE/scripts/xvfb.bash"
source "$SOURCE/tests/e2e/xwindow.bash"
source "$(dirname "$0")/wine.bash"
source "$(dirname "$0")/package.bash"
xvfb=
game=
trap 'end_wine; end_xvfb_run game' EXIT
wine_prefix "$work"
unzip_package

# The archive cut off inside its list of entries.
dat="$game_dir/Morvask/Morvask.dat"
head -c 40 "$dat" >"$work/cut.dat"
mv "$work/cut.dat" "$dat"
linux=$("$NATIVE_BUILD/morvask-script" --data "$game_dir/Morvask" --no-sound </dev/null 2>&1) &&
  fail "the cut archive starts on Linux"

start_xvfb "$work" || fail "no X server"
wine "$game_dir/morvask.exe" 2>"$work/game.err" &
game=$!
wait_windows_window "$work/game.err"
box=$id
# Mapped is not yet drawn: the icon comes with the box's first frame.
icon() { import -window "$box" "$work/box.png" && (($(count "$work/box.png" 32x32+24+24 E81123) > 300)); }
eventually "no stop icon in the box" icon
[[ -z "${KEEP_SHOTS:-}" ]] || cp "$work/box.png" "$KEEP_SHOTS/"
geometry=$(xwininfo -id "$box")
w=$(awk '/^ *Width:/ {print $2}' <<<"$geometry")
h=$(awk '/^ *Height:/ {print $2}' <<<"$geometry")
((w >= 200 && w < 1024 && h >= 100 && h < 300)) || fail "a box of ${w}x$h"
# Ink where the message goes: the text drawn with the bundled faces.
ink=$(convert "$work/box.png" -crop "$((w - 92))x$((h - 84))+68+20" +repage -format %c histogram:info:- |
  awk 'toupper(substr($3, 1, 7)) != "#FFFFFF" {n += $1} END {print n + 0}')
((ink > 300)) || fail "$ink pixels of text in the box"
timeout 20 xdotool windowfocus --sync "$box" || fail "cannot focus the box"
xdotool key Return
rc=0
for _ in {1..300}; do running "$game" || break; sleep 0.1; done
running "$game" && fail "Return did not end the game"
wait "$game" || rc=$?
game=
expect_eq "$rc" 1 "exit status after the box"
grep -q 'Morvask.dat' "$work/game.err" || fail "stderr names no archive: $(cat "$work/game.err")"
echo "error box: ${w}x$h with its icon; Linux says: $linux"
