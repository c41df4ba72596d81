# The SDL host's X error filter, on a private X server.
source "$(dirname "$0")/common.bash"
source "$SOURCE/scripts/xvfb.bash"

xvfb=
trap 'end_xvfb_run' EXIT
start_xvfb "$work" || fail "no X server"
out=$("$BUILD/tests/morvask_sdl_tests" --gtest_filter='XErrorFilter.*' 2>&1) || fail "$out"
grep -q '\[  PASSED  \] 1 test' <<<"$out" || fail "the filter's test did not run: $out"
