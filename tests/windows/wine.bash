# Running Windows programs under Wine in the tests. Source it, then
#   wine_prefix DIR     a prefix of the test's own in DIR/prefix, copied from
#                       the Windows build's (made once by make-prefix.sh)
#   wine PROGRAM ARGS…  runs a Windows program there
#   end_wine            ends the prefix's Wine server; safe to call twice
# WIN_BUILD is the Windows build folder.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
export WINEDEBUG=-all LANG=C.UTF-8
# A silent working sound device, as for the Linux window tests.
export SDL_AUDIODRIVER=dummy
# No Mono and no Gecko: Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree=;mshtml="

# The copy links the prefix's files (700 MB of Windows DLLs Wine never
# writes) and copies those it writes: its registry.
wine_prefix() {
  export WINEPREFIX="$1/prefix"
  [[ -f "$WIN_BUILD/wine/.made-by" ]] || { echo "no Wine prefix in $WIN_BUILD/wine" >&2; return 1; }
  cp -al "$WIN_BUILD/wine" "$WINEPREFIX"
  local reg
  for reg in "$WINEPREFIX"/*.reg; do
    cp --remove-destination "$WIN_BUILD/wine/${reg##*/}" "$reg"
  done
}

wine() {
  "$WINE" "$@"
}

end_wine() {
  if [[ -n "${WINEPREFIX:-}" && -d "$WINEPREFIX" ]]; then "$WINESERVER" -k 2>/dev/null || true; fi
}
