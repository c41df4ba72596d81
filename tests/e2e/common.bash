# Shared by the end-to-end scripts: fail with a message, temp folder.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [[ "$1" == "$2" ]] || fail "$3: expected [$2], got [$1]"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
