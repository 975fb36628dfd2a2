#!/usr/bin/env bash
# tsan: builds the real-time program under ThreadSanitizer and plays the whole demo on SDL's
# dummy video and audio drivers to its own end (about three minutes of real time). Reports from
# inside the system libraries are suppressed (tests/tsan.supp); any other report fails the run.
# Usage: scripts/tsan.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh test
root="$PWD"
build="$root/build-tsan"
tsan_report_status=66   # the exit status ThreadSanitizer gives a run that reported
demo_limit=400          # seconds: the demo's 184 plus a slow start under the sanitizer

# The effects' per-machine clones are chosen by resolvers that run before the sanitizer's
# runtime is ready and crash under its instrumentation: this build has one plain version each.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVKR_TESTS=OFF -DVKR_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer -DPIXEL_VECTOR_CLONES=" -DCMAKE_C_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$build" -j"$(nproc)" --target VKr-ostrel VKr-ostrel-datakit

run="$(mktemp -d)"
trap 'rm -rf "$run"' EXIT
"$build/tools/datakit/VKr-ostrel-datakit" "$run/data" --quiet
cd "$run"
status=0
TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:exitcode=$tsan_report_status:halt_on_error=0" \
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout "$demo_limit" "$build/VKr-ostrel" 2> tsan.log || status=$?
cat tsan.log >&2
if [ "$status" -ne 0 ]; then
  echo "tsan: the demo ended with status $status" >&2
  exit 1
fi
echo "tsan: the whole demo played with no ThreadSanitizer report" >&2
