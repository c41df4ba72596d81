# The archive tool against hostile archives, folders and files: each case is
# a fault once found by fuzzing, with the small input that showed it.
source "$(dirname "$0")/common.bash"
lla="$BUILD/lla"
arc="$FIXTURES/archives"
# Runs lla, keeping its exit status in rc, stdout in $work/out, stderr in $work/err.
run() { set +e; "$lla" "$@" >"$work/out" 2>"$work/err"; rc=$?; set -e; }
# The same with about MB megabytes of memory.
run_limited() { set +e; with_memory_limit "$1" "$lla" "${@:2}" >"$work/out" 2>"$work/err"; rc=$?; set -e; }
err() { cat "$work/err"; }

# Sizes summing to a negative offset: refused without reserving 2 GiB, and
# an entry moved back into the directory is no entry.
run_limited 400 extract "$arc/wrapping-sizes.dat" a
expect_eq "$rc:$(err)" "1:lla: a: damaged entry: runs past the end of the archive, or a negative \
size or offset" "wrapped offset"
run extract "$arc/negative-size.dat" b
expect_eq "$rc:$(wc -c <"$work/out")" "1:0" "entry moved back by a negative size"
run check "$arc/negative-size.dat"
grep -q '"b": starts before the contents' "$work/out" || fail "check of a moved entry"

# FIFOs, folders: refused at once with the system's reason, as any file that
# cannot be opened.
mkfifo "$work/fifo"
for cmd in list check "extract @ x" "unpack @ $work"; do
  read -ra args <<<"${cmd/@/$work/fifo}"
  [[ $cmd == *@* ]] || args+=("$work/fifo")
  set +e; timeout 10 "$lla" "${args[@]}" >/dev/null 2>"$work/err"; rc=$?; set -e
  expect_eq "$rc" 1 "$cmd of a FIFO"
  expect_eq "$(err)" "lla: $work/fifo: not a regular file" "$cmd of a FIFO"
  read -ra args <<<"${cmd/@/$arc}"
  [[ $cmd == *@* ]] || args+=("$arc")
  run "${args[@]}"
  expect_eq "$rc:$(err)" "1:lla: $arc: Is a directory" "$cmd of a folder"
done

# unpack: an existing file or link is never written through; nothing at all
# is written when anything is refused.
mkdir "$work/dest" "$work/outside"
mkdir "$work/src" && printf 'a' >"$work/src/Enemy.txt" && printf 'b' >"$work/src/Map1.txt"
"$lla" pack "$work/two.dat" "$work/src"
ln -s ../outside/victim "$work/dest/Map1.txt"
run unpack "$work/two.dat" "$work/dest"
expect_eq "$rc:$(err)" "1:lla: $work/dest/Map1.txt: already exists" "unpack onto a link"
[[ ! -e "$work/outside/victim" && ! -e "$work/dest/Enemy.txt" ]] || fail "unpack wrote through a link"
rm "$work/dest/Map1.txt"
run unpack "$arc/same-name.dat" "$work/dest"
expect_eq "$rc:$(err)" '1:lla: entry "Map1.txt": entries 0 and 1 both have this name' "same name"
[[ -z "$(ls -A "$work/dest")" ]] || fail "unpack of same names wrote"

# Control characters: escaped by list, refused by unpack, reported by check.
run list "$arc/control-names.dat"
expect_eq "$(cut -f1 "$work/out" | tr '\n' ' ')" 'new\nline tab\there esc\x1b[31m back\\slash ' "list escapes"
run unpack "$arc/control-names.dat" "$work/dest"
expect_eq "$rc:$(err)" '1:lla: entry "new\nline": name holds a control character' "unpack refuses"
[[ -z "$(ls -A "$work/dest")" ]] || fail "unpack of control names wrote"
run check "$arc/unsafe-names.dat"
expect_eq "$rc:$(grep -c 'unpack refuses it' "$work/out")" "1:7" "check reports unsafe names: $(cat "$work/out")"
grep -q '"fine.txt"' "$work/out" && fail "fine name reported"

# A Shift-JIS pair ending in 0x5C ("ソ", "表") is a letter, not a separator:
# packed, checked clean and unpacked byte for byte.
mkdir "$work/sjis" "$work/sjis-out"
printf 'so' >"$work/sjis/$(printf '\x83\x5c.txt')" && printf 'hyo' >"$work/sjis/$(printf '\x95\x5c')"
run pack "$work/sjis.dat" "$work/sjis"
expect_eq "$rc:$(err)" "0:" "pack of Shift-JIS names"
run check "$work/sjis.dat"
expect_eq "$rc" 0 "check of Shift-JIS names: $(cat "$work/out")"
run unpack "$work/sjis.dat" "$work/sjis-out"
expect_eq "$rc:$(err)" "0:" "unpack of Shift-JIS names"
diff -r "$work/sjis" "$work/sjis-out" || fail "Shift-JIS names did not come back"

# pack: links are skipped with a warning, names that hide each other are
# named, the inputs are streamed, and a killed pack leaves nothing behind.
mkdir "$work/p" && printf 'secret' >"$work/outside/s"
ln -s ../outside/s "$work/p/link.txt"
printf 'x' >"$work/p/A.txt" && printf 'y' >"$work/p/a.txt"
run pack "$work/p.dat" "$work/p"
expect_eq "$rc" 0 "pack with warnings"
grep -q "^lla: $work/p/link.txt: warning: symbolic link skipped" "$work/err" || fail "link: $(err)"
grep -q '^lla: a.txt: warning: hidden by "A.txt"' "$work/err" || fail "hidden: $(err)"
expect_eq "$("$lla" list "$work/p.dat" | cut -f1 | tr '\n' ' ')" "A.txt a.txt " "link not packed"

rm -rf "$work/p" && mkdir "$work/p" && truncate -s 200M "$work/p/big"
/usr/bin/time -f %M -o "$work/rss" "$lla" pack "$work/big.dat" "$work/p"
(($(cat "$work/rss") < 60000)) || fail "pack peak memory $(cat "$work/rss") KB for 200 MB"
cp "$work/big.dat" "$work/before.dat"
for delay in 0.01 0.05 0.1 0.2; do
  "$lla" pack "$work/big.dat" "$work/p" & pid=$!
  sleep "$delay"; kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  [[ -z "$(ls -A "$work" | grep lla-pack)" ]] || fail "killed pack left a file after $delay s"
  cmp -s "$work/big.dat" "$work/before.dat" || fail "killed pack damaged the archive"
done

# unpack killed part-way: no file under its final name cut short, and a
# rerun finds the folder as it was.
rm -rf "$work/p" && mkdir "$work/p" "$work/u"
for i in $(seq 10 29); do head -c 5M /dev/urandom >"$work/p/f$i"; done
"$lla" pack "$work/many.dat" "$work/p"
for delay in 0.01 0.05 0.1 0.2; do
  "$lla" unpack "$work/many.dat" "$work/u" & pid=$!
  sleep "$delay"; kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  for f in "$work/u"/*; do
    [[ -e $f ]] || continue
    cmp -s "$f" "$work/p/${f##*/}" || fail "killed unpack left ${f##*/} cut short after $delay s"
  done
  rm -rf "$work/u" && mkdir "$work/u"
done
run unpack "$work/many.dat" "$work/u"
expect_eq "$rc:$(err)" "0:" "unpack after the killed ones"
diff -r "$work/p" "$work/u" || fail "unpack after the killed ones differs"
echo "lla hostile input: ok"
