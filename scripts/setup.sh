#!/usr/bin/env bash
# setup: installs what building, playing and testing VKr-ostrel need on Debian 12.
# Usage: scripts/setup.sh GROUP... [-- PACKAGE...]
#   play           the compiler, CMake, the libraries, and what the data kit is made with
#   test           also what the tests, benchmarks and capture tool drive, and ccache (CMake uses it)
#   fuzz           also the clang that builds the fuzz targets
#   fresh-machine  what scripts/fresh-machine.sh needs to make a fresh Debian root
#   windows        the MinGW-w64 cross compiler and what building Debian's sources for it needs, ccache
#   windows-test   Wine and the display the Windows programs are tested on
#   web            Emscripten and what building Debian's sources with it needs
#   web-test       the browsers the web page is tested in, and the sound server they play to
#   deb            what building the Debian packages and checking them needs
#   deb-arm64      the arm64 cross toolchain and the arm64 libraries (multiarch)
#   deb-armhf      the same for armhf
#   test-arm64     what the test suite needs natively and cross-built for arm64, run under qemu
#   test-armhf     the same for armhf
# Packages after "--" are installed too. As root it installs with apt-get; otherwise through
# sudo; without sudo it names the missing packages and stops with status 1.
set -euo pipefail

play_packages=(
  build-essential cmake pkg-config git ca-certificates
  libsdl1.2-compat-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libmpg123-dev
  libmp3lame-dev libfreetype-dev fonts-dejavu-core fonts-dejavu-extra
)
test_packages=(
  libgtest-dev libbenchmark-dev xvfb xauth xdotool ffmpeg imagemagick ccache
)
fuzz_packages=(clang libclang-rt-14-dev)
fresh_machine_packages=(debootstrap git)
windows_packages=(
  make patch xz-utils bzip2 zip dpkg-dev ccache
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 libz-mingw-w64-dev nasm
)
windows_test_packages=(wine wine64 xvfb xauth xdotool unzip)
web_packages=(emscripten python3 dpkg-dev)
# googletest: its source, which the web build compiles for the effect tests under Node.js.
web_test_packages=(chromium firefox-esr pulseaudio pulseaudio-utils googletest)
deb_packages=(debhelper dpkg-dev lintian desktop-file-utils)
# The libraries the programs link, for a foreign architecture; libstdc++6 also lets qemu-user
# run the programs against this root's libraries.
cross_packages() {
  local arch=$1 p
  printf '%s ' crossbuild-essential-"$arch" qemu-user-static
  for p in pkgconf libsdl1.2-compat-dev libsdl1.2-compat-shim libpng-dev libjpeg62-turbo-dev zlib1g-dev \
    libmpg123-dev libstdc++6; do
    printf '%s:%s ' "$p" "$arch"
  done
}
# What the test suite links besides, for a foreign architecture: it is cross-built and run
# under qemu-user (scripts/cross-test.sh).
cross_test_packages() {
  local arch=$1 p
  cross_packages "$arch"
  printf '%s ' ccache
  for p in libgtest-dev libfreetype-dev libmp3lame-dev; do
    printf '%s:%s ' "$p" "$arch"
  done
}

usage="Usage: scripts/setup.sh [play|test|fuzz|fresh-machine|windows|windows-test|web|web-test|deb|deb-arm64|deb-armhf|test-arm64|test-armhf]... [-- PACKAGE...]"
[ $# -eq 0 ] && set -- play
packages=()
while [ $# -gt 0 ]; do
  case "$1" in
    play) packages+=("${play_packages[@]}") ;;
    test) packages+=("${play_packages[@]}" "${test_packages[@]}") ;;
    fuzz) packages+=("${play_packages[@]}" "${test_packages[@]}" "${fuzz_packages[@]}") ;;
    fresh-machine) packages+=("${fresh_machine_packages[@]}") ;;
    windows) packages+=("${windows_packages[@]}") ;;
    windows-test) packages+=("${windows_test_packages[@]}") ;;
    web) packages+=("${web_packages[@]}") ;;
    web-test) packages+=("${web_test_packages[@]}") ;;
    deb) packages+=("${play_packages[@]}" "${deb_packages[@]}") ;;
    deb-arm64 | deb-armhf) read -ra cross <<< "$(cross_packages "${1#deb-}")"; packages+=("${cross[@]}") ;;
    test-arm64 | test-armhf)
      read -ra cross <<< "$(cross_test_packages "${1#test-}")"
      packages+=("${play_packages[@]}" "${test_packages[@]}" "${cross[@]}")
      ;;
    --)
      shift
      packages+=("$@")
      break
      ;;
    *)
      echo "$usage" >&2
      exit 2
      ;;
  esac
  shift
done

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
# A package named PACKAGE:ARCH needs ARCH among dpkg's architectures.
for p in "${missing[@]}"; do
  arch=${p#*:}
  if [ "$arch" != "$p" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    "${sudo[@]}" dpkg --add-architecture "$arch"
  fi
done
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
