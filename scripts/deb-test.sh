#!/usr/bin/env bash
# deb-test: tests the Debian packages in build-deb/ (scripts/deb.sh makes them):
#  - lintian reports no error and no warning on any of them;
#  - on a fresh Debian 12 root the amd64 packages install, play, write their frames and purge
#    cleanly (tests/packaging/installed.sh);
#  - each ARM package's offline program, unpacked beside this machine's multiarch libraries and
#    run under qemu-user, draws all 4610 frames byte-identical to the amd64 package's with the
#    same seed (all three use glibc's rand(), so the random frames compare too).
# Prints one line per check and closes with "N passed, N failed"; exits 1 on any failure.
# Usage: scripts/deb-test.sh [ARCH...]   the ARM architectures to compare (default: arm64 armhf)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD

arm_arches=("$@")
[ ${#arm_arches[@]} -eq 0 ] && arm_arches=(arm64 armhf)
frames_expected=4610  # the demo's offline frames
seed=1                # the random seed every compared run starts from
debs=$root/build-deb
work=$debs/test
passed=0
failed=0
check() { # check NAME CONDITION-COMMAND... : passes when the command succeeds
  local name="$1"
  shift
  if "$@"; then passed=$((passed + 1)); echo "PASS $name"; else failed=$((failed + 1)); echo "FAIL $name"; fi
}

scripts/setup.sh test deb fresh-machine deb-arm64 deb-armhf || exit 1
rm -rf "$work"
mkdir -p "$work"

# --- lintian --------------------------------------------------------------------------------------

for deb in "$debs"/*.deb; do
  name=$(basename "$deb")
  lintian --allow-root --info --pedantic "$deb" > "$work/$name.lintian" 2>&1
  bad=$(grep -cE '^[EW]: ' "$work/$name.lintian")
  others=$(grep -E '^[IPX]: ' "$work/$name.lintian" | cut -d' ' -f3 | sort -u | tr '\n' ' ')
  check "lintian on $name: $bad errors and warnings${others:+ (other tags: $others)}" test "$bad" -eq 0
done
grep -hE '^[EW]: ' "$work"/*.lintian

# --- The amd64 packages on a fresh machine ---------------------------------------------------------

mkdir -p "$work/bring"
cp "$debs"/vkr-ostrel_*_amd64.deb "$debs"/vkr-ostrel-data_*_all.deb "$work/bring/"
scripts/fresh-machine.sh --bring "$work/bring" 'tests/packaging/installed.sh /root/bring' > "$work/fresh.log" 2>&1
status=$?
grep -E '^(PASS|FAIL) ' "$work/fresh.log"
inner=$(grep -cE '^PASS ' "$work/fresh.log")
check "on a fresh Debian 12 root: the installed packages' checks pass ($inner passed, status $status)" \
  test "$status" -eq 0 -a "$inner" -gt 0

# --- ARM frames against amd64's ------------------------------------------------------------------

# The packages' files, unpacked; the data kit is the one package's.
for deb in "$debs"/*.deb; do
  arch=$(dpkg-deb -f "$deb" Architecture)
  dpkg-deb -x "$deb" "$work/unpacked-$arch"
done
data=$work/unpacked-all/usr/share/games/vkr-ostrel/data

# The seed-pinning preload, built for each architecture by that architecture's CMake build.
# amd64's is the optimised build's.
preload() { # preload ARCH: prints the path of the preload library built for ARCH
  local preset=$1 folder=build-$1
  [ "$1" = amd64 ] && preset=release folder=build
  cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" --target vkr_fixedseed >/dev/null &&
    echo "$root/$folder/tests/preload/libvkr_fixedseed.so"
}

# offline_hashes ARCH LIST [RUNNER...]: runs ARCH's packaged offline program in a scratch folder
# with the seed pinned, lists the SHA-1 of each frame into LIST in order, deletes the frames.
offline_hashes() {
  local arch=$1 list=$2 folder library status
  shift 2
  folder=$work/run-$arch
  library=$(preload "$arch") || return 1
  rm -rf "$folder"
  mkdir -p "$folder"
  ln -s "$data" "$folder/data"
  (cd "$folder" && SDL_VIDEODRIVER=dummy VKR_SEED=$seed LD_PRELOAD="$library" \
    "$@" "$work/unpacked-$arch/usr/libexec/vkr-ostrel/VKr-ostrel-offline" --windowed >/dev/null 2>&1)
  status=$?
  (cd "$folder" && ls | grep -E '^[0-9]{4}\.pnm$' | sort -n | xargs -r sha1sum | cut -d' ' -f1) > "$list"
  rm -rf "$folder"
  return $status
}

offline_hashes amd64 "$work/amd64.sha1"
status=$?
check "amd64 offline program: status $status, $(wc -l < "$work/amd64.sha1") frames (want $frames_expected)" \
  test "$status" -eq 0 -a "$(wc -l < "$work/amd64.sha1")" -eq "$frames_expected"
declare -A qemu=([arm64]=qemu-aarch64-static [armhf]=qemu-arm-static)
for arch in "${arm_arches[@]}"; do
  start=$SECONDS
  offline_hashes "$arch" "$work/$arch.sha1" "${qemu[$arch]}" -L /
  status=$?
  frames=$(wc -l < "$work/$arch.sha1")
  differ=$(paste -d' ' "$work/amd64.sha1" "$work/$arch.sha1" | awk '$1 != $2' | wc -l)
  check "$arch offline program under qemu ($((SECONDS - start)) s): status $status, $frames frames compared with amd64's, $differ differ" \
    test "$status" -eq 0 -a "$frames" -eq "$frames_expected" -a "$differ" -eq 0
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
