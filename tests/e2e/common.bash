# Shared by the end-to-end scripts: fail with a message, temp folder.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [[ "$1" == "$2" ]] || fail "$3: expected [$2], got [$1]"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Runs a command allowed about MB megabytes: a plain build under a virtual
# memory limit, a sanitizer build (which reserves far more address space)
# with allocations over MB failing as they would then.
with_memory_limit() {
  local mb=$1; shift
  if [[ ${SANITIZED:-0} == 1 ]]; then
    ASAN_OPTIONS=max_allocation_size_mb=$mb:allocator_may_return_null=1 "$@"
  else
    (ulimit -v $((mb * 1024)); "$@")
  fi
}
