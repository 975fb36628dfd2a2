#!/usr/bin/env bash
# play: installs what is missing, builds the demo and its data kit, and plays it.
# Arguments go to the demo (e.g. --windowed, --waitformouse).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh play
# Every cache setting the build relies on is given, so a build/ that the test command
# configured differently plays the same program.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVKR_PLATFORM=reference -DVKR_SANITIZE=OFF \
  -DVKR_TESTS=OFF -DVKR_BENCHMARKS=OFF -DVKR_TEST_KIT= -DVKR_REFERENCE_OFFLINE= >/dev/null
cmake --build build -j"$(nproc)" --target VKr-ostrel VKr-ostrel-offline VKr-ostrel-datakit
scripts/datakit.sh build/tools/datakit/VKr-ostrel-datakit
exec build/VKr-ostrel "$@"
