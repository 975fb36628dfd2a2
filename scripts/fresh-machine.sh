#!/usr/bin/env bash
# fresh-machine: runs commands as a newcomer would, as root in a fresh Debian 12 root (debootstrap,
# variant minbase) that holds nothing but a clone of this checkout's HEAD. Each command runs in
# the clone, in order, and its time is printed; the first failure ends the run with its status.
# Usage: scripts/fresh-machine.sh [--bring FOLDER] [--keep FOLDER] 'command' ['command' ...]
#   --bring FOLDER   copies FOLDER into the root as /root/bring (packages to install, say)
#   --keep FOLDER    after the last command, copies the clone's FOLDER (what the commands made,
#                    say build-deb) into this checkout's FOLDER, replacing it
#   e.g. scripts/fresh-machine.sh 'SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy scripts/play.sh' scripts/test.sh
# The minbase root is made once from the Debian archive this machine's apt uses and kept in
# $VKR_FRESH_CACHE (default /var/cache/vkr-ostrel); every run works in a new copy of it, which
# is unmounted and removed on every way out. Downloaded .deb files are kept there too, so a
# later run installs the same packages without fetching them again, and so is the root's
# compiler cache (ccache, when the commands install it): a later build of the same sources
# takes their objects from it instead of compiling them again.
set -euo pipefail
cd "$(dirname "$0")/.."

suite=bookworm
cache="${VKR_FRESH_CACHE:-/var/cache/vkr-ostrel}"
base="$cache/debootstrap-$suite-minbase"
debs="$cache/fresh-machine-debs"
objects="$cache/fresh-machine-ccache"
checkout="$PWD"
clone_in_root=/root/VKr-ostrel

bring=""
keep=""
while [ $# -ge 2 ]; do
  case "$1" in
    --bring) bring="$(realpath "$2")" ;;
    --keep) keep="$2" ;;
    *) break ;;
  esac
  shift 2
done
if [ $# -eq 0 ] || [[ "$keep" == */* ]] || [[ "$keep" == .* ]]; then
  echo "Usage: scripts/fresh-machine.sh [--bring FOLDER] [--keep FOLDER] 'command' ['command' ...]" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-machine: needs root (debootstrap, chroot and bind mounts); run it with sudo" >&2
  exit 1
fi
scripts/setup.sh fresh-machine

# The Debian archive this machine's apt reads, as one-line sources: "deb URI SUITE COMPONENT",
# each once.
debian_sources() {
  apt-cache policy | awk '
    /^ *[0-9]+ [a-z]+:\/\// { uri = $2; split($3, sc, "/"); next }
    uri != "" && /release / && /o=Debian,/ { print "deb " uri " " sc[1] " " sc[2]; uri = "" }' |
    awk '!seen[$0]++' # a source appears once per architecture dpkg knows
}

seconds_since() { echo $(( $(date +%s) - $1 )); }

if [ ! -f "$base/.complete" ]; then
  started="$(date +%s)"
  mirror="$(debian_sources | awk -v s="$suite" '$3 == s { print $2; exit }')"
  if [ -z "$mirror" ]; then
    echo "fresh-machine: this machine's apt has no Debian $suite archive to make a root from" >&2
    exit 1
  fi
  rm -rf "$base"
  mkdir -p "$cache"
  debootstrap --variant=minbase "$suite" "$base" "$mirror" > "$cache/debootstrap.log" 2>&1 || {
    tail -20 "$cache/debootstrap.log" >&2
    echo "fresh-machine: debootstrap failed (log: $cache/debootstrap.log)" >&2
    exit 1
  }
  touch "$base/.complete"
  echo "fresh-machine: made the $suite minbase root in $(seconds_since "$started") s" >&2
fi

root="$(mktemp -d /var/tmp/vkr-fresh.XXXXXX)"
mounted=()

# Ends every process running inside the root, then undoes the mounts, innermost first; removes
# the root only when nothing is mounted under it any more.
cleanup() {
  local status=$?
  set +e
  for p in /proc/[0-9]*; do
    if [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ]; then
      kill -KILL "${p#/proc/}" 2>/dev/null
    fi
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[$i]}" 2>/dev/null || umount -l "${mounted[$i]}"
  done
  if awk -v r="$root/" 'index($2 "/", r) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
    echo "fresh-machine: something is still mounted under $root; left it in place" >&2
  else
    rm -rf --one-file-system "$root"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

bind() {
  mkdir -p "$root$2"
  mount --bind "$1" "$root$2"
  mounted+=("$root$2")
}

started="$(date +%s)"
cp -a "$base/." "$root/"
rm -f "$root/.complete"
# The new machine's apt reads the same archive as this one, with its date checks.
rm -f "$root/etc/apt/sources.list"
debian_sources > "$root/etc/apt/sources.list"
apt-config dump | grep -E '^Acquire::Check-(Valid-Until|Date) ' > "$root/etc/apt/apt.conf.d/99archive-checks" || true
cp /etc/resolv.conf "$root/etc/resolv.conf"
# A root without an init: packages must not try to start their services.
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
for dir in /proc /sys /dev /dev/pts /dev/shm; do
  bind "$dir" "$dir"
done
mkdir -p "$debs/partial" "$objects"
bind "$debs" /var/cache/apt/archives
bind "$objects" /root/.cache/ccache
git clone --quiet "$checkout" "$root$clone_in_root"
[ -n "$bring" ] && cp -a "$bring" "$root/root/bring"
echo "fresh-machine: new root with a clone of $(git -C "$checkout" rev-parse --short HEAD) in $(seconds_since "$started") s" >&2

for command in "$@"; do
  started="$(date +%s)"
  echo "fresh-machine: running '$command'" >&2
  status=0
  # In the background, so that a signal to this script is handled at once, not when the command
  # ends: the clean-up then ends what runs inside the root.
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd $clone_in_root && $command" &
  wait $! || status=$?
  echo "fresh-machine: '$command' ended with status $status after $(seconds_since "$started") s" >&2
  if [ "$status" -ne 0 ]; then
    exit "$status"
  fi
done
if [ -n "$keep" ]; then
  rm -rf "${checkout:?}/$keep"
  cp -a "$root$clone_in_root/$keep" "$checkout/$keep"
fi
