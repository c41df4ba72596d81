# silent_wav FILE SECONDS: a WAV of silence (16-bit stereo, 44.1 kHz). SECONDS
# may be a fraction. Source it.
silent_wav() {
  local frames
  frames=$(awk -v s="$2" 'BEGIN {printf "%d", s * 44100}')
  local bytes=$((frames * 4))
  le32() {
    printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255))
  }
  {
    printf "RIFF$(le32 $((36 + bytes)))WAVEfmt $(le32 16)\\x01\\x00\\x02\\x00$(le32 44100)$(le32 $((44100 * 4)))\\x04\\x00\\x10\\x00data$(le32 "$bytes")"
    head -c "$bytes" /dev/zero
  } >"$1"
}
