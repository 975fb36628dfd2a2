#!/usr/bin/env bash
# installed: tests the amd64 packages as a viewer meets them, as root on a fresh Debian 12
# machine: they install with Debian's own dependencies, the launcher plays the demo to its end
# (dummy video and audio), a missing data kit is named, the offline launcher writes every frame
# into a scratch folder, and purging leaves no file of theirs behind.
# Prints one line per check and closes with "N passed, N failed"; exits 1 on any failure.
# Usage: tests/packaging/installed.sh FOLDER   (FOLDER holds the .deb files)
set -uo pipefail

debs=$(realpath "$1")
frames_expected=4610                     # the demo's offline frames
share=/usr/share/games/vkr-ostrel
passed=0
failed=0
check() { # check NAME CONDITION-COMMAND... : passes when the command succeeds
  local name="$1"
  shift
  if "$@"; then passed=$((passed + 1)); echo "PASS $name"; else failed=$((failed + 1)); echo "FAIL $name"; fi
}

export DEBIAN_FRONTEND=noninteractive
# A user's PATH on Debian holds /usr/games, where the launchers are; root's does not.
export PATH="$PATH:/usr/games"
apt-get -o DPkg::Lock::Timeout=600 update >/dev/null
apt-get install -y --no-install-recommends "$debs"/vkr-ostrel_*_amd64.deb "$debs"/vkr-ostrel-data_*_all.deb \
  > /tmp/install.log 2>&1
installed=$(dpkg-query -W -f='${Status}\n' vkr-ostrel vkr-ostrel-data 2>/dev/null | sort -u)
check "apt-get installs both packages with Debian's own dependencies" test "$installed" = "install ok installed"
dpkg -L vkr-ostrel vkr-ostrel-data | grep -vx '/\.' | sort -u > /tmp/package-files.txt

scratch=$(mktemp -d)
cd "$scratch"
start=$SECONDS
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy vkr-ostrel --windowed > out.txt 2> err.txt
status=$?
check "the launcher plays the demo to its end: status $status after $((SECONDS - start)) s, nothing on stderr, nothing written here" \
  test "$status" -eq 0 -a ! -s err.txt -a "$(ls | tr '\n' ' ')" = "err.txt out.txt "

# The data kit moved away: the launchers say where they looked, with status 1.
mv "$share/data" "$share/data.away"
for launcher in vkr-ostrel vkr-ostrel-offline; do
  message=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$launcher" --windowed 2>&1 >/dev/null)
  status=$?
  check "$launcher without the data kit: status $status, \"$message\"" \
    test "$status" -eq 1 -a "$message" = "$launcher: no data folder at $share/data (install the vkr-ostrel-data package)"
done
mv "$share/data.away" "$share/data"

rm -f out.txt err.txt
SDL_VIDEODRIVER=dummy vkr-ostrel-offline --windowed > /dev/null 2> err.txt
status=$?
frames=$(ls | grep -cE '^[0-9]{4}\.pnm$')
check "the offline launcher writes $frames frames here (want $frames_expected), status $status, and removes its data link" \
  test "$status" -eq 0 -a "$frames" -eq "$frames_expected" -a ! -e data -a ! -L data
cd /
rm -rf "$scratch"

apt-get purge -y vkr-ostrel vkr-ostrel-data > /tmp/purge.log 2>&1
left=()
while read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  # A folder that other packages share stays.
  [ -d "$path" ] && [ ! -L "$path" ] && dpkg -S "$path" >/dev/null 2>&1 && continue
  left+=("$path")
done < /tmp/package-files.txt
check "apt-get purge leaves no file of the packages (${#left[@]} left: ${left[*]:0:5})" test ${#left[@]} -eq 0

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
