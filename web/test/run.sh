#!/usr/bin/env bash
# run: installs puppeteer-core into build-web/test (npm, never a browser download) and runs the
# headless Chromium tests of the built page. Called by scripts/web.sh --test.
# Usage: web/test/run.sh REPO
set -euo pipefail
root=$1
work=$root/build-web/test
mkdir -p "$work"
if ! cmp -s "$root/web/test/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules/puppeteer-core" ]; then
  cp "$root/web/test/package.json" "$root/web/test/package-lock.json" "$work/"
  (cd "$work" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund >&2)
fi
cd "$work"
exec node "$root/web/test/test.mjs" "$root"
