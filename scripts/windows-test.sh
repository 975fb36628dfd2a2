#!/usr/bin/env bash
# windows-test: tests the Windows release archive's programs under Wine, against the Linux
# reference programs built here. Run by `scripts/windows.sh --test` after it made the archive.
# Prints one line per check and closes with "N passed, N failed"; exits 1 on any failure.
#
# Usage: scripts/windows-test.sh path/to/VKr-ostrel-windows-x86_64.zip
set -uo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
archive="$(realpath "$1")"
cd "$root"

title="zU VeLKoR: Ostrel"
disk_delay_ms=50                         # disk audio's pace per 92.9 ms buffer: ahead of time
screen_size=1024x768                     # Xvfb's one display mode, which has no 400x300
work="$root/build-windows/test"
passed=0
failed=0

pass() { passed=$((passed + 1)); echo "PASS $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1${2:+: $2}"; }
check() { # check NAME CONDITION-COMMAND... : passes when the command succeeds
  local name="$1"
  shift
  if "$@"; then pass "$name"; else fail "$name"; fi
}

# --- Set-up: the Linux reference, the unpacked archive, Wine and a display ----------------------

cmake --preset release -DVKR_TESTS=OFF -DVKR_BENCHMARKS=OFF >/dev/null || exit 1
cmake --build --preset release -j"$(nproc)" --target VKr-ostrel VKr-ostrel-offline VKr-ostrel-datakit \
  VKr-ostrel-facts vkr_soundcompare >/dev/null || exit 1
linux_program="$root/build/VKr-ostrel"
linux_offline="$root/build/VKr-ostrel-offline"
facts="$root/build/tools/facts/VKr-ostrel-facts"
soundcompare="$root/build/tests/programs/vkr_soundcompare"
# The rand-free frames of the whole demo when this check was written (4610 frames, three random
# sequences): a smaller set means the facts or the demo's draws changed, and less is compared.
randomfree_floor=2266

rm -rf "$work"
mkdir -p "$work/release"
unzip -q "$archive" -d "$work/release" || exit 1
release="$work/release"
data="$release/data"

export WINEPREFIX="$work/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
wine wineboot --init >/dev/null 2>&1
wineserver -w

display=""
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
# -noreset: a server that resets when its last client leaves drops the connections still being
# set up at that moment, such as a program's starting while an xdotool call ends.
Xvfb "$display" -screen 0 "${screen_size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null; wineserver -k 2>/dev/null' EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# A folder to run a program in, with the given data folder linked as data/.
run_folder() {
  local folder="$work/$1"
  rm -rf "$folder"
  mkdir -p "$folder"
  [ -n "${2:-}" ] && ln -s "$2" "$folder/data"
  echo "$folder"
}

# Runs an offline program in a folder of its own and lists the SHA-1 of each frame, in order,
# into $2, and the output files left in the folder into $2.left; the frames are deleted once
# hashed. Extra arguments go before the program.
offline_hashes() {
  local name="$1" list="$2" folder
  shift 2
  folder="$(run_folder "$name" "$data")"
  (cd "$folder" && "$@" --windowed >/dev/null 2>&1)
  local status=$?
  (cd "$folder" && ls | grep -E '^[0-9]{4,}\.pnm$' | sort -n | xargs -r sha1sum | cut -d' ' -f1) > "$list"
  (cd "$folder" && ls | grep -E '^std(out|err)\.txt$') > "$list.left"
  rm -rf "$folder"
  return $status
}

# --- Real-time programs, started first: they take the demo's length -----------------------------

# They draw as fast as they can; at a lower priority they leave the cores to the offline runs.
# What they play does not depend on how many frames they draw.

linux_run="$(run_folder linux-realtime "$data")"
wine_run="$(run_folder wine-realtime "$data")"
realtime_start=$SECONDS
(cd "$linux_run" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.raw \
  SDL_DISKAUDIODELAY=$disk_delay_ms nice -n 10 "$linux_program" --windowed >out.txt 2>&1; echo $? > status) &
linux_pid=$!
(cd "$wine_run" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=sound.raw SDL_DISKAUDIODELAY=$disk_delay_ms \
  nice -n 10 wine "$release/VKr-ostrel.exe" --windowed >/dev/null 2>&1; echo $? > status) &
wine_pid=$!

window=$(timeout 60 xdotool search --sync --name "^$title\$" 2>/dev/null | head -n 1)
if [ -n "$window" ]; then
  geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
  name=$(xdotool getwindowname "$window")
  check "Windows program: a window titled \"$name\", ${geometry}" test "$name" = "$title" -a "$geometry" = "400x300"
else
  fail "Windows program: a window titled \"$title\"" "none appeared"
fi

# --- Offline frames, while the real-time programs play -------------------------------------------

