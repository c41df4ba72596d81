# `lla build` against hostile sources and faults: names in Japanese, links
# out of SRC and in loops, OUT inside SRC or a link to nothing, a kill in the
# middle, a file too large to write. A build gives OUT whole or leaves it as
# it was, and leaves nothing beside it.
source "$(dirname "$0")/common.bash"
example="$SOURCE/docs/example"
lla="$BUILD/lla"

build() { rc=0; "$lla" build "$@" >"$work/out" 2>"$work/err" || rc=$?; }
err() { cat "$work/err"; }
fresh_src() { rm -rf "$work/src"; mkdir -p "$work/src/sound"; cp -r "$example/archive" "$work/src/"; }
# Nothing but OUT itself in its parent: no work folder left behind.
only_out() {
  local left; left=$(cd "$(dirname "$1")" && ls -A | grep -v "^$(basename "$1")\$" | grep -v '^src$' || true)
  expect_eq "$left" "" "$2: left beside OUT"
}

# A map named in Japanese is found by its jump: entry names are Shift-JIS.
fresh_src
mv "$work/src/archive/Map2.txt" "$work/src/archive/野原.txt"
mv "$work/src/archive/Map2Def.txt" "$work/src/archive/野原Def.txt"
sed -i 's/Jump,Map2,/Jump,野原,/' "$work/src/archive/Map1Def.txt"
mkdir "$work/o1"
build "$work/src" "$work/o1/Morvask"
# Without music, the check's warnings are of missing sounds only: exit 1.
expect_eq "$rc:$(err)" "1:" "a map named 野原"
grep -v -e 'no such file in' -e '^0 errors (nothing strands a player)' "$work/out" && fail "warnings of a build with a map named 野原"
"$lla" list "$work/o1/Morvask/Morvask.dat" | cut -f1 | iconv -f CP932 -t UTF-8 | grep -qx '野原Def.txt' ||
  fail "野原Def.txt not a Shift-JIS entry"
only_out "$work/o1/Morvask" "a clean build"
expect_eq "$(stat -c %a "$work/o1/Morvask")" "$(umask -S >/dev/null; printf '%o' $((0777 & ~$(umask))))" "OUT's mode"
# A name Shift-JIS cannot hold is an error naming the file.
printf 'x' >"$work/src/archive/😀.txt"
build "$work/src" "$work/o2"
expect_eq "$rc:$(err)" "2:lla: $work/src/archive/😀.txt: the file's name: U+1F600 GRINNING FACE cannot be written in Shift-JIS; nothing was written" "a name Shift-JIS cannot hold"
[[ ! -e "$work/o2" ]] || fail "a refused build made OUT"

# Links are never followed: out of SRC, to a system file, or round a loop.
fresh_src
printf 'secret' >"$work/outside.wav"
ln -s "$work/outside.wav" "$work/src/sound/x.wav"
ln -s /etc/hostname "$work/src/archive/Host.txt"
ln -s loop "$work/src/sound/loop"
printf 'RIFF' >"$work/src/sound/own.wav"
build "$work/src" "$work/o3"
expect_eq "$rc" 1 "links skipped: $(err)"
for l in sound/x.wav archive/Host.txt sound/loop; do
  grep -qxF "lla: $work/src/$l: warning: symbolic link skipped" "$work/err" || fail "$l: no warning: $(err)"
done
expect_eq "$(ls "$work/o3" | tr '\n' ' ')" "Morvask.dat own.wav " "what a build with links made"
"$lla" list "$work/o3/Morvask.dat" | grep -q '^Host.txt' && fail "a link to a system file was packed"

# Bad UTF-8 and NUL bytes are named as what they are, where they stand.
fresh_src
printf 'DefX=1\nIN=,Mes,"a\0b"\n' >"$work/src/archive/Map2Def.txt"
build "$work/src" "$work/o4"
expect_eq "$rc:$(err)" "2:lla: $work/src/archive/Map2Def.txt:2:11: a NUL byte, which no text may hold; nothing was written" "a NUL in a quoted text"
printf 'DefX=1\nIN=,Mes,"\xe3\x81x"\n' >"$work/src/archive/Map2Def.txt"
build "$work/src" "$work/o4"
expect_eq "$rc:$(err)" "2:lla: $work/src/archive/Map2Def.txt:2:10: not UTF-8: the bytes e3 81 are no character; nothing was written" "bad UTF-8"

# OUT inside SRC, SRC inside OUT, OUT a link to nothing, OUT holding folders:
# refused before anything is written.
fresh_src
ln -s "$work/nowhere" "$work/dangling"
mkdir -p "$work/home/docs"
while IFS='|' read -r out said; do
  build "$work/src" "$out"
  expect_eq "$rc:$(err)" "2:lla: $out: $said; nothing was written" "OUT $out"
done <<END
$work/src/archive/out|lies inside SRC ($work/src); give a folder outside it
$work/src|lies inside SRC ($work/src); give a folder outside it
$work|holds SRC ($work/src), which the build would replace
$work/dangling|a symbolic link to nothing
$work/home|holds the folder "docs", so it is no data folder
END
[[ ! -e "$work/src/archive/out" && ! -e "$work/nowhere" ]] || fail "a refused OUT was made"

# A kill while the music is made leaves the old OUT whole and nothing beside.
fresh_src
cp -r "$example/music" "$work/src/"
mkdir "$work/o5"
build "$work/src" "$work/o5/Morvask"
[[ -s "$work/o5/Morvask/battle.wav" ]] || fail "the first build made no music: $(err)"
printf 'mine' >"$work/o5/Morvask/extra.txt"
# Without the note lists kept from the first build, the music is made again.
rm -f "$work/o5/Morvask"/.*.txt
cp -r "$work/o5/Morvask" "$work/old"
sed -i 's/ちいさな/おおきな/' "$work/src/archive/Map1Def.txt"
"$lla" build "$work/src" "$work/o5/Morvask" >/dev/null 2>&1 & pid=$!
until compgen -G "$work/o5/.Morvask.lla-build-*/Morvask.dat" >/dev/null; do
  kill -0 "$pid" 2>/dev/null || fail "the build ended before it could be killed"
  sleep 0.01
done
kill -9 "$pid"; wait "$pid" || true
for _ in $(seq 100); do compgen -G "$work/o5/.Morvask*" >/dev/null || break; sleep 0.1; done
only_out "$work/o5/Morvask" "a killed build"
diff -r "$work/old" "$work/o5/Morvask" || fail "a killed build changed OUT"
# Once whole, the new build replaces it, keeping the files it did not make.
build "$work/src" "$work/o5/Morvask"
expect_eq "$rc:$(cat "$work/o5/Morvask/extra.txt")" "0:mine" "a whole build: $(err)"
cmp -s "$work/old/Morvask.dat" "$work/o5/Morvask/Morvask.dat" && fail "the new archive did not come"

# A file too large to write (a full disk) fails the build with OUT as it was.
fresh_src
head -c 300000 /dev/zero >"$work/src/sound/big.wav"
mkdir "$work/o6" && cp -r "$work/old" "$work/o6/Morvask"
set +e
(trap '' XFSZ; ulimit -f 200; "$lla" build "$work/src" "$work/o6/Morvask" >/dev/null 2>"$work/err"); rc=$?
set -e
expect_eq "$rc" 2 "a write that fails: $(err)"
grep -q "big.wav: File too large" "$work/err" || fail "the failed write not named: $(err)"
only_out "$work/o6/Morvask" "a failed build"
diff -r "$work/old" "$work/o6/Morvask" || fail "a failed build changed OUT"

echo "lla build hostile: ok"
