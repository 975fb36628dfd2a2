#!/usr/bin/env bash
# pngsuite: fetches the source package of the system's libpng (Debian's libpng1.6) into a cache
# folder and prints the path of its unpacked tree, whose contrib/pngsuite, contrib/testpngs and
# contrib/testpngs/crashers the picture-loader tests read (VKR_LIBPNG_SOURCE). Uses a private apt
# configuration derived from the machine's own binary sources, so the system's apt setup is
# left as it is. A tree already in the cache is reused without any download.
# Usage: scripts/pngsuite.sh CACHE_FOLDER
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "Usage: $0 CACHE_FOLDER" >&2
  exit 2
fi
mkdir -p "$1"
cache="$(cd "$1" && pwd)"
version="$(dpkg-query -W -f='${source:Version}' libpng16-16)"
upstream="${version#*:}"
upstream="${upstream%-*}"
tree="$cache/libpng1.6-$upstream"
if [ -d "$tree/contrib/testpngs/crashers" ]; then
  echo "$tree"
  exit 0
fi

apt_dir="$(mktemp -d)"
trap 'rm -rf "$apt_dir"' EXIT
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
# The machine's sources with source packages added; one-line lists gain deb-src lines.
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  sed -E 's/^Types:.*/Types: deb deb-src/' "$f" > "$apt_dir/sources.list.d/$(basename "$f")"
done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -e "$f" ] || continue
  sed -nE 's/^deb (.*)/deb-src \1/p' "$f" > "$apt_dir/sources.list.d/$(basename "$f" .list)-src.list"
done
apt_options=(
  -o "Dir::Etc::sourcelist=/dev/null"
  -o "Dir::Etc::sourceparts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
  -o "Debug::NoLocking=1"
  -o "APT::Sandbox::User=root"
)
apt-get "${apt_options[@]}" update -qq >&2
# The installed version first, then the others with the same upstream version, newest first
# (Debian's revisions only patch the library; the test files are upstream's). A version the
# mirror lists but no longer holds is passed over.
candidates=()
for v in $(apt-cache "${apt_options[@]}" showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -rVu); do
  v_upstream="${v#*:}"
  if [ "$v" = "$version" ]; then
    candidates=("$v" "${candidates[@]}")
  elif [ "${v_upstream%-*}" = "$upstream" ]; then
    candidates+=("$v")
  fi
done
fetched=""
for v in "${candidates[@]}"; do
  if (cd "$apt_dir" && apt-get "${apt_options[@]}" source --download-only -qq "libpng1.6=$v" >&2); then
    fetched="$v"
    break
  fi
  rm -f "$apt_dir"/libpng1.6_*
done
if [ -z "$fetched" ]; then
  echo "pngsuite: no source package of libpng $upstream could be fetched" >&2
  exit 1
fi
rm -rf "$tree"
dpkg-source -x "$apt_dir"/libpng1.6_*.dsc "$tree" >&2
# dpkg-source leaves a copy of the upstream tarball beside the tree.
rm -f "$cache"/libpng1.6_*.orig.tar.*
echo "$tree"
