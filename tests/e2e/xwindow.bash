# Finding and looking at the game's window on the private X server.

# The usual start of a window test: nothing to end yet, and the game and the
# X server ended and $work removed however the test ends.
window_test() {
  xvfb=
  game=
  trap 'end_xvfb_run game' EXIT
}

# Starts the game as COMMAND... (silent, killed after SECONDS) and focuses its
# window; sets $game and $id, its stderr in $work/game.err.
start_game_window() {
  local seconds=$1
  shift
  SDL_AUDIODRIVER=dummy timeout "$seconds" "$@" 2>"$work/game.err" &
  game=$!
  wait_window "$game" "$work/game.err"
  timeout 20 xdotool windowfocus --sync "$id" || fail "cannot focus window $id"
}

# Waits until process PID shows its "Morvask" window; sets $id. LOG is the
# game's stderr, quoted when it fails.
wait_window() {
  local pid=$1 log=$2 deadline=$((SECONDS + 45))
  until id=$(xdotool search --name '^Morvask$' 2>/dev/null | head -1) && [[ -n "$id" ]] &&
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; do
    kill -0 "$pid" 2>/dev/null || fail "the game ended before showing its window: $(cat "$log")"
    ((SECONDS < deadline)) || fail "no Morvask window within 45 s: $(cat "$log")"
    sleep 0.05
  done
}

# The window's client size as WxH.
window_size() {
  xwininfo -id "$id" | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h}'
}

# Pixels of colour HEX (RRGGBB) in the GEOMETRY part of a screenshot.
count() {
  convert "$1" -crop "$2" +repage -format %c histogram:info:- |
    awk -v c="#$3" 'toupper(substr($3, 1, 7)) == c {n += $1} END {print n + 0}'
}

# Retries CHECK (a command) until it holds, for up to 30 s.
eventually() {
  local what=$1 deadline=$((SECONDS + 30))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || fail "$what"
    sleep 0.2
  done
}

# Ends the game with SIGTERM (a quit event) and expects a clean exit.
end_game() {
  kill -TERM "$game"
  local rc=0 deadline=$((SECONDS + 30))
  while running "$game"; do
    ((SECONDS < deadline)) || fail "the game did not end within 30 s of SIGTERM"
    sleep 0.1
  done
  wait "$game" || rc=$?
  game=
  expect_eq "$rc" 0 "exit status after SIGTERM"
}
