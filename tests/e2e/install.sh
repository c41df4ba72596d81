# `make install` into a prefix with a space in it: exactly the expected files,
# a desktop entry that validates, icons grown pixel by pixel from the hero,
# the game started through the bin link finding its data; `make uninstall`
# takes it all away again. Then the same staged under DESTDIR.
source "$(dirname "$0")/common.bash"
source "$SOURCE/scripts/xvfb.bash"
source "$(dirname "$0")/xwindow.bash"
window_test

# The build is up to date when tests run; a make above us must not lend its
# job server to this one.
run_make() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -C "$SOURCE" BUILD="$BUILD" "$@"; }
installed() { (cd "$1" && find . \( -type f -o -type l \) | sort); }

expected='./bin/morvask
./lib/morvask/Morvask/Morvask.dat
./lib/morvask/Morvask/battle.wav
./lib/morvask/Morvask/castle.mid
./lib/morvask/Morvask/cave.mid
./lib/morvask/Morvask/door.wav
./lib/morvask/Morvask/ending.wav
./lib/morvask/Morvask/field.mid
./lib/morvask/Morvask/inn.wav
./lib/morvask/Morvask/levelup.wav
./lib/morvask/Morvask/town.mid
./lib/morvask/morvask
./share/applications/morvask.desktop
./share/icons/hicolor/128x128/apps/morvask.png
./share/icons/hicolor/32x32/apps/morvask.png
./share/icons/hicolor/64x64/apps/morvask.png'
expected=$(sort <<<"$expected")  # in the order the listing sorts in here

prefix="$work/pre fix"
run_make install PREFIX="$prefix" >"$work/install.log" || fail "make install: $(cat "$work/install.log")"
run_make install PREFIX="$prefix" >"$work/install.log" || fail "make install again: $(cat "$work/install.log")"
expect_eq "$(installed "$prefix")" "$expected" "installed files"
expect_eq "$(readlink "$prefix/bin/morvask")" ../lib/morvask/morvask "bin link"
cmp -s "$prefix/lib/morvask/Morvask/Morvask.dat" "$BUILD/Morvask/Morvask.dat" || fail "archive differs"

entry="$prefix/share/applications/morvask.desktop"
desktop-file-validate "$entry" || fail "desktop entry does not validate"
grep -qx "Exec=\"$prefix/bin/morvask\"" "$entry" || fail "Exec line: $(grep Exec "$entry")"

icons="$prefix/share/icons/hicolor"
for size in 32 64 128; do
  expect_eq "$(identify -format '%wx%h' "$icons/${size}x$size/apps/morvask.png")" "${size}x$size" "icon size"
done
# Nearest neighbour: each larger icon is the small one's pixels repeated.
for size in 64 128; do
  convert "$icons/32x32/apps/morvask.png" -sample "${size}x$size" "$work/grown.rgb"
  convert "$icons/${size}x$size/apps/morvask.png" "$work/icon.rgb"
  cmp -s "$work/grown.rgb" "$work/icon.rgb" || fail "the $size icon is not the hero grown by whole pixels"
done

# Started through the link from elsewhere, the game finds its data folder:
# Space brings up the field.
start_xvfb "$work" || fail "no X server"
cd "$work"
start_game_window 60 "$prefix/bin/morvask"
xdotool key space
field_shown() {
  import -window "$id" "$work/field.png" && (($(count "$work/field.png" 480x400+0+0 F0F0F0) < 19200))
}
eventually "Space did not bring up the field of the installed game: $(cat "$work/game.err")" field_shown
end_game

run_make uninstall PREFIX="$prefix" >/dev/null || fail "make uninstall"
expect_eq "$(installed "$prefix")" "" "files left after uninstall"
[[ ! -e "$prefix/lib/morvask" ]] || fail "lib/morvask left after uninstall"

# Staged for a package: everything under DESTDIR, naming the final prefix.
stage="$work/stage"
run_make install DESTDIR="$stage" PREFIX=/opt/morvask >/dev/null || fail "make install with DESTDIR"
expect_eq "$(installed "$stage/opt/morvask")" "$expected" "staged files"
grep -qx 'Exec=/opt/morvask/bin/morvask' "$stage/opt/morvask/share/applications/morvask.desktop" ||
  fail "staged Exec line"
run_make uninstall DESTDIR="$stage" PREFIX=/opt/morvask >/dev/null || fail "make uninstall with DESTDIR"
expect_eq "$(installed "$stage")" "" "staged files left after uninstall"

# An empty PREFIX is refused by both before anything is written: install
# would use another prefix than uninstall.
for target in install uninstall; do
  set +e; run_make "$target" PREFIX= DESTDIR="$work/empty" >/dev/null 2>"$work/err"; rc=$?; set -e
  expect_eq "$rc:$(grep -c 'PREFIX must be an absolute path' "$work/err")" 2:1 "$target with PREFIX="
done
[[ ! -e "$work/empty" ]] || fail "install with an empty PREFIX wrote"

# Uninstall removes only what still is what was installed: a changed file
# is kept and named, and a data folder replaced by a link is never reached.
prefix="$work/again"
run_make install PREFIX="$prefix" >/dev/null
printf 'edited' >>"$prefix/lib/morvask/Morvask/Morvask.dat"
out=$(run_make uninstall PREFIX="$prefix")
grep -qxF -- "-- Kept (not what was installed): $prefix/lib/morvask/Morvask/Morvask.dat" <<<"$out" ||
  fail "changed file not named: $out"
expect_eq "$(installed "$prefix")" ./lib/morvask/Morvask/Morvask.dat "left after a changed file"
rm -r "$prefix"
run_make install PREFIX="$prefix" >/dev/null
mkdir "$work/mine" && cp "$prefix"/lib/morvask/Morvask/* "$work/mine"
rm -r "$prefix/lib/morvask/Morvask" && ln -s "$work/mine" "$prefix/lib/morvask/Morvask"
run_make uninstall PREFIX="$prefix" >/dev/null
expect_eq "$(find "$work/mine" -type f | wc -l)" 10 "files of a linked data folder after uninstall"

# A file of the user's own where the bin link goes: install refuses before
# writing anything, and names it.
prefix="$work/own"
mkdir -p "$prefix/bin" && printf 'mine' >"$prefix/bin/morvask"
set +e; run_make install PREFIX="$prefix" >"$work/out" 2>&1; rc=$?; set -e
[[ $rc != 0 ]] || fail "install over the user's own bin/morvask succeeded"
grep -qF "  $prefix/bin/morvask" "$work/out" || fail "the user's file not named: $(cat "$work/out")"
expect_eq "$(cat "$prefix/bin/morvask"):$(installed "$prefix")" "mine:./bin/morvask" "after a refused install"

# Uninstall finds the install's record however PREFIX and DESTDIR are spelt.
cd "$work"
while read -r idest iprefix udest uprefix; do
  run_make install DESTDIR="$idest" PREFIX="$iprefix" >/dev/null || fail "install $idest $iprefix"
  run_make uninstall DESTDIR="$udest" PREFIX="$uprefix" >"$work/out" 2>&1 ||
    fail "uninstall $udest $uprefix after install $idest $iprefix: $(cat "$work/out")"
  expect_eq "$(installed "$work/spelt")" "" "left after uninstall $udest $uprefix"
done <<EOF
$work/spelt /opt/m $work/spelt /opt/m/
$work/spelt /opt//m/ $work/spelt/ /opt/m
$work/spelt /opt/m $work/./spelt// /opt/./m
EOF
echo "install: ok"
