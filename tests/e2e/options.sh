# The window's command line and start-up errors: help, version, usage errors
# (exit 2), --data, and the stderr line naming the archive the game tried,
# alone when no box can be shown (error_box.sh has the box).
source "$(dirname "$0")/common.bash"

# Runs the game with no display able to show a box; sets out, err, rc.
run() {
  rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 20 "$game_exe" "$@" >"$work/out" 2>"$work/err" || rc=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}
game_exe="$BUILD/morvask"

run --help
expect_eq "$rc" 0 "--help exit status"
for text in "usage: morvask" Space "arrow keys" Enter Backspace F11 Alt+Enter Gamepad D-pad Start \
  "Data folder: $(cd "$BUILD" && pwd -P)/Morvask" "--data DIR" --version "For authors" "--map NAME" \
  "--at X,Y" "--level N" "--weapon POWER,NAME" --watch; do
  [[ "$out" == *"$text"* ]] || fail "--help does not mention $text: $out"
done
run --version
expect_eq "$rc" 0 "--version exit status"
[[ "$out" =~ ^morvask\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version: $out"

for args in "--fullscreen" "-x" "stray" "--data" "--data $work/none" "--at 1,2" "--map" \
  "--map Town --level x"; do
  # shellcheck disable=SC2086
  run $args
  expect_eq "$rc" 2 "exit status for [$args]"
  expect_eq "$out" "" "stdout for [$args]"
  [[ "$err" == "morvask: "*$'\n'"usage: morvask "* ]] || fail "usage error for [$args]: $err"
done

# A folder named by a path longer than the system takes is not "no such folder".
long=$work$(printf '/%.0s' {1..4100})
run --data "$long"
[[ $rc == 2 && $err == "morvask: --data $long: File name too long"$'\n'* ]] || fail "long --data: $err"
set +e; out=$("$BUILD/morvask-script" --data "$long" </dev/null); rc=$?; set -e
expect_eq "$rc:$out" "1:{\"error\":\"$long: File name too long\"}" "long --data of the runner"

# Start-up errors, with no box: one line naming the file tried.
mkdir -p "$work/empty" "$work/damaged" "$work/elsewhere/bin" "$work/cwd"
run --data "$work/empty"
expect_eq "$rc" 1 "exit status without an archive"
expect_eq "$err" "morvask: $work/empty/Morvask.dat: ファイル Morvask.dat は開けません." "no archive"
printf 'LLA' >"$work/damaged/Morvask.dat"
run "--data=$work/damaged"
expect_eq "$rc" 1 "exit status with a damaged archive"
expect_eq "$err" "morvask: $work/damaged/Morvask.dat: ストリームからの読み込みエラー." "damaged archive"
# No data folder beside the game: it looked in the current folder.
cp "$BUILD/morvask" "$work/elsewhere/bin/"
game_exe="$work/elsewhere/bin/morvask"
(cd "$work/cwd" && run)
err=$(cat "$work/err")
expect_eq "$err" "morvask: $work/cwd/Morvask.dat: ファイル Morvask.dat は開けません." "no data folder"

echo "options: ok"
