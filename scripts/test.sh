#!/usr/bin/env bash
# test: installs what is missing, builds everything and runs every test, first in the
# optimised build, then the Mac OS X variant's platform tests, then everything in the
# AddressSanitizer + UndefinedBehaviorSanitizer build. A build whose ctest finds no test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test
jobs="$(nproc)"
# libpng's own test pictures and crashers, from its source package (fetched once, then cached).
libpng_source="$(scripts/pngsuite.sh "${XDG_CACHE_HOME:-$HOME/.cache}/vkr-ostrel")"
ctest_run() { ctest --output-on-failure --no-tests=error -j"$jobs" "$@"; }

# Every cache setting each build relies on is given, so what the play command (or an earlier
# run) left in a build folder never changes what is tested.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVKR_PLATFORM=reference -DVKR_SANITIZE=OFF \
  -DVKR_TESTS=ON -DVKR_BENCHMARKS=ON -DVKR_TEST_KIT= -DVKR_REFERENCE_OFFLINE= \
  -DVKR_LIBPNG_SOURCE="$libpng_source" >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest_run)

# The Mac OS X variant: its library, programs and platform tests only, on the same kit, with its
# offline frames compared against the optimised build's reference program.
cmake -S . -B build-macosx -DCMAKE_BUILD_TYPE=Release -DVKR_PLATFORM=macosx -DVKR_SANITIZE=OFF \
  -DVKR_TESTS=ON -DVKR_BENCHMARKS=OFF \
  -DVKR_TEST_KIT="$PWD/build/testkit" -DVKR_REFERENCE_OFFLINE="$PWD/build/VKr-ostrel-offline" >/dev/null
cmake --build build-macosx -j"$jobs" --target VKr-ostrel VKr-ostrel-offline test_platform
(cd build-macosx && ctest_run -R '^Platform\.')

# The sanitizer build runs on the kit the optimised build made.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVKR_PLATFORM=reference -DVKR_SANITIZE=ON \
  -DVKR_TESTS=ON -DVKR_BENCHMARKS=OFF \
  -DVKR_TEST_KIT="$PWD/build/testkit" -DVKR_REFERENCE_OFFLINE= -DVKR_LIBPNG_SOURCE="$libpng_source" >/dev/null
cmake --build build-asan -j"$jobs"
# Leaks inside the system libraries are suppressed; the project's own are not.
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/../tests/lsan.supp:print_suppressions=0" ctest_run)
