#!/usr/bin/env bash
# cross-test: the test suite cross-built for ARM and run under qemu-user, on the data kit the
# optimised native build makes (CMakePresets.json: arm64-test, armhf-test). The tests start the
# ARM programs as any program; binfmt_misc hands them to qemu-user. Tests that need a window,
# and those of the tools that only run on the build machine, are left out (the test presets say
# which).
# Usage: scripts/cross-test.sh [ARCH...]   (default: arm64 armhf)
set -euo pipefail
cd "$(dirname "$0")/.."

arches=("$@")
[ ${#arches[@]} -eq 0 ] && arches=(arm64 armhf)
groups=()
for arch in "${arches[@]}"; do
  case "$arch" in
    arm64 | armhf) groups+=("test-$arch") ;;
    *)
      echo "Usage: scripts/cross-test.sh [arm64|armhf]..." >&2
      exit 2
      ;;
  esac
done
scripts/setup.sh "${groups[@]}"
jobs="$(nproc)"
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

# qemu_binfmt ARCH: makes sure the kernel runs ARCH's programs with qemu-user, registering the
# handler Debian's qemu-user-static describes when it is not registered yet.
qemu_binfmt() {
  local name=qemu-aarch64 dir=/proc/sys/fs/binfmt_misc
  [ "$1" = armhf ] && name=qemu-arm
  if [ ! -e "$dir/register" ]; then
    "${sudo[@]}" mount -t binfmt_misc binfmt_misc "$dir"
  fi
  if [ ! -e "$dir/$name" ]; then
    grep -v '^#' "/usr/lib/binfmt.d/$name.conf" | "${sudo[@]}" tee "$dir/register" >/dev/null
  fi
  grep -qx enabled "$dir/$name" || { echo "cross-test: $dir/$name is not enabled" >&2; exit 1; }
}

# libpng's own test pictures and crashers, as scripts/test.sh gives them.
libpng_source="$(scripts/pngsuite.sh "${XDG_CACHE_HOME:-$HOME/.cache}/vkr-ostrel")"
# The data kit the tests run on and the facts tool they ask: the native build's (the ARM build
# draws the same kit and plays the same frames; the data kit tests run its generator too).
cmake --preset release >/dev/null
cmake --build --preset release -j"$jobs" --target vkr_testkit VKr-ostrel-facts

for arch in "${arches[@]}"; do
  qemu_binfmt "$arch"
  cmake --preset "$arch-test" -DVKR_LIBPNG_SOURCE="$libpng_source" >/dev/null
  cmake --build --preset "$arch-test" -j"$jobs"
  ctest --preset "$arch-test" -j"$jobs"
done