# The Linux run uses SDL's dummy video driver: on X, sdl12-compat waits for the display's
# refresh at each flip. The facts tool plays the demo in memory with its own random sequences to
# find the frames that no rand() value reaches (the C libraries' random sequences differ).
start=$SECONDS
offline_hashes linux-offline "$work/linux.sha1" env SDL_VIDEODRIVER=dummy "$linux_offline"
linux_status=$?
linux_seconds=$((SECONDS - start))
start=$SECONDS
"$facts" randomfree "$data" > "$work/randomfree.txt"
facts_status=$?
facts_seconds=$((SECONDS - start))

# The facts' summary: "summary frames TOTAL randomfree FREE sequences N".
read -r facts_frames randomfree sequences < <(awk '$1 == "summary" { print $3, $5, $7 }' "$work/randomfree.txt")
facts_frames=${facts_frames:-0}
randomfree=${randomfree:-0}
sequences=${sequences:-0}
frames=$(wc -l < "$work/linux.sha1")
check "Linux offline program: status 0, $frames frames (the facts give $facts_frames)" \
  test "$linux_status" -eq 0 -a "$frames" -eq "$facts_frames" -a "$facts_frames" -gt 0
free_ranges=$(awk '$1 == "free" { printf "%s%d-%d ms", sep, $4, $5; sep = ", " }' "$work/randomfree.txt")
echo "  offline: Linux run ${linux_seconds} s, facts ${facts_seconds} s ($sequences random sequences)"
echo "  rand-free frames: $randomfree of $facts_frames ($free_ranges)"
check "facts: status $facts_status, $randomfree rand-free frames listed, at least $randomfree_floor" \
  test "$facts_status" -eq 0 -a "$randomfree" -ge "$randomfree_floor"

# The Windows offline program once per level of the effects' hot loops, the machine's own first
# (VKR_PIXEL_LEVEL; a level above the machine's runs the machine's). Frame n (from 0) shows
# 40 (n + 1) ms. Exactly the facts' rand-free frames are compared: frame lines
# "frame N TIME_MS ROW DRAWS FREE".
for level in machine avx2 sse4 plain; do
  start=$SECONDS
  if [ "$level" = machine ]; then
    offline_hashes wine-offline "$work/wine.sha1" wine "$release/VKr-ostrel-offline.exe"
  else
    offline_hashes wine-offline "$work/wine.sha1" env VKR_PIXEL_LEVEL=$level wine "$release/VKr-ostrel-offline.exe"
  fi
  wine_status=$?
  echo "  Wine offline run, level $level: $((SECONDS - start)) s"
  check "Windows offline program, level $level: status 0, as many frames as Linux ($(wc -l < "$work/wine.sha1"))" \
    test "$wine_status" -eq 0 -a "$(wc -l < "$work/wine.sha1")" -eq "$frames"
  check "after the offline run neither stdout.txt nor stderr.txt remains" test ! -s "$work/wine.sha1.left"
  awk -v linux="$work/linux.sha1" -v wine="$work/wine.sha1" -v counts="$work/frame-counts.txt" '
    BEGIN { while ((getline h < linux) > 0) l[n++] = h
            n = 0; while ((getline h < wine) > 0) w[n++] = h }
    $1 == "frame" && $6 == 1 {
      listed++
      if (!($2 in l) || !($2 in w)) next
      compared++
      if (l[$2] != w[$2]) { differ++; if (differ <= 10) print "  differs: frame " $2 " (" $3 " ms)" } }
    END { print listed + 0, compared + 0, differ + 0 > counts }' "$work/randomfree.txt"
  read -r listed compared differ < "$work/frame-counts.txt"
  check "level $level: offline frames byte-identical to Linux's in every rand-free frame ($compared of $randomfree compared, $differ differ)" \
    test "$listed" -eq "$randomfree" -a "$compared" -eq "$randomfree" -a "$randomfree" -gt 0 -a "$differ" -eq 0
done

# --- Real-time programs: their end, their sound ----------------------------------------------------

wait "$linux_pid" "$wine_pid"
echo "  real-time runs: $((SECONDS - realtime_start)) s"
check "Windows program plays to its end with status 0" test "$(cat "$wine_run/status")" = 0
check "Linux program plays to its end with status 0" test "$(cat "$linux_run/status")" = 0
# SDL's disk audio driver announces itself on standard error; nothing else may be there.
others=$(tr -d '\r' < "$wine_run/stderr.txt" 2>/dev/null |
  grep -v -e '^WARNING: You are using the SDL disk writer audio driver!$' -e '^ Writing to file \[sound.raw\]\.$')
check "after the real-time run: no stdout.txt, stderr.txt holds only SDL's disk audio notice" \
  test ! -e "$wine_run/stdout.txt" -a -z "$others" -a ! -e "$release/stdout.txt" -a ! -e "$release/stderr.txt"
