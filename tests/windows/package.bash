# The package unzipped for a test, in a folder whose name has Japanese
# characters and spaces, as a player may put it; sets $game_dir.
unzip_package() {
  local package
  package=$(ls "$WIN_BUILD"/Morvask-*-win64.zip) || fail "no package: make windows makes it"
  game_dir="$work/$(printf '\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0') folder"  # ゲーム folder
  mkdir -p "$game_dir"
  (cd "$game_dir" && cmake -E tar xf "$package") || fail "cannot unzip $package"
  game_dir=$(ls -d "$game_dir"/Morvask-*-win64)
}

# Waits until the "Morvask" window of the Windows game shows; sets $id.
wait_windows_window() {
  local log=$1 deadline=$((SECONDS + 60))
  id=
  until id=$(xdotool search --name '^Morvask$' 2>/dev/null | head -1) && [[ -n "$id" ]] &&
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; do
    running "$game" || fail "the game ended before showing its window: $(cat "$log")"
    ((SECONDS < deadline)) || fail "no Morvask window within 60 s: $(cat "$log")"
    sleep 0.1
  done
}

# Whether the window's picture becomes the same as PNG within 30 s; the
# window's last picture is left in $work/shown.png.
shows() {
  local deadline=$((SECONDS + 30))
  until import -window "$id" "$work/shown.png" 2>/dev/null &&
    [[ $(compare -metric AE "$work/shown.png" "$1" null: 2>&1) == 0 ]]; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}
