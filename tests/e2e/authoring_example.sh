# The quick start of docs/authoring.md run as written, from a tree holding
# the built tools and the docs: built with a clean check, drawn, and played
# along its route (the window's line aside).
source "$(dirname "$0")/common.bash"
# The first sh block of the quick start.
steps=$(awk '/^## A first adventure/ {on = 1} on && /^```sh$/ {block = 1; next}
             block && /^```$/ {exit} block {print}' "$SOURCE/docs/authoring.md")
[[ $steps == *"lla build docs/example quest/Morvask"* ]] || fail "no quick start in the docs: $steps"
ln -s "$BUILD" "$work/build"
ln -s "$SOURCE/docs" "$work/docs"
cd "$work"
while IFS= read -r step; do
  [[ $step != *quest/morvask* ]] || continue  # the window
  out=$(bash -euo pipefail -c "$step" 2>&1) || fail "[$step] failed: $out"
  case $step in
    *"lla build"*) expect_eq "$out" "" "the check of the example" ;;
    *--route*) [[ $out == '{"route":"done"'* ]] || fail "the example's route: $out" ;;
  esac
done <<<"$steps"
[[ -s quest/atlas/Map1.png && -s quest/atlas/Map2.png ]] || fail "atlas pictures"
echo "authoring example: ok"
