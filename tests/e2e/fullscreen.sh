# Fullscreen: F11 and Alt+Enter each fill the screen, with a window manager
# (which grants it) and without one (the window covers the screen itself).
# The whole window, field and panel, shows blown up by the largest whole
# factor that fits, centred on black, pixel for pixel the window scaled;
# leaving gives the window back its size and place.
source "$(dirname "$0")/common.bash"
source "$SOURCE/scripts/xvfb.bash"
source "$(dirname "$0")/xwindow.bash"

xvfb=
wm=
game=
trap 'end_xvfb_run game wm' EXIT

# place: the window's top-left on the screen.
place() { xwininfo -id "$id" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4} END {print x "," y}'; }
sized() { [[ $(window_size) == "$1" ]]; }
placed() { [[ $(place) == "$1" ]]; }
# Pixels that differ between two pictures of the same size.
differ() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# check SCREEN FACTOR WM: one display, with openbox when WM is 1.
check() {
  local screen=$1 factor=$2 with_wm=$3
  XVFB_SCREEN=${screen}x24 start_xvfb "$work" || fail "no X server"
  if ((with_wm)); then
    # The window manager keeps its files in the test's folder, not the user's.
    HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
      openbox --sm-disable >"$work/wm.log" 2>&1 &
    wm=$!
    wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
    eventually "the window manager did not start: $(cat "$work/wm.log")" wm_ready
  fi
  SDL_AUDIODRIVER=dummy timeout 60 "$BUILD/morvask" 2>"$work/game.err" &
  game=$!
  wait_window "$game" "$work/game.err"
  timeout 20 xdotool windowfocus --sync "$id" || fail "cannot focus window $id"
  xdotool key space
  field_shown() {
    import -window "$id" "$work/field.png" && (($(count "$work/field.png" 480x400+0+0 F0F0F0) < 19200))
  }
  eventually "Space did not bring up the field" field_shown
  local before w=$((480 * factor)) h=$((497 * factor))
  before=$(place)
  local left=$(((${screen%x*} - w) / 2)) top=$(((${screen#*x} - h) / 2))
  convert "$work/field.png" -scale "$((factor * 100))%" "$work/scaled.png"
  for chord in F11 alt+Return; do
    xdotool key "$chord"
    eventually "$chord did not fill the screen $screen: $(window_size)" sized "$screen"
    shown() {
      import -window root "$work/full.png" &&
        convert "$work/full.png" -crop "${w}x${h}+${left}+${top}" +repage "$work/middle.png" &&
        (($(differ "$work/middle.png" "$work/scaled.png") == 0))
    }
    eventually "after $chord the window was not shown ${factor}x at $left,$top: $(differ "$work/middle.png" "$work/scaled.png") pixels differ" shown
    local black
    black=$(($(count "$work/full.png" "${screen}+0+0" 000000) - $(count "$work/middle.png" "${w}x${h}+0+0" 000000)))
    expect_eq "$black" "$((${screen%x*} * ${screen#*x} - w * h))" "black pixels around the window after $chord"
    xdotool key "$chord"
    eventually "leaving fullscreen did not give back the window's size: $(window_size)" sized 480x497
    eventually "leaving fullscreen did not give back the window's place: $(place)" placed "$before"
  done
  [[ -s "$work/game.err" ]] && fail "the game said: $(cat "$work/game.err")"
  end_game
  if ((with_wm)); then kill "$wm" && wait "$wm" || true; fi
  wm=
  stop_xvfb
}

check 1280x1024 2 0
check 1024x768 1 1
echo "fullscreen: ok"
