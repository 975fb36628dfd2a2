#!/usr/bin/env bash
# setup: installs what building, playing and testing VKr-ostrel need on Debian 12.
# Usage: scripts/setup.sh [play|test|fuzz|fresh-machine]
#   play           the compiler, CMake, the libraries, and what the data kit is made with
#   test           also what the tests, benchmarks and capture tool drive
#   fuzz           also the clang that builds the fuzz targets
#   fresh-machine  what scripts/fresh-machine.sh needs to make a fresh Debian root
# As root it installs with apt-get; otherwise through sudo; without sudo it names the missing
# packages and stops with status 1.
set -euo pipefail

play_packages=(
  build-essential cmake pkg-config git ca-certificates
  libsdl1.2-compat-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libmpg123-dev
  libmp3lame-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra
)
test_packages=(
  libgtest-dev libbenchmark-dev xvfb xauth xdotool mpg123 ffmpeg imagemagick
)
fuzz_packages=(clang libclang-rt-14-dev)
fresh_machine_packages=(debootstrap git)

case "${1:-play}" in
  play) packages=("${play_packages[@]}") ;;
  test) packages=("${play_packages[@]}" "${test_packages[@]}") ;;
  fuzz) packages=("${play_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}") ;;
  fresh-machine) packages=("${fresh_machine_packages[@]}") ;;
  *)
    echo "Usage: scripts/setup.sh [play|test|fuzz|fresh-machine]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: not root and no sudo; as root, run: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  sudo=(sudo)
fi
echo "Installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
