# Plays an adventure along a route with morvask-script, fighting every battle
# on the way out with Enter: play_route DATA_DIR SEED ROUTE_FILE. A route has
# one instruction a line:
#   R5 U1 ...       arrow keys, each with a count
#   @ X Y [TEXT]    the hero stands at column X, row Y (and the newest message
#                   is TEXT)
#   music FILE      FILE is the field music, and it plays
#   effect FILE     FILE is the effect playing (an effect cut short by a
#                   second one lets the music go on under it)
#   credits         the credits are rolling; they roll to their end, then
#                   Space starts a new game
# Lines starting with "# " name the leg that follows, for failure messages.
# Needs common.bash. Sets steps and battles.
play_route() {
  local data=$1 seed=$2 route=$3 leg=start line state now
  steps=0 battles=0
  coproc GAME { "$BUILD/morvask-script" --data "$data" --seed "$seed" 2>"$work/route.err"; }
  send() { printf '%s\n' "$1" >&"${GAME[1]}"; }
  field() { [[ $state =~ \"$1\":(\"[^\"]*\"|-?[0-9]+) ]] && tr -d '"' <<<"${BASH_REMATCH[1]}"; }
  current() { [[ $state =~ \"current\":(\"[^\"]*\"|null) ]] && tr -d '"' <<<"${BASH_REMATCH[1]}"; }
  # A player's file and whether it plays: "battle.wav true"; with "enabled"
  # as a second argument, whether it has a file that opened.
  player() {
    [[ $state =~ \"$1\":\{\"file\":\"([^\"]*)\",\"open\":[a-z]+,\"enabled\":([a-z]+),\"playing\":([a-z]+) ]] ||
      return 0
    if [[ ${2:-} == enabled ]]; then echo "${BASH_REMATCH[2]}"; else echo "${BASH_REMATCH[1]} ${BASH_REMATCH[3]}"; fi
  }
  newest() { [[ $state =~ \"messages\":\[([^]]*)\] ]] && sed -E 's/.*"([^"]*)"$/\1/' <<<"${BASH_REMATCH[1]}"; }
  # Asks for the state; an error box on the way fails the run.
  ask() {
    send state
    IFS= read -r state <&"${GAME[0]}" || fail "$leg: morvask-script ended: $(cat "$work/route.err")"
    [[ $state != '{"error"'* ]] || fail "$leg: $state"
    now=$(field state)
  }
  press() {
    send "$1"
    ask
    if [[ $now == Fighting ]]; then
      ((++battles))
      if [[ $(player mpBattle enabled) == true ]]; then
        expect_eq "$(current) $(player mpBattle)" "mpBattle battle.wav true" "$leg: the battle music"
      fi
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
      '' | '#') ;;
      '# '*) leg=${line#\# } ;;
      \#*) ;;
      @*)
        read -r _ x y text <<<"$line"
        [[ "$(field x) $(field y)" == "$x $y" ]] || fail "$leg: at $(field x) $(field y), not $x $y"
        [[ -z $text || $(newest) == "$text" ]] || fail "$leg: newest message \"$(newest)\", not \"$text\""
        ;;
      music*)
        expect_eq "$(current) $(player mpBGM)" "mpBGM ${line#music } true" "$leg: the music"
        ;;
      effect*)
        expect_eq "$(player mpSE)" "${line#effect } true" "$leg: the effect"
        ;;
      credits)
        expect_eq "$now" Credits "$leg: the credits roll"
        local tick
        for ((tick = 0; tick < 600; ++tick)); do
          [[ $now == Credits ]] || break
          send tick
          ask
        done
        expect_eq "$now" Idle "$leg: after the credits"
        send space
        ask
        expect_eq "$now $(field level)" "Walking 1" "$leg: a new game after the credits"
        ;;
      *)
        local move key i
        for move in $line; do
          case ${move:0:1} in
            L) key=left ;;
            R) key=right ;;
            U) key=up ;;
            D) key=down ;;
            *) fail "route: $move" ;;
          esac
          for ((i = 0; i < ${move:1}; ++i)); do
            press "$key"
            ((++steps))
          done
        done
        ;;
    esac
  done <"$route"
  exec {GAME[1]}>&-
}
