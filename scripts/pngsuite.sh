#!/usr/bin/env bash
# pngsuite: fetches the source package of the system's libpng (Debian's libpng1.6) into a cache
# folder and prints the path of its unpacked tree, whose contrib/pngsuite, contrib/testpngs and
# contrib/testpngs/crashers the picture-loader tests read (VKR_LIBPNG_SOURCE). Fetched with
# scripts/debsource.sh, which leaves the system's apt setup as it is. A tree already in the
# cache is reused without any download.
# Usage: scripts/pngsuite.sh CACHE_FOLDER
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "Usage: $0 CACHE_FOLDER" >&2
  exit 2
fi
mkdir -p "$1"
cache="$(cd "$1" && pwd)"
# The machine's own architecture: foreign ones may have their copies installed too.
version="$(dpkg-query -W -f='${source:Version}' "libpng16-16:$(dpkg --print-architecture)")"
upstream="${version#*:}"
upstream="${upstream%-*}"
tree="$cache/libpng1.6-$upstream"
if [ -d "$tree/contrib/testpngs/crashers" ]; then
  echo "$tree"
  exit 0
fi

source "$(dirname "$0")/debsource.sh"
debsource_init "$cache"
# The installed version first, then the others with the same upstream version, newest first
# (Debian's revisions only patch the library; the test files are upstream's).
candidates=()
for v in $(debsource_versions libpng1.6); do
  v_upstream="${v#*:}"
  if [ "$v" = "$version" ]; then
    candidates=("$v" "${candidates[@]}")
  elif [ "${v_upstream%-*}" = "$upstream" ]; then
    candidates+=("$v")
  fi
done
if [ ${#candidates[@]} -eq 0 ]; then
  echo "pngsuite: the archive has no source package of libpng $upstream" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
unpacked="$(debsource_fetch libpng1.6 "$work/libpng" "${candidates[@]}")"
rm -rf "$tree"
mv "$unpacked" "$tree"
echo "$tree"
