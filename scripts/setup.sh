#!/usr/bin/env bash
# setup: installs what building, playing and testing VKr-ostrel need on Debian 12.
# Usage: scripts/setup.sh [play|test|fuzz]   (test also brings the tools the tests drive, fuzz
# also the clang that builds the fuzz targets)
set -euo pipefail

play_packages=(
  build-essential cmake pkg-config git
  libsdl1.2-compat-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libmpg123-dev
  libmp3lame-dev libfreetype-dev fonts-dejavu-core
)
test_packages=(
  libgtest-dev libbenchmark-dev xvfb xauth xdotool mpg123 ffmpeg imagemagick
)
fuzz_packages=(clang libclang-rt-14-dev)

packages=("${play_packages[@]}")
case "${1:-play}" in
  test) packages+=("${test_packages[@]}") ;;
  fuzz) packages+=("${test_packages[@]}" "${fuzz_packages[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing: ${missing[*]}" >&2
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
