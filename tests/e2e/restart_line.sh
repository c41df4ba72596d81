# After a death and once the credits have rolled, the window says over the
# field that Space starts again, and Space takes the line away. Each picture
# is the window whole, compared with morvask-script's of the same game.
source "$(dirname "$0")/common.bash"
source "$SOURCE/scripts/xvfb.bash"
source "$(dirname "$0")/xwindow.bash"
window_test

# The ending to the left of the start, a dragon that kills at one blow to the right.
mkdir -p "$work/game/Morvask" "$work/src"
printf 'EaD\r\n' >"$work/src/Map1.txt"
printf 'DefX=1\r\nDefY=0\r\nD=a,Enemy,dragon\r\nE=a,Ending\r\n' >"$work/src/Map1Def.txt"
printf 'dragon=p,100,16,50,1\r\n' >"$work/src/Enemy.txt"
"$BUILD/lla" pack "$work/game/Morvask/Morvask.dat" "$work/src" >/dev/null

# The window after KEYS (one a line), as morvask-script paints it.
snap() {
  { cat; echo "snap-window $work/$1.png"; } |
    "$BUILD/morvask-script" --data "$work/game/Morvask" --no-sound >/dev/null
}
printf 'space\nright\nenter\n' | snap died
printf 'space\nright\nenter\nspace\n' | snap again
printf 'space\nright\nenter\nspace\nleft\nwait 60000\n' | snap credits
printf 'space\nright\nenter\nspace\nleft\nwait 60000\nspace\n' | snap again2
# The line is there: white on a black box low over the field, where the
# next game shows none.
(($(count "$work/died.png" 480x60+0+356 FFFFFF) > 100)) || fail "no line in the script's picture"

start_xvfb "$work" || fail "no X server"
start_game_window 120 "$BUILD/morvask" --data "$work/game/Morvask"

shows() {
  import -window "$id" "$work/window.png" &&
    [[ $(compare -metric AE "$work/window.png" "$work/$1.png" null: 2>&1) == 0 ]]
}
xdotool key space Right Return
eventually "after the death the window is not the script's picture" shows died
xdotool key space
eventually "Space did not take the line away" shows again
(($(count "$work/window.png" 480x60+0+356 FFFFFF) == 0)) || fail "white left where the line was"
xdotool key Left
# The credits roll for about half a minute.
deadline=$((SECONDS + 60))
until shows credits; do
  ((SECONDS < deadline)) || fail "after the credits the window is not the script's picture"
  sleep 1
done
xdotool key space
eventually "Space did not start again after the credits" shows again2
[[ -s "$work/game.err" ]] && fail "the game said: $(cat "$work/game.err")"
end_game
echo "restart_line: ok"
