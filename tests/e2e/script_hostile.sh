# morvask-script and the game against hostile scripts and data folders: each
# case is a fault once found by fuzzing, with the small input that showed it.
source "$(dirname "$0")/common.bash"
script="$BUILD/morvask-script"
# A data folder from name=text pairs (ASCII texts, so no conversion).
pack_data() {
  local dir=$1; shift
  mkdir -p "$work/src-$dir" "$work/$dir"
  for pair in "$@"; do printf '%s' "${pair#*=}" >"$work/src-$dir/${pair%%=*}"; done
  "$BUILD/lla" pack "$work/$dir/Morvask.dat" "$work/src-$dir"
}

pack_data plain "Map1.txt=aaa" "Map1Def.txt=DefX=1"

# Numbers outside a command's range are usage errors, not wrapped values.
for bad in 'key 4294967328' 'key -1' 'tile 4294967298 1' 'tick 2147483648' \
  'wait 9223372036854775807' 'wait -1' 'resize 16385 10'; do
  set +e; printf '%s\n' "$bad" | "$script" --data "$work/plain" >/dev/null 2>&1; rc=$?; set -e
  expect_eq "$rc" 2 "usage error for '$bad'"
done
for bad in 4294967296 -1 x; do
  set +e; "$script" --data "$work/plain" --seed "$bad" </dev/null >/dev/null 2>&1; rc=$?; set -e
  expect_eq "$rc" 2 "--seed $bad"
done

# A data folder that is not there fails the start, naming it.
set +e; out=$("$script" --data "$work/nowhere" </dev/null); rc=$?; set -e
expect_eq "$rc:$out" "1:{\"error\":\"$work/nowhere: No such file or directory\"}" "missing --data"

# Pictures with relative names land where the runner started, never in the
# data folder (the game makes it current).
mkdir "$work/here"
(cd "$work/here" && printf 'space\nsnap field.png\nsnap-window window.png\n' | "$script" --data "$work/plain")
[[ -s "$work/here/field.png" && -s "$work/here/window.png" ]] || fail "snapshots not in the start folder"
expect_eq "$(ls "$work/plain")" "Morvask.dat" "nothing written into the data folder"
# Nor by a path that leads there; and a write that fails says why, leaving
# no picture cut short.
cp "$work/plain/Morvask.dat" "$work/archive-before"
out=$(cd "$work/here" && printf 'snap %s\nsnap ../plain/new.png\n' "$work/plain/Morvask.dat" |
  "$script" --data "$work/plain")
expect_eq "$out" "{\"error\":\"$work/plain/Morvask.dat: refused: inside the data folder\"}
{\"error\":\"../plain/new.png: refused: inside the data folder\"}" "snap into the data folder"
cmp -s "$work/plain/Morvask.dat" "$work/archive-before" || fail "snap overwrote the archive"
expect_eq "$(ls "$work/plain")" "Morvask.dat" "nothing written into the data folder by a path"
out=$(cd "$work/here" && trap '' XFSZ && ulimit -f 1 &&
  printf 'resize 2000 2000\nsnap-window big.png\n' | "$script" --data "$work/plain")
expect_eq "$out" '{"error":"big.png: File too large"}' "snap on a full disk"
[[ ! -e "$work/here/big.png" ]] || fail "a failed snap left a picture"

# Running out of memory is an error line and the game goes on. (A
# sanitizer's operator new reports running out instead of throwing.)
if [[ ${SANITIZED:-0} != 1 ]]; then
  out=$(printf 'space\nresize 16384 16384\nsnap-window big.png\nresize 480 497\nstate\n' |
    with_memory_limit 900 "$script" --data "$work/plain" 2>&1)
  [[ $(grep -c '"error":"out of memory' <<<"$out") -ge 2 ]] || fail "out of memory lines: $out"
  [[ $(tail -1 <<<"$out") == *'"state":"Walking"'* ]] || fail "goes on after running out: $out"
fi

# A song under the size limit holding millions of events is refused like a
# broken file, without the memory its events would take; the game goes on.
pack_data song "Map1.txt=aaa" $'Map1Def.txt=DefX=0\nDefY=0\nIN=,Bgm,big.mid\n'
{ printf 'MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\x7f\xff\xff\xff\0\x90\x40\x40'
  head -c 15000000 < <(yes $'\x01\x40'); } >"$work/song/big.mid"
out=$(printf 'space\nstate\n' | with_memory_limit 300 "$script" --data "$work/song")
[[ $out == *'"mpBGM":{"file":"big.mid","open":false,"enabled":false'* ]] || fail "song of 5 M events: $out"
[[ $out == *'"state":"Walking"'* ]] || fail "game after a song of 5 M events: $out"

# A FIFO as the archive is refused at once, as a file that cannot be opened.
mkdir "$work/fifo" && mkfifo "$work/fifo/Morvask.dat"
set +e; out=$(timeout 10 "$script" --data "$work/fifo" </dev/null); rc=$?; set -e
expect_eq "$rc:$out" '1:{"error":"ファイル Morvask.dat は開けません."}' "FIFO archive"

# A bad magic runs on empty texts, and says so once; so does a map that
# fails to load.
mkdir "$work/magic" && printf '\alla\0\0\0\0\0\0\0\0' >"$work/magic/Morvask.dat"
out=$(printf 'space\nstate\n' | "$script" --data "$work/magic" 2>"$work/err")
[[ $out == *'"state":"Walking"'* ]] || fail "bad magic game: $out"
expect_eq "$(grep -c 'bad magic' "$work/err")" 1 "bad magic said once"
grep -qx "morvask: $work/magic/Morvask.dat: not an archive (bad magic); running without texts" \
  "$work/err" || fail "bad magic message: $(cat "$work/err")"
pack_data broken "Map1.txt=aa" "Map1Def.txt=IN=,Change,0,0,,"
printf 'space\n' | "$script" --data "$work/broken" >/dev/null 2>"$work/err"
expect_eq "$(cat "$work/err")" "morvask: Map1Def.txt: entry event stopped: 範囲チェックエラー" "load error"

# Slips in the data are named in the output before the game's own error,
# and on stderr.
pack_data slips "Map1.txt=aaa" $'Map1Def.txt=DefX=0\nEnemy=100,Rat\nIN=,Bgm,none.mid\n'
out=$(printf 'space\nright\n' | "$script" --data "$work/slips" --no-sound 2>"$work/err")
expect_eq "$out" '{"warning":"Map1Def.txt: event \"IN\": \"Bgm\" \"none.mid\": no such file in the data folder"}
{"warning":"Map1Def.txt: Enemy: enemy \"Rat\" is not in Enemy.txt"}
{"error":"範囲チェックエラー."}' "slips in the data"
grep -qx 'morvask: Map1Def.txt: Enemy: enemy "Rat" is not in Enemy.txt' "$work/err" ||
  fail "slip on stderr: $(cat "$work/err")"

# Two jumps in an entry event: the key is answered.
pack_data jumps "Map1.txt=aaa" "Map1Def.txt=IN=,Jump,Map1,0,0,Jump,Map1,0,0"
out=$(printf 'space\nstate\n' | timeout 20 "$script" --data "$work/jumps" 2>"$work/err")
[[ $out == *'"state":"Walking"'* ]] || fail "two jumps: $out"
expect_eq "$(cat "$work/err")" "morvask: Map1: map loads stopped: nested deeper than 64" "two jumps said"
echo "script runner hostile input: ok"
