# The author's kit in a real window: --map starts the game where asked, and
# --watch shows a rebuilt archive at once with the hero where he stood. Each
# window's field is compared pixel for pixel with morvask-script's picture
# of the same start.
source "$(dirname "$0")/common.bash"
source "$SOURCE/scripts/xvfb.bash"
source "$(dirname "$0")/xwindow.bash"
window_test

# The example's texts alone: its music takes long to make and is not looked at.
mkdir "$work/src"
cp -r "$SOURCE/docs/example/archive" "$work/src/"
# Built, with warnings about the sound files left out.
build() { "$BUILD/lla" build "$work/src" "$work/data" >/dev/null || (($? == 1)); }
build || fail "the example does not build"
start=(--map Map1 --at 4,3 --level 2 --weapon 5,ぼう)

# The field as morvask-script draws it for the same start: the window's
# field is the first 480 × 416 pixels of its client area.
expected() {
  printf 'snap %s\n' "$work/$1.png" |
    "$BUILD/morvask-script" --data "$work/data" --seed 1 --no-sound "${start[@]}" >/dev/null
}
field_is() {
  import -window "$id" "$work/window.png" &&
    convert "$work/window.png" -crop 480x416+0+0 +repage "$work/field.png" &&
    [[ $(compare -metric AE "$work/field.png" "$work/$1.png" null: 2>&1) == 0 ]]
}

start_xvfb "$work" || fail "no X server"
SDL_AUDIODRIVER=dummy timeout 120 "$BUILD/morvask" --data "$work/data" --watch "${start[@]}" \
  2>"$work/game.err" &
game=$!
wait_window "$game" "$work/game.err"
expected before
eventually "the window does not start where --map asked: $(cat "$work/game.err")" field_is before

# Water above the hero, rebuilt into the folder the game plays.
sed -i '3s/^ihaaaaaaaahi$/ihaajaaaaahi/' "$work/src/archive/Map1.txt"
build || fail "the changed example does not build"
expected after
eventually "no reload said on stderr: $(cat "$work/game.err")" \
  grep -q 'reloaded Morvask.dat; the hero stays at (4, 3) on "Map1"' "$work/game.err"
eventually "the window does not show the change with the hero in place" field_is after
cmp -s "$work/before.png" "$work/after.png" && fail "the change is not in the picture"
# One build is one change to the game: the new folder takes OUT's place
# whole, so the game reloads once, not once per file.
sleep 1
expect_eq "$(grep -c 'reloaded Morvask.dat' "$work/game.err")" 1 "reloads for one build"
cp "$work/window.png" "${AUTHOR_WINDOW_SHOT:-/dev/null}"

# A broken archive keeps the old adventure playing.
printf 'LLA' >"$work/data/Morvask.dat.new" && mv "$work/data/Morvask.dat.new" "$work/data/Morvask.dat"
eventually "no failed reload said: $(cat "$work/game.err")" \
  grep -q 'the changed Morvask.dat was not loaded' "$work/game.err"
field_is after || fail "a failed reload changed the picture"
running "$game" || fail "the game ended on a broken archive"
end_game

echo "author window: ok"
