# The atlas shows coordinates: rulers on every picture, and on the page the
# place and the event of the cell under the pointer, read in a headless
# browser.
source "$(dirname "$0")/common.bash"
mkdir "$work/src"
cp -r "$SOURCE/docs/example/archive" "$work/src/"
"$BUILD/lla" build "$work/src" "$work/data" >/dev/null || (($? == 1)) || fail "no example"
"$BUILD/morvask-atlas" "$work/data" "$work/atlas" >/dev/null

# Map2 is 14 × 7 cells: the picture has an 18-pixel ruler above and left.
expect_eq "$(identify -format %wx%h "$work/atlas/Map2.png")" "$((18 + 14 * 32))x$((18 + 7 * 32))" \
  "the picture's size with its rulers"
[[ $(convert "$work/atlas/Map2.png" -crop 448x18+18+0 +repage -format %k info:) -gt 2 ]] ||
  fail "no numbers on the ruler"
# The dragon's cell (11, 5), which its own "Change" rewrites: the blue frame
# inside the event's gold one.
blue=$(convert "$work/atlas/Map2.png" -crop 32x32+$((18 + 11 * 32))+$((18 + 5 * 32)) +repage \
  -format %c histogram:info:- | awk 'toupper($3) ~ /^#00C8FF/ {n += $1} END {print n + 0}')
((blue > 0)) || fail "no blue frame on the event cell a Change rewrites"

# The pointer over Map2's cell (11, 5), the dragon R.
probe='window.addEventListener("load", () => {
  const img = document.querySelector("img[data-map=Map2]"), r = img.getBoundingClientRect();
  const s = img.clientWidth / img.naturalWidth;
  img.dispatchEvent(new MouseEvent("mousemove",
    {clientX: r.left + (18 + 11 * 32 + 5) * s, clientY: r.top + (18 + 5 * 32 + 5) * s}));
  document.body.dataset.note = img.nextElementSibling.textContent;
});'
sed "s|</body>|<script>${probe//$'\n'/ }</script></body>|" "$work/atlas/index.html" >"$work/atlas/probe.html"
note=$(timeout 60 chromium --headless=new --no-sandbox --disable-gpu --virtual-time-budget=3000 \
  --dump-dom "file://$work/atlas/probe.html" 2>/dev/null | grep -o 'data-note="[^"]*"') || true
[[ $note == 'data-note="(11, 5) R: Mes &quot;ドラゴン が とう を まもっている&quot;, Enemy ドラゴン'* ]] ||
  fail "the note under the pointer: $note"
echo "atlas pointer: ok"
