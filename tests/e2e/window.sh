# The game in a real window on a private X server: its size, the title screen
# coming up, a key press, sleeping while idle, a clean end on SIGTERM, and the
# message a player gets with no display at all.
source "$(dirname "$0")/common.bash"
source "$SOURCE/scripts/xvfb.bash"

xvfb=
game=
trap 'end_xvfb_run game' EXIT

# Pixels of colour HEX (RRGGBB) in the GEOMETRY part of a screenshot.
count() {
  convert "$1" -crop "$2" +repage -format %c histogram:info:- |
    awk -v c="#$3" 'toupper(substr($3, 1, 7)) == c {n += $1} END {print n + 0}'
}
shot() { import -window "$id" "$work/$1.png"; }

# No display: one line saying so, not a hang and not a window elsewhere. The
# runtime dir is what a login session has; without it the Wayland library
# adds a complaint of its own.
mkdir -m 700 "$work/runtime"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" \
  SDL_AUDIODRIVER=dummy timeout 20 "$BUILD/morvask" >/dev/null 2>"$work/nodisplay.err"
rc=$?
set -e
expect_eq "$rc" 1 "exit status without a display"
expect_eq "$(wc -l <"$work/nodisplay.err")" 1 "stderr lines without a display"
grep -qi display "$work/nodisplay.err" || fail "message without a display: $(cat "$work/nodisplay.err")"

start_xvfb "$work" || fail "no X server"

SDL_AUDIODRIVER=dummy timeout 60 "$BUILD/morvask" 2>"$work/game.err" &
game=$!

# The window exists hidden before its first frame, so wait for it to be shown.
viewable() {
  id=$(xdotool search --name '^Morvask$' 2>/dev/null | head -1)
  [[ -n "$id" ]] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'
}
not_shown_at=$(date +%s%N)
deadline=$((SECONDS + 45))
while :; do
  checked_at=$(date +%s%N)
  viewable && break
  not_shown_at=$checked_at
  kill -0 "$game" 2>/dev/null || fail "the game ended before showing its window on $DISPLAY: $(cat "$work/game.err")"
  ((SECONDS < deadline)) || fail "no Morvask window within 45 s: $(cat "$work/game.err")"
  sleep 0.05
done
shot start || fail "no screenshot of window $id"
# The title waits one second from the window being shown. Only a screenshot
# finished well inside that second can tell whether the title is missing.
prompt=$((($(date +%s%N) - not_shown_at) < 700000000))

pid=$(xdotool getwindowpid "$id")
expect_eq "$(awk '{print $4}' "/proc/$pid/stat")" "$game" "the window's process is the game we started"
geometry=$(xwininfo -id "$id")
expect_eq "$(awk '/^ *Width:/ {print $2}' <<<"$geometry")x$(awk '/^ *Height:/ {print $2}' <<<"$geometry")" \
  480x497 "client size"

# First frame: the maker's name, black on the light grey form.
maker_bg=$(count "$work/start.png" 480x56+0+160 F0F0F0)
maker_ink=$(count "$work/start.png" 480x56+0+160 000000)
((maker_bg > 15000 && maker_ink > 1000)) || fail "maker text at start: $maker_ink black on $maker_bg grey"
navy_start=$(count "$work/start.png" 480x90+0+200 000080)
if ((prompt)); then
  expect_eq "$navy_start" 0 "navy title pixels in the first screenshot"
fi

deadline=$((SECONDS + 30))
until shot title && (($(count "$work/title.png" 480x90+0+200 000080) > 500)); do
  ((SECONDS < deadline)) || fail "the navy title did not appear"
  sleep 0.3
done

# Waiting for a key, the game sleeps in the event wait: no CPU at all, and
# no thread wakes (a look for pads every few seconds would). The title's
# timer may still wake once when it is let go.
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
wakeups() { cat /proc/"$pid"/task/*/status | awk '/ctxt_switches:/ {n += $2} END {print n}'; }
sleep 1.5
before=$(ticks)
woken=$(wakeups)
sleep 7
idle=$(($(ticks) - before))
woken=$(($(wakeups) - woken))
((idle <= 2)) || fail "busy while idle on the title: $idle ticks in 7 s"
((woken <= 1)) || fail "woken while idle on the title: $woken times in 7 s"

timeout 20 xdotool windowfocus --sync "$id" || fail "cannot focus window $id"
xdotool key space
deadline=$((SECONDS + 30))
until shot field && (($(count "$work/field.png" 480x400+0+0 F0F0F0) < 19200)); do
  ((SECONDS < deadline)) || fail "Space did not bring up the field"
  sleep 0.3
done

kill -TERM "$pid"
deadline=$((SECONDS + 20))
while [[ -e "/proc/$pid" ]]; do
  ((SECONDS < deadline)) || fail "still running 20 s after SIGTERM"
  sleep 0.1
done
set +e
wait "$game"
rc=$?
set -e
game=
expect_eq "$rc" 0 "exit status after SIGTERM"

if ((!prompt)); then echo "window: note: first screenshot too late to see the title still missing"; fi
echo "window: ok (idle: $idle ticks, $woken wake-ups in 7 s)"
