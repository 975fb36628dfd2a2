#!/usr/bin/env bash
# test: installs what is missing, builds everything and runs every test, first in the
# optimised build, then the Mac OS X variant's platform tests, then everything in the
# AddressSanitizer + UndefinedBehaviorSanitizer build (CMakePresets.json: release, macosx,
# asan). A build whose ctest finds no test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test
jobs="$(nproc)"
# libpng's own test pictures and crashers, from its source package (fetched once, then cached).
libpng_source="$(scripts/pngsuite.sh "${XDG_CACHE_HOME:-$HOME/.cache}/vkr-ostrel")"

# The Mac OS X variant and the sanitizer build run on the kit the optimised build made; the
# variant's offline frames are compared with the optimised build's reference program.
for preset in release macosx asan; do
  cmake --preset "$preset" -DVKR_LIBPNG_SOURCE="$libpng_source" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  ctest --preset "$preset" -j"$jobs"
done
