# The two-map adventure of docs/authoring.md, made as the guide tells an
# author to: converted, packed, checked clean, drawn, and played through.
source "$(dirname "$0")/common.bash"
source "$(dirname "$0")/route.bash"
example="$SOURCE/docs/example"
mkdir "$work/sjis" "$work/data"
for f in "$example"/adventure/*; do iconv -f UTF-8 -t CP932 "$f" >"$work/sjis/$(basename "$f")"; done
"$BUILD/lla" pack "$work/data/Morvask.dat" "$work/sjis"
out=$("$BUILD/lla" check --content "$work/data/Morvask.dat") || fail "content check: $out"
"$BUILD/morvask-atlas" "$work/data" "$work/atlas" >/dev/null
[[ -s "$work/atlas/Map1.png" && -s "$work/atlas/Map2.png" ]] || fail "atlas pictures"
play_route "$work/data" 1 "$example/route.txt"
echo "authoring example: ok ($steps steps, $battles battles)"
