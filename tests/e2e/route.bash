# Plays an adventure along a route with `morvask-script --route` (the route
# file's lines are in its --help and docs/authoring.md), fighting every battle
# on the way with Enter: play_route DATA_DIR SEED ROUTE_FILE [OPTIONS...].
# Needs common.bash. Sets steps and battles; a failed route fails the test
# with the leg's name.
play_route() {
  local data=$1 seed=$2 route=$3 out
  shift 3
  out=$("$BUILD/morvask-script" --data "$data" --seed "$seed" --route "$route" "$@" \
    2>"$work/route.err") || fail "route: $out $(cat "$work/route.err")"
  [[ $out =~ \"steps\":([0-9]+),\"battles\":([0-9]+) ]] || fail "route: $out"
  steps=${BASH_REMATCH[1]} battles=${BASH_REMATCH[2]}
}
