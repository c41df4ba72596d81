# The bundled adventure played from the first map through the ending's
# credits along a fixed route with a fixed seed, every battle fought out with
# Enter. A broken adventure (a dead end, a jump to nowhere, an enemy too
# strong for the route) fails here.
source "$(dirname "$0")/common.bash"
route="$FIXTURES/bundled/route.txt"
leg="start"
steps=0 battles=0

coproc GAME { "$BUILD/morvask-script" --seed 8 2>&1; }
send() { printf '%s\n' "$1" >&"${GAME[1]}"; }
field() { [[ $state =~ \"$1\":(\"[^\"]*\"|-?[0-9]+) ]] && tr -d '"' <<<"${BASH_REMATCH[1]}"; }
# Asks for the state; an error box on the way fails the run.
ask() {
  send state
  IFS= read -r state <&"${GAME[0]}" || fail "$leg: morvask-script ended"
  [[ $state != '{"error"'* ]] || fail "$leg: $state"
  now=$(field state)
}
newest() { [[ $state =~ \"messages\":\[([^]]*)\] ]] && sed -E 's/.*"([^"]*)"$/\1/; s/^$//' <<<"${BASH_REMATCH[1]}"; }
press() {
  send "$1"
  ask
  if [[ $now == Fighting ]]; then
    ((++battles))
    local turns=0
    while [[ $now == Fighting ]]; do
      ((++turns < 100)) || fail "$leg: a battle that never ends"
      send enter
      ask
    done
  fi
  [[ $now != Idle ]] || fail "$leg: the hero died at level $(field level): $state"
}

send space
ask
while IFS= read -r line; do
  case $line in
    '') ;;
    '# '*) leg=${line#\# } ;;
    \#*) ;;
    @*)
      read -r _ x y text <<<"$line"
      [[ "$(field x) $(field y)" == "$x $y" ]] || fail "$leg: at $(field x) $(field y), not $x $y"
      [[ -z $text || $(newest) == "$text" ]] || fail "$leg: newest message \"$(newest)\", not \"$text\""
      ;;
    credits)
      expect_eq "$now" Credits "the princess ends the adventure"
      for ((tick = 0; tick < 600 && now == Credits; ++tick)); do send tick; ask; done
      expect_eq "$now" Idle "after the credits"
      send space
      ask
      [[ "$now $(field x) $(field y) $(field level)" == "Walking 8 3 1" ]] || fail "new game: $state"
      ;;
    *)
      for move in $line; do
        case ${move:0:1} in L) key=left ;; R) key=right ;; U) key=up ;; D) key=down ;; *) fail "route: $move" ;; esac
        for ((i = 0; i < ${move:1}; ++i)); do press "$key"; ((++steps)); done
      done
      ;;
  esac
done <"$route"
echo "full playthrough: ok ($steps steps, $battles battles, credits rolled)"
