# morvask-script: start, title, the virtual clock, errors and usage.
source "$(dirname "$0")/common.bash"
run() { "$BUILD/morvask-script" "$@"; }

# The bundled adventure starts Idle; the title comes one second (one tick) later.
out=$(printf 'state\nwait 999\nstate\nwait 1\nstate\n' | run --seed 1)
[[ $(sed -n 1p <<<"$out") == *'"state":"Idle"'*'"logo1":true,"logo2":false'* ]] || fail "start: $out"
[[ $(sed -n 2p <<<"$out") == *'"logo2":false'* ]] || fail "title too early"
[[ $(sed -n 3p <<<"$out") == *'"logo2":true,"timer":{"enabled":false'* ]] || fail "title: $out"
out=$(printf '# a comment\n\ntick\nstate\n' | run)
[[ $out == *'"logo2":true'* ]] || fail "tick shows the title"

# Missing archive: the error box's text, exit 1.
mkdir "$work/empty"
set +e; out=$(run --data "$work/empty" < /dev/null); rc=$?; set -e
expect_eq "$rc" 1 "missing archive exit"
expect_eq "$out" '{"error":"ファイル Morvask.dat は開けません."}' "missing archive message"

# Usage errors exit 2 with a message on stderr.
for bad in 'fly' 'tick x' 'resize 10' 'focus panel' 'key'; do
  set +e; printf '%s\n' "$bad" | run >/dev/null 2>"$work/err"; rc=$?; set -e
  expect_eq "$rc" 2 "usage error for '$bad'"
  grep -q usage "$work/err" || fail "usage text for '$bad'"
done
set +e; run --bogus </dev/null 2>/dev/null; rc=$?; set -e
expect_eq "$rc" 2 "unknown option"

# A handler's error is printed and the script goes on.
mkdir "$work/broken"
mkdir "$work/broken-src"
printf 'aX' > "$work/broken-src/Map1.txt"
printf 'X=h,Change,0,0,,x' > "$work/broken-src/Map1Def.txt"
"$BUILD/lla" pack "$work/broken/Morvask.dat" "$work/broken-src"
out=$(printf 'space\nright\nstate\n' | run --data "$work/broken")
expect_eq "$(sed -n 1p <<<"$out")" '{"error":"範囲チェックエラー."}' "handler error"
[[ $(sed -n 2p <<<"$out") == *'"state":"Walking","x":1'* ]] || fail "goes on after the error: $out"

# Resizing and focus.
out=$(printf 'resize 960 497\nfocus memo\nstate\ntile 0 0\n' | run)
[[ $out == *'"field":{"width":960,"height":416}'* ]] || fail "resize: $out"
[[ $out == *'"focus":"stWeapon"'* ]] || fail "focus: $out"
[[ $out == *'{"tile":-1}'* ]] || fail "tile before a map: $out"
# Every player sees the same faces, whether taken from their packages' files
# or found by fontconfig: a Japanese session once drew the title's system
# face in a Japanese one.
for lang in C.UTF-8 ja_JP.UTF-8; do
  for config in packaged /etc/fonts/fonts.conf; do
    picture="$work/title-$lang-${config##*/}.png"
    (
      export LANG=$lang XDG_CACHE_HOME="$work/cache-$lang-${config##*/}"
      [[ $config == packaged ]] || export FONTCONFIG_FILE=$config
      printf 'tick\nsnap-window %s\n' "$picture" | run >/dev/null
    )
    cmp -s "$work/title-C.UTF-8-packaged.png" "$picture" || fail "the title's faces with $lang, $config"
  done
done
echo "script runner: ok"
