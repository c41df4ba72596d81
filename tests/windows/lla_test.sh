# lla.exe under Wine packs a folder, names in Japanese and with spaces
# included, into the very bytes the Linux lla makes, and lists it as it does.
source "$SOURCE/tests/e2e/common.bash"
source "$(dirname "$0")/wine.bash"
trap 'end_wine; rm -rf "$work"' EXIT
wine_prefix "$work"

mkdir -p "$work/src" "$work/out"
printf 'DefX=1\r\nDefY=1\r\n' >"$work/src/Map1Def.txt"
printf 'aaa\r\nabc\r\n' >"$work/src/Map1.txt"
printf 'slime=m,1,1,0,1\r\n' >"$work/src/Enemy.txt"
printf 'x\r\n' >"$work/src/$(printf '\xe5\x9c\xb0\xe5\x9b\xb3') map.txt"  # 地図 map.txt
head -c 70000 /dev/urandom >"$work/src/noise.bin"

"$NATIVE_BUILD/lla" pack "$work/linux.dat" "$work/src" >/dev/null
"$NATIVE_BUILD/lla" list "$work/linux.dat" >"$work/linux.list"
# As a Windows user types it: from the folder, with backslashes.
(cd "$work" && wine "$WIN_BUILD/lla.exe" pack 'out\windows.dat' src) >/dev/null 2>"$work/pack.err" ||
  fail "lla.exe pack: $(cat "$work/pack.err")"
cmp "$work/linux.dat" "$work/out/windows.dat" || fail "lla.exe packed other bytes than lla"
wine "$WIN_BUILD/lla.exe" list "$work/out/windows.dat" >"$work/windows.list" 2>"$work/list.err" ||
  fail "lla.exe list: $(cat "$work/list.err")"
cmp "$work/linux.list" "$work/windows.list" || fail "lla.exe list printed: $(cat "$work/windows.list")"
wine "$WIN_BUILD/lla.exe" check "$work/out/windows.dat" || fail "lla.exe check refused the archive"
echo "lla.exe: $(wc -l <"$work/windows.list") entries packed and listed as by lla"
