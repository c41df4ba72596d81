# A seeded game through morvask-script: an encounter won with a level gained,
# a failed flight, then death; the same seed and keys give the same output.
source "$(dirname "$0")/common.bash"
mkdir "$work/data" "$work/sjis"
for f in "$FIXTURES"/duel/*; do iconv -f UTF-8 -t CP932 "$f" > "$work/sjis/$(basename "$f")"; done
"$BUILD/lla" pack "$work/data/Morvask.dat" "$work/sjis"

script='space
right
state
enter
enter
state
right
backspace
state
enter
enter
state
space
state
'
out=$(printf '%s' "$script" | "$BUILD/morvask-script" --data "$work/data" --seed 11)
again=$(printf '%s' "$script" | "$BUILD/morvask-script" --data "$work/data" --seed 11)
expect_eq "$again" "$out" "same seed, same game"

line() { sed -n "$1p" <<<"$out"; }
[[ $(line 1) == *'"state":"Fighting"'*'"messages":["スライム が あらわれた"]'* ]] || fail "encounter: $(line 1)"
[[ $(line 2) == *'"state":"Walking"'*'"level":2'* ]] || fail "won: $(line 2)"
[[ $(line 2) == *'"こうげき した","2 のダメージ","たおした","10 の けいけんち","レベル が あがった"]'* ]] \
  || fail "victory lines: $(line 2)"
[[ $(line 3) == *'"state":"Fighting"'*'"messages":["ドラゴン が あらわれた","にげた","しくった","こうげき された","10 のダメージ"]'* ]] \
  || fail "failed flight: $(line 3)"
[[ $(line 3) == *'"pending":["Mes","かった"]'* ]] || fail "pending after a flight attempt: $(line 3)"
[[ $(line 4) == *'"state":"Idle"'*'"しんだ"]'* ]] || fail "death: $(line 4)"
[[ $(line 4) == *'"map":{"rows":0,"defs":0'* ]] || fail "map cleared: $(line 4)"
[[ $(line 5) == *'"state":"Walking"'*'"level":1'* ]] || fail "new game: $(line 5)"
echo "playthrough: ok"
