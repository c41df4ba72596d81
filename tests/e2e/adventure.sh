# The bundled adventure as its author checks it: the content check is clean,
# the atlas draws every map, and the music holds its chords, levels and loops
# through the General MIDI soundfont.
source "$(dirname "$0")/common.bash"
data="$BUILD/Morvask"

out=$("$BUILD/lla" check --content "$data/Morvask.dat" "$data") || fail "content check: $out"
expect_eq "$out" "" "content check of the bundled adventure"

# A fault is named with its entry and line, and the status says so.
mkdir "$work/bad" "$work/bad-src"
printf 'aX\naE\n' >"$work/bad-src/Map1.txt"
printf 'DefX=0\nDefY=0\nX=h,Mes,two words\nE=a,Ending\n' >"$work/bad-src/Map1Def.txt"
"$BUILD/lla" pack "$work/bad/Morvask.dat" "$work/bad-src"
set +e; out=$("$BUILD/lla" check --content "$work/bad/Morvask.dat"); rc=$?; set -e
expect_eq "$rc" 1 "exit status with warnings"
[[ $out == 'Map1Def.txt:3: warning: the message "two" ends at a blank'* ]] || fail "warning line: $out"

"$BUILD/morvask-atlas" "$data" "$work/atlas" >/dev/null
for map in Map1 Field Cave CaveDeep Shore Town Wasteland Castle Castle2 Hall; do
  [[ -s "$work/atlas/$map.png" ]] || fail "atlas: no $map.png"
  grep -q "<section id=\"$map\">" "$work/atlas/index.html" || fail "atlas: $map not on the page"
done
# All or nothing: on a full disk (here a file-size limit) it names the file
# and the reason and writes no picture; killed, it leaves none cut short.
set +e; out=$(trap '' XFSZ; ulimit -f 16; "$BUILD/morvask-atlas" "$data" "$work/full" 2>&1); rc=$?; set -e
expect_eq "$rc:$out" "1:morvask-atlas: $work/full/Map1.png: File too large" "atlas on a full disk"
expect_eq "$(find "$work/full" -type f)" "" "atlas files left on a full disk"
for delay in 0.05 0.1 0.2; do
  "$BUILD/morvask-atlas" "$data" "$work/killed" >/dev/null & pid=$!
  sleep "$delay"; kill -KILL "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true
  while read -r png; do
    cmp -s "$png" "$work/atlas/${png#"$work/killed/"}" || fail "killed atlas left $png cut short"
  done < <(find "$work/killed" -type f)
  rm -rf "$work/killed"
done

"$BUILD/morvask-music" --check --soundfont "$SOUNDFONT" "$SOURCE"/data/music/*.txt >"$work/music" ||
  fail "music check: $(cat "$work/music")"

# Levels and length of a WAV file: "peak rms seconds".
levels() { "$BUILD/morvask-music" --measure "$1" | sed -E 's/.*peak (\S+) dBFS, rms (\S+) dBFS, (\S+) s.*/\1 \2 \3/'; }
within() { awk -v x="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(x >= lo && x <= hi) }'; }
# The MIDI files as FluidSynth's own program plays them, at the game's gain.
for song in field:25:60 town:25:60 cave:40:70 castle:35:60; do
  IFS=: read -r name shortest longest <<<"$song"
  fluidsynth -ni -g 0.5 -r 44100 -F "$work/$name.wav" "$SOUNDFONT" "$data/$name.mid" >/dev/null 2>&1
  read -r peak rms seconds <<<"$(levels "$work/$name.wav")"
  within "$peak" -60 -1 || fail "$name.mid peaks at $peak dBFS"
  within "$rms" -32 -16 || fail "$name.mid is $rms dBFS loud"
  within "$seconds" "$shortest" "$longest" || fail "$name.mid lasts $seconds s"
done
for sound in battle.wav:20:30 ending.wav:25:35 door.wav:0.3:3 inn.wav:2:8 levelup.wav:1:5; do
  IFS=: read -r name shortest longest <<<"$sound"
  read -r peak rms seconds <<<"$(levels "$data/$name")"
  within "$peak" -60 -1 || fail "$name peaks at $peak dBFS"
  within "$rms" -32 -16 || fail "$name is $rms dBFS loud"
  within "$seconds" "$shortest" "$longest" || fail "$name lasts $seconds s"
done
echo "adventure: ok"
