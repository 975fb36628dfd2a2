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

# The programs under ThreadSanitizer, one plain version of each effect (CMakePresets.json).
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$(nproc)"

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
