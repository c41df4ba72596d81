# `lla build` as an author meets it: the example adventure's UTF-8 sources
# made into a data folder with a clean check, then each mistake authors make,
# each named by its own message with file, line and column.
source "$(dirname "$0")/common.bash"
example="$SOURCE/docs/example"

# Builds SRC into OUT; sets out (stdout and stderr) and rc.
build() {
  rc=0
  out=$("$BUILD/lla" build "$1" "$2" 2>&1) || rc=$?
}

build "$example" "$work/quest/Morvask"
expect_eq "$rc $out" "0 " "the example builds clean"
for f in Morvask.dat town.mid field.mid inn.wav ending.wav battle.wav; do
  [[ -s "$work/quest/Morvask/$f" ]] || fail "the example's $f was not made"
done

# One mistake at a time, in a fresh copy of the texts (the music takes long
# to make, and the check's word on its missing files is not looked at):
# ENTRY, the sed script, the message.
mistake() {
  local entry=$1 script=$2 expected=$3
  rm -rf "$work/src" "$work/out"
  mkdir "$work/src"
  cp -r "$example/archive" "$work/src/"
  sed -i "$script" "$work/src/archive/$entry"
  build "$work/src" "$work/out"
  [[ $out == *"$expected"* ]] || fail "$entry [$script]: expected [$expected] in: $out"
}
mistake Map1Def.txt '$a D=h,Se,inn.wav,Chnage,,,a' \
  'Map1Def.txt:7:16: error: "Chnage" is not a command: did you mean "Change"?'
expect_eq "$rc" 2 "exit status with errors"
[[ $out == *$'\n1 error (1 place can strand a player or stop the game), '[0-9]*' warnings' ]] ||
  fail "closing line: $out"
mistake Map1Def.txt 's/Jump,Map2,4,1/Jump,Nowhere,4,1/' \
  'Map1Def.txt:6:10: error: "Jump" to "Nowhere": no such map ("Nowhere.txt")'
mistake Map2Def.txt 's/Jump,Map1,6,5/Jump,Map1,0,0/' \
  'Map2Def.txt:5:5: error: "Jump" lands on (0, 0) of "Map1", on a blocking cell (chip 9): the hero is put back at the coordinates they came from, and (4, 1) is on a blocking cell (chip 8) of "Map1": the hero would be stranded'
mistake Map1Def.txt 's/Jump,Map2,4,1/Jump,Map2,4/' \
  'Map1Def.txt:6:5: error: "Jump" to "Map2" has one coordinate, "4"'
mistake Map2Def.txt '$a C=h,Change,7,3,' \
  'Map2Def.txt:8:5: error: "Change" takes a column, a row and a cell byte (Change,X,Y,C)'
mistake Enemy.txt 's/5,3,1,3/5,3,1,3,7,7/' \
  'Enemy.txt:1:16: warning: enemy "スライム" has 6 numbers after its look; it takes four'
mistake Enemy.txt 's/5,3,1,3/5,3,1/' \
  'Enemy.txt:1:13: warning: enemy "スライム" has 3 numbers after its look; it takes four'
mistake Map1.txt '4s/ahi$/a/' 'Map1.txt:4:11: warning: row 3 is 10 cells long and the map 12 wide'
mistake Map1Def.txt '3s/むら"/むら/' \
  'Map1Def.txt:3:22: warning: the double quote opened here closes only at column 35'
mistake Map1Def.txt '3s/"やじるし キー で あるく"/"やじるし キー で あるく/' \
  'Map1Def.txt:3:36: warning: the double quote opened here is never closed'

# Sources as Windows editors write them: a byte-order mark and CR LF pass
# without a word; the archive holds neither the mark nor a changed line.
mistake Map1Def.txt '' ''
plain="$rc $out"
mistake Map1Def.txt '1s/^/\xEF\xBB\xBF/; s/$/\r/' ''
expect_eq "$rc $out" "$plain" "a byte-order mark and CR LF"
"$BUILD/lla" extract "$work/out/Morvask.dat" Map1Def.txt | head -c 8 | od -c | grep -q 'D   e   f' ||
  fail "the byte-order mark was packed"

# Two entries equal but for letter case: the same warning and status from
# build and check.
mistake Map2.txt '' ''
cp "$work/src/archive/Map2.txt" "$work/src/archive/map2.txt"
build "$work/src" "$work/out"
[[ $out == *'entry "map2.txt": warning: hidden by the earlier entry "Map2.txt"'* ]] ||
  fail "case-duplicate entry: $out"
# pack's own word on the name goes to stderr; the findings are the same.
built=$("$BUILD/lla" build "$work/src" "$work/out" 2>/dev/null) && brc=0 || brc=$?
checked=$("$BUILD/lla" check --content "$work/out/Morvask.dat" "$work/out") && crc=0 || crc=$?
expect_eq "$brc $built" "$crc $checked" "build and check on a case-duplicate entry"
expect_eq "$brc" 1 "exit status with a case-duplicate entry"

# A character Shift-JIS cannot hold stops the build where it stands, with
# nothing written.
mistake Map1Def.txt '3s/ちいさな/ちいさな😀/' \
  "lla: $work/src/archive/Map1Def.txt:3:27: U+1F600 GRINNING FACE cannot be written in Shift-JIS; nothing was written"
expect_eq "$rc" 2 "exit status for a character Shift-JIS cannot hold"
[[ ! -e "$work/out" ]] || fail "a failed build wrote $(ls -A "$work/out")"

# Built again, only what changed is written: a note list or a sound file
# that did not change keeps the old build's file (the same inode), so a
# watching game has one change to see, not one per file.
mkdir "$work/again"
cp -r "$example/archive" "$example/music" "$work/again/"
mkdir "$work/again/sound"
printf 'RIFF' >"$work/again/sound/door.wav"
build "$work/again" "$work/quest/Morvask"
inode() { stat -c %i "$work/quest/Morvask/$1"; }
made=$(inode inn.wav):$(inode town.mid):$(inode door.wav)
printf '\n' >>"$work/again/music/town.mid.txt"
build "$work/again" "$work/quest/Morvask"
((rc < 2)) || fail "the build again: $out"
expect_eq "$(inode inn.wav):$(inode door.wav)" "${made%:*:*}:${made##*:}" "unchanged files kept"
[[ $(inode town.mid) != "$(echo "$made" | cut -d: -f2)" ]] || fail "a changed note list not made again"
cmp -s "$work/quest/Morvask/town.mid" "$work/quest/Morvask/field.mid" && fail "town.mid is wrong"

echo "lla build: ok"
