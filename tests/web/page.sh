#!/usr/bin/env bash
# The page of make web in Debian's headless Chromium (page_test.mjs).
# Skipped when the web build has not been made (make check makes it).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
web=${WEB_BUILD:-$SOURCE/build-web}
if [[ ! -f "$web/morvask.wasm" || ! -f "$web/index.html" ]]; then
  echo "page: no web build in $web (make web); skipped"
  exit 77
fi
[[ -d "$here/node_modules/puppeteer-core" ]] || { echo "page: run scripts/setup-deps (npm ci in tests/web)"; exit 1; }
exec timeout 420 node "$here/page_test.mjs" "$web" "$BUILD"
