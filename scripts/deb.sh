#!/usr/bin/env bash
# deb: builds the Debian packages into build-deb/: vkr-ostrel for amd64 (natively) and for arm64
# and armhf (cross-built with Debian's cross toolchains and multiarch libraries), and
# vkr-ostrel-data, the data kit, for all. Each build works in a copy of the checkout, so the
# tree itself is never written to.
# Usage: scripts/deb.sh [ARCH...]    ARCH: amd64 arm64 armhf (default: all three)
# The amd64 build also makes the data package: it runs the kit generator, so it needs a machine
# that can run amd64 programs.
set -euo pipefail
cd "$(dirname "$0")/.."

arches=("$@")
[ ${#arches[@]} -eq 0 ] && arches=(amd64 arm64 armhf)
native=$(dpkg --print-architecture)
groups=(deb)
for arch in "${arches[@]}"; do
  case $arch in
    amd64 | arm64 | armhf) [ "$arch" = "$native" ] || groups+=("deb-$arch") ;;
    *)
      echo "Usage: scripts/deb.sh [amd64|arm64|armhf]..." >&2
      exit 2
      ;;
  esac
done
scripts/setup.sh "${groups[@]}"

out=$PWD/build-deb
version=$(dpkg-parsechangelog -S Version)
mkdir -p "$out"

for arch in "${arches[@]}"; do
  started=$(date +%s)
  # dpkg-buildpackage leaves its packages beside the tree it builds.
  tree=$out/$arch/vkr-ostrel-$version
  rm -rf "$out/$arch" "$out"/vkr-ostrel_*_"$arch".deb
  [ "$arch" = "$native" ] && rm -f "$out"/vkr-ostrel-data_*_all.deb
  mkdir -p "$tree"
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$tree"
  if [ "$arch" = "$native" ]; then
    what=(-b)
  else
    what=(-B -a "$arch")
  fi
  (cd "$tree" && dpkg-buildpackage -us -uc "${what[@]}" -j"$(nproc)") > "$out/$arch.log" 2>&1 || {
    tail -30 "$out/$arch.log" >&2
    echo "deb: the $arch build failed (log: build-deb/$arch.log)" >&2
    exit 1
  }
  mv "$out/$arch"/*.deb "$out/"
  rm -rf "$out/$arch"
  echo "deb: $arch built in $(( $(date +%s) - started )) s" >&2
done
ls -1 "$out"/*.deb
