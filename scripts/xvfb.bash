# A private X server for tests and benchmarks. Source it, then
#   start_xvfb DIR [XVFB_ARGS…]
# sets $xvfb (its pid) and exports DISPLAY, once the server takes clients.
# The screen is XVFB_SCREEN (WxHxDEPTH), 1024x768x24 unless set.
# Output goes to DIR/xvfb.log: a server left holding a caller's pipe (ctest's)
# would stall it. -noreset: no regeneration each time a probe client leaves.
start_xvfb() {
  local dir=$1
  shift
  : >"$dir/display" # there before the server's shell opens it: the wait below reads it
  Xvfb -displayfd 3 -screen 0 "${XVFB_SCREEN:-1024x768x24}" -nolisten tcp -noreset "$@" \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  xvfb=$!
  local deadline=$((SECONDS + 30))
  until (($(wc -l <"$dir/display") > 0)) && DISPLAY=":$(cat "$dir/display")" xdpyinfo >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      echo "Xvfb did not start: $(cat "$dir/xvfb.log")" >&2
      return 1
    fi
    sleep 0.1
  done
  DISPLAY=":$(cat "$dir/display")"
  export DISPLAY
}

# Ends the server started by start_xvfb, if any; safe to call twice.
stop_xvfb() {
  if [[ -n "${xvfb:-}" ]]; then kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null; fi
  xvfb=
}

# Whether process PID still runs (an ended child waits as a zombie until
# reaped, and kill -0 still finds it).
running() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) && [[ $state != Z* ]]
}

# An EXIT trap for a script that runs programs on the private server:
#   trap 'end_xvfb_run game' EXIT
# ends the processes whose pids the named variables hold when it runs (killed
# outright if they linger 5 s: a trap must never hang), then the server, and
# removes $work.
end_xvfb_run() {
  set +e
  local name pid
  for name in "$@"; do
    pid=${!name:-}
    [[ -n "$pid" ]] || continue
    kill "$pid" 2>/dev/null
    for _ in {1..50}; do running "$pid" || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  stop_xvfb
  rm -rf "$work"
}
