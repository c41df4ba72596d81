# morvask.exe under Wine, unzipped into a folder named in Japanese with
# spaces: its window shows the title, and after Space and a walk its picture
# is pixel for pixel what morvask-script's snap-window draws on Linux with
# the same keys. F11 covers the screen and gives the window back. The face
# note goes under %LOCALAPPDATA%\Morvask; nothing is written into the data
# folder.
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

# The Linux pictures: the title a second after the start, then Space and a
# walk through the village (no encounters there).
keys="space right right down"
snap() {
  { echo "wait 1100"; for k in $2; do echo "$k"; done; echo "snap-window $work/$1.png"; } |
    "$NATIVE_BUILD/morvask-script" --data "$NATIVE_BUILD/Morvask" --seed 1 --no-sound >/dev/null
}
snap title ""
snap walk "$keys"
before=$(cd "$game_dir/Morvask" && find . -type f -exec md5sum {} + | sort)

start_xvfb "$work" || fail "no X server"
wine "$game_dir/morvask.exe" 2>"$work/game.err" &
game=$!
wait_windows_window "$work/game.err"
shows "$work/title.png" || fail "the window does not show the title as Linux does (see $work)"
timeout 20 xdotool windowfocus --sync "$id" || fail "cannot focus window $id"
for k in $keys; do
  [[ $k == space ]] || k=${k^}  # the X key names: space, Right, Down
  xdotool key "$k"
  sleep 0.3
done
shows "$work/walk.png" ||
  fail "after $keys the window differs from snap-window in $(compare -metric AE "$work/shown.png" "$work/walk.png" null: 2>&1) pixels"

sized() { [[ $(window_size) == "$1" ]]; }
xdotool key F11
eventually "F11 did not cover the screen: $(window_size)" sized 1024x768
xdotool key F11
eventually "F11 again did not give the window back: $(window_size)" sized \
  "$(identify -format %wx%h "$work/walk.png")"

after=$(cd "$game_dir/Morvask" && find . -type f -exec md5sum {} + | sort)
expect_eq "$after" "$before" "the data folder after a game"
memo=$(ls "$WINEPREFIX"/drive_c/users/*/AppData/Local/Morvask/faces 2>/dev/null | head -1)
[[ -n "$memo" ]] || fail "no face note under %LOCALAPPDATA%\\Morvask"
echo "window: the title and the walk ($keys) as on Linux, fullscreen and back; face note in $memo"
