# Fullscreen on a desktop: F11 and Alt+Enter each fill the screen, the game
# draws the field at the new size with its aspect kept, and leaving gives the
# window back its size. Fullscreen is the window manager's to grant, so this
# display runs one (the plain window tests run without).
source "$(dirname "$0")/common.bash"
source "$SOURCE/scripts/xvfb.bash"
source "$(dirname "$0")/xwindow.bash"

xvfb=
wm=
game=
trap 'end_xvfb_run game wm' EXIT

start_xvfb "$work" || fail "no X server"
# The window manager keeps its files in the test's folder, not the user's.
HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
  openbox --sm-disable >"$work/wm.log" 2>&1 &
wm=$!
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
eventually "the window manager did not start: $(cat "$work/wm.log")" wm_ready

SDL_AUDIODRIVER=dummy timeout 60 "$BUILD/morvask" 2>"$work/game.err" &
game=$!
wait_window "$game" "$work/game.err"
timeout 20 xdotool windowfocus --sync "$id" || fail "cannot focus window $id"
xdotool key space
field_shown() {
  import -window "$id" "$work/field.png" && (($(count "$work/field.png" 480x400+0+0 F0F0F0) < 19200))
}
eventually "Space did not bring up the field" field_shown

screen=$(xwininfo -root | awk '/^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print w "x" h}')
sized() { [[ $(window_size) == "$1" ]]; }
for chord in F11 alt+Return; do
  xdotool key "$chord"
  eventually "$chord did not fill the screen: $(window_size)" sized "$screen"
  # The field fits the taller screen with button-face bars on both sides,
  # the black status panel along the bottom.
  fitted() {
    import -window "$id" "$work/full.png" &&
      (($(count "$work/full.png" 100x600+0+0 F0F0F0) == 60000)) &&
      (($(count "$work/full.png" 100x600+924+0 F0F0F0) == 60000)) &&
      (($(count "$work/full.png" 1024x40+0+720 000000) > 30000))
  }
  eventually "the field was not drawn fitted to the screen after $chord" fitted
  xdotool key "$chord"
  eventually "leaving fullscreen did not give back the window's size: $(window_size)" sized 480x497
done
[[ -s "$work/game.err" ]] && fail "the game said: $(cat "$work/game.err")"
end_game
echo "fullscreen: ok"
