# The Wine prefix every Windows test copies: made once in WIN_BUILD/wine (the
# first start of Wine sets one up, about ten seconds), kept while Wine is the same.
set -euo pipefail
source "$(dirname "$0")/wine.bash"
stamp="$WIN_BUILD/wine/.made-by"
version=$(dpkg-query -W -f '${Version}' wine64)
[[ -f "$stamp" && $(cat "$stamp") == "$version" ]] && exit 0
rm -rf "$WIN_BUILD/wine"
export WINEPREFIX="$WIN_BUILD/wine"
DISPLAY= "$WINE" wineboot --init >/dev/null 2>&1
"$WINESERVER" -w
echo "$version" >"$stamp"
