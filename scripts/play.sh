#!/usr/bin/env bash
# play: installs what is missing, builds the demo and its data kit, and plays it.
# Arguments go to the demo (e.g. --windowed, --waitformouse).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh play
# The release build without its tests and benchmarks, which need packages playing does not.
cmake --preset release -DVKR_TESTS=OFF -DVKR_BENCHMARKS=OFF >/dev/null
cmake --build --preset release -j"$(nproc)" --target VKr-ostrel VKr-ostrel-offline VKr-ostrel-datakit
scripts/datakit.sh build/tools/datakit/VKr-ostrel-datakit
exec build/VKr-ostrel "$@"
