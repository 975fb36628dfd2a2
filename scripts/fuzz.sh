#!/usr/bin/env bash
# fuzz: builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer
# on) and runs each for a while: the picture loader, then the soundtrack decoder. Inputs that
# add coverage are kept in build-fuzz/corpus between runs; a crashing input is written to
# build-fuzz/artifacts and ends the script with a failure.
# Usage: scripts/fuzz.sh [seconds per target, default 90] [parallel jobs per target, default 1]
# Reproduce a finding: build-fuzz/fuzz_buffer_load build-fuzz/artifacts/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh fuzz
seconds="${1:-90}"
jobs="${2:-1}"
build="$PWD/build-fuzz"
input_limit=65536     # bytes: larger inputs only slow the search down
input_timeout=10      # seconds one input may take before it counts as a hang
memory_limit_mb=2560  # resident memory, MB
malloc_limit_mb=256   # one allocation, MB: a picture at the fuzz build's side limit needs 64 MiB

# A folder configured from another source tree (fuzz/ alone) is configured anew; its corpus stays.
grep -qsx "CMAKE_HOME_DIRECTORY:INTERNAL=$PWD" "$build/CMakeCache.txt" || rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

rm -rf "$build/seeds"
"$build/fuzz_seeds" "$build/seeds"
mkdir -p "$build/artifacts"
parallel=()
if [ "$jobs" -gt 1 ]; then
  parallel=(-jobs="$jobs" -workers="$jobs")
fi

for pair in fuzz_buffer_load:picture fuzz_mp3:sound; do
  target="${pair%%:*}"
  kind="${pair##*:}"
  mkdir -p "$build/corpus/$kind"
  echo "fuzz: $target for $seconds s" >&2
  log="$build/$target.log"
  status=0
  (cd "$build" && "./$target" -max_total_time="$seconds" -max_len="$input_limit" -timeout="$input_timeout" \
    -rss_limit_mb="$memory_limit_mb" -malloc_limit_mb="$malloc_limit_mb" "${parallel[@]}" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/" "corpus/$kind" "seeds/$kind") > "$log" 2>&1 || status=$?
  # One job runs in the foreground; parallel jobs write fuzz-N.log files of their own.
  cat "$log" "$build"/fuzz-*.log 2>/dev/null | grep -E '^(stat::|Done|==[0-9]+==ERROR|SUMMARY)' >&2 || true
  rm -f "$build"/fuzz-*.log
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $target failed (status $status); the input is in $build/artifacts, the log in $log" >&2
    exit 1
  fi
done
echo "fuzz: no finding" >&2
