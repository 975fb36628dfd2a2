#!/usr/bin/env bash
# datakit: makes data/ with the generator when it is missing or was made by an older generator.
# A data/ without the generator's stamp is the user's own and is left as it is.
# Usage: scripts/datakit.sh path/to/VKr-ostrel-datakit
set -euo pipefail
tool="$1"
want="$("$tool" --version)"

if [ -d data ] && [ ! -f data/.datakit-version ]; then
  echo "Playing your own data/ (it has no .datakit-version stamp)." >&2
  exit 0
fi
if [ -f data/.datakit-version ] && [ "$(cat data/.datakit-version)" = "$want" ]; then
  exit 0
fi
# Generate beside it and swap, so an interrupted run never leaves a half-made data/; a failed
# run leaves nothing behind.
rm -rf data.new
trap 'rm -rf data.new' EXIT
"$tool" data.new
rm -rf data
mv data.new data
