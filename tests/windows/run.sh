# Runs a Windows program under Wine in a prefix of its own, removed after:
# CMake's emulator for the Windows build's tests.
set -uo pipefail
source "$(dirname "$0")/wine.bash"
work=$(mktemp -d)
trap 'end_wine; rm -rf "$work"' EXIT
wine_prefix "$work" || exit 1
wine "$@"
