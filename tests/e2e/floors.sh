# Every include points down the house or across one floor, never up:
# text → platform → archive, assets → the game → app/Session, app/PaintWindow
# → hosts, tools. The build already refuses upward includes from the lowest
# floors; this catches the rest.
source "$(dirname "$0")/common.bash"
cd "$SOURCE"

floor_of() {
  case "$1" in
    text/*) echo 0 ;;
    platform/*) echo 1 ;;
    archive/* | assets/*) echo 2 ;;
    app/Session.* | app/PaintWindow.*) echo 4 ;;
    app/* | world/* | events/* | battle/* | sound/* | ending/*) echo 3 ;;
    hosts/* | tools/*) echo 5 ;;
    *) echo 9 ;;
  esac
}

bad=0
while IFS=: read -r file _ included; do
  from=$(floor_of "$file")
  to=$(floor_of "$included")
  ((from == 9)) && continue
  if ((to > from)) || [[ $included == hosts/* && $file != hosts/* ]]; then
    echo "upward include: $file -> $included"
    bad=1
  fi
done < <(git grep -n '^#include "' -- '*.cpp' '*.h' | sed -E 's/^([^:]+):[0-9]+:#include "([^"]+)".*/\1::\2/')
((bad == 0)) || fail "includes run upwards"
