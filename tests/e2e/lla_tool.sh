# The authors' archive tool: pack, list, extract, unpack, check, errors.
source "$(dirname "$0")/common.bash"
lla="$BUILD/lla"

"$lla" --help | grep -q "lla pack ARCHIVE DIR" || fail "help"
set +e; "$lla" frobnicate >/dev/null 2>&1; rc=$?; set -e
expect_eq "$rc" 2 "usage error exit"

mkdir "$work/src" "$work/src/subdir"
printf 'abc\r\n' > "$work/src/Map1.txt"
printf 'Slime=m,5' > "$work/src/Enemy.txt"
: > "$work/src/empty"
"$lla" pack "$work/a.dat" "$work/src"
expect_eq "$("$lla" list "$work/a.dat" | cut -f1,3 | tr '\t' ' ' | tr '\n' ';')" \
  "Enemy.txt 9;Map1.txt 5;empty 0;" "pack sorts by bytes and skips folders"
expect_eq "$("$lla" extract "$work/a.dat" enemy.TXT)" "Slime=m,5" "extract ignores case"
"$lla" extract "$work/a.dat" Map1.txt "$work/out.txt"
cmp "$work/out.txt" "$work/src/Map1.txt" || fail "extract to file"
set +e; "$lla" extract "$work/a.dat" nothing 2>"$work/err"; rc=$?; set -e
expect_eq "$rc" 1 "missing entry exit"
grep -q '^lla: nothing: ' "$work/err" || fail "error format: $(cat "$work/err")"
"$lla" check "$work/a.dat" || fail "sound archive checks clean"

mkdir "$work/out"
"$lla" unpack "$work/a.dat" "$work/out"
for f in Map1.txt Enemy.txt empty; do cmp "$work/out/$f" "$work/src/$f" || fail "unpack $f"; done

# A failed pack leaves the old archive untouched.
cp "$work/a.dat" "$work/before.dat"
set +e; "$lla" pack "$work/a.dat" "$work/no-such-dir" 2>/dev/null; rc=$?; set -e
expect_eq "$rc" 1 "pack of a missing folder"
cmp "$work/a.dat" "$work/before.dat" || fail "failed pack changed the archive"
[[ -z "$(ls -A "$work" | grep lla-pack)" ]] || fail "temporary file left behind"

# Damaged and tricky archives from the fixtures.
set +e; "$lla" check "$FIXTURES/archives/problems.dat" > "$work/problems"; rc=$?; set -e
expect_eq "$rc" 1 "check finds problems"
grep -q 'runs past the end' "$work/problems" || fail "past end: $(cat "$work/problems")"
grep -q 'negative size' "$work/problems" || fail "negative size"
grep -q 'holds "="' "$work/problems" || fail "equals sign"
grep -q 'hidden by the earlier entry "Map1.txt"' "$work/problems" || fail "case duplicate"
set +e; "$lla" check "$FIXTURES/archives/cut-short.dat" > "$work/cut"; rc=$?; set -e
expect_eq "$rc" 1 "check of cut-short archive"
grep -q 'cut short' "$work/cut" || fail "cut short: $(cat "$work/cut")"

set +e; "$lla" unpack "$FIXTURES/archives/evil-names.dat" "$work/evil" 2>"$work/err"; rc=$?; set -e
expect_eq "$rc" 1 "unpack refuses unsafe names"
grep -q '\.\./escape' "$work/err" || fail "names the entry: $(cat "$work/err")"
[[ ! -e "$work/escape" && ! -e "$work/evil" ]] || fail "unpack wrote something"
echo "lla tool: ok"
