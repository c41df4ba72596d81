# Running Windows programs under Wine in the tests. Source it, then
#   wine_prefix DIR     a prefix of the test's own in DIR/prefix, copied from
#                       the Windows build's (made once by make-prefix.sh)
#   wine PROGRAM ARGS…  runs a Windows program there
#   end_wine            ends the prefix's Wine server; safe to call twice
# WIN_BUILD is the Windows build folder.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
export WINEDEBUG=-all LANG=C.UTF-8
# No Mono and no Gecko: Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree=;mshtml="

wine_prefix() {
  export WINEPREFIX="$1/prefix"
  [[ -d "$WIN_BUILD/wine" ]] || { echo "no Wine prefix in $WIN_BUILD/wine" >&2; return 1; }
  cp -a "$WIN_BUILD/wine" "$WINEPREFIX"
}

wine() {
  "$WINE" "$@"
}

end_wine() {
  if [[ -n "${WINEPREFIX:-}" && -d "$WINEPREFIX" ]]; then "$WINESERVER" -k 2>/dev/null || true; fi
}