samples=$("$soundcompare" "$linux_run/sound.raw" "$wine_run/sound.raw")
check "sound equal to Linux's sample for sample from the first non-silent one (${samples:-0} samples)" test $? -eq 0
rm -f "$linux_run/sound.raw" "$wine_run/sound.raw"

# --- Escape on release, in a window and full screen -----------------------------------------------

# Full screen asks for 400x300, which Xvfb does not offer: SDL takes the smallest larger mode,
# the whole screen, and shows the picture in its middle.
escape_cases=("--windowed|400x300" "|$screen_size")
for c in "${escape_cases[@]}"; do
  option="${c%%|*}"
  size="${c#*|}"
  label="${option:-full screen}"
  folder="$(run_folder "wine-escape$option" "$data")"
  (cd "$folder" && SDL_AUDIODRIVER=dummy wine "$release/VKr-ostrel.exe" $option >/dev/null 2>&1
    echo $? > status) &
  pid=$!
  window=$(timeout 60 xdotool search --sync --name "^$title\$" 2>/dev/null | head -n 1)
  geometry=""
  pressed_running=0
  if [ -n "$window" ]; then
    sleep 3
    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool keydown Escape
    sleep 1
    kill -0 "$pid" 2>/dev/null && pressed_running=1
    xdotool keyup Escape
  fi
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$label: Escape on release ends the Windows program" "still running"
    wineserver -k
    wait "$pid"
    continue
  fi
  wait "$pid"
  check "$label: ${geometry:-no window} (want $size); runs while Escape is held, ends on its release with status $(cat "$folder/status")" \
    test "$geometry" = "$size" -a "$pressed_running" = 1 -a "$(cat "$folder/status")" = 0
  left=$(cd "$folder" && ls -l stdout.txt stderr.txt 2>/dev/null | awk '{print $NF " (" $5 " bytes)"}' | paste -sd, -)
  check "$label: after this clean run (dummy audio) neither stdout.txt nor stderr.txt remains${left:+; left: $left}" \
    test -z "$left"
done

# Wine closes its desktop process about a second after the last program of a session ends; a
# program that starts in that second opens its window after the desktop is gone and starts a
# new one, which the process's standard handles are handed to. Neither output file may be kept
# open by it: started after a short run, at delays about that second, the window-opening run
# (0.5 s of the demo) still leaves neither file behind.
short_run() { SDL_AUDIODRIVER=dummy wine "$release/VKr-ostrel.exe" --windowed --end "$1" >/dev/null 2>&1; }
for delay in 0.9 1.0 1.2 1.4; do
  (cd "$(run_folder wine-desktop-before "$data")" && short_run 100)
  folder="$(run_folder wine-desktop "$data")"
  sleep "$delay"
  (cd "$folder" && short_run 500)
  status=$?
  left=$(cd "$folder" && ls -l stdout.txt stderr.txt 2>/dev/null | awk '{print $NF " (" $5 " bytes)"}' | paste -sd, -)
  check "started $delay s after another Wine program ended: status $status, neither stdout.txt nor stderr.txt remains${left:+; left: $left}" \
    test "$status" -eq 0 -a -z "$left"
done

# --- stdout.txt and stderr.txt after failures, quoted arguments -----------------------------------

# A data folder with one picture missing: every other entry linked.
missing="data/$(ls "$data" | grep -E '\.(png|jpg)$' | head -n 1)"
partial="$work/partial-data"
mkdir -p "$partial"
for f in "$data"/*; do
  [ "data/$(basename "$f")" = "$missing" ] || ln -s "$f" "$partial/"
done
folder="$(run_folder wine-missing "$partial")"
(cd "$folder" && wine "$release/VKr-ostrel.exe" --windowed >/dev/null 2>&1)
status=$?
expected="Couldn't load $missing"
check "missing picture: status $status, stderr.txt holds exactly \"$expected\" (a CRLF line), no stdout.txt" \
  test "$status" -eq 1 -a ! -e "$folder/stdout.txt" -a "$(od -An -c "$folder/stderr.txt" 2>/dev/null | tr -d ' \n')" = \
  "$(printf '%s\r\n' "$expected" | od -An -c | tr -d ' \n')"

# Wine hands the arguments to the program as one Windows command line, quoting an argument with
# a blank; SDL's entry splits it again. In a folder without data/, each unknown argument is
# reported, then the first picture is missing.
argument_cases=(
  "a b|Unsupported command line argument a b"
  "x|Unsupported command line argument x"
)
for c in "${argument_cases[@]}"; do
  argument="${c%%|*}"
  expected="${c#*|}"
  folder="$(run_folder wine-arguments)"
  (cd "$folder" && wine "$release/VKr-ostrel-offline.exe" --windowed "$argument" >/dev/null 2>&1)
  status=$?
  first=$(head -n 1 "$folder/stderr.txt" 2>/dev/null | tr -d '\r')
  check "argument \"$argument\": \"$first\", status $status" test "$first" = "$expected" -a "$status" -eq 1
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
