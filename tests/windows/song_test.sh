# A song of the package, rendered when it was made, as the Windows game's
# mixer hears it under Wine, against the Linux game's own rendering of the
# MIDI file: sample for sample within one step of 16 bits (the package keeps
# songs as 16-bit FLAC; the mixer's float samples are rounded to it once).
source "$SOURCE/tests/e2e/common.bash"
source "$(dirname "$0")/wine.bash"
trap 'end_wine; rm -rf "$work"' EXIT
wine_prefix "$work"

song=field.mid
package=$(ls "$WIN_BUILD"/Morvask-*-win64.zip)
(cd "$work" && cmake -E tar xf "$package")
packed=$(ls -d "$work"/Morvask-*-win64)/Morvask/$song
[[ $(head -c 4 "$packed") == fLaC ]] || fail "$song in the package is not rendered"
"$NATIVE_BUILD/morvask-web-prep" sound "$NATIVE_BUILD/Morvask/$song" "$work/linux.wav"
wine "$WIN_BUILD/morvask-web-prep.exe" sound "$packed" "$work/windows.wav" 2>"$work/err" ||
  fail "the Windows build could not play $song: $(cat "$work/err")"
python3 - "$work/linux.wav" "$work/windows.wav" <<'PY' || fail "the song differs"
import array, sys, wave
def samples(path):
    with wave.open(path) as w:
        return w.getnframes(), array.array('h', w.readframes(w.getnframes()))
(n1, a), (n2, b) = samples(sys.argv[1]), samples(sys.argv[2])
if n1 != n2:
    sys.exit(f"{n2} frames on Windows, {n1} on Linux")
worst = max(abs(x - y) for x, y in zip(a, b))
same = sum(x == y for x, y in zip(a, b))
print(f"{n1} frames; {same / len(a):.2%} of samples equal, the others within {worst} (goal: 1)")
sys.exit(worst > 1)
PY
