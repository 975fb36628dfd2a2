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
cmake --build --preset release -j"$(nproc)" --target VKr-ostrel VKr-ostrel-offline VKr-ostrel-datakit >/dev/null || exit 1
linux_program="$root/build/VKr-ostrel"
linux_offline="$root/build/VKr-ostrel-offline"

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
Xvfb "$display" -screen 0 "${screen_size}x24" -nolisten tcp >/dev/null 2>&1 &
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

# --- Helpers built here -------------------------------------------------------------------------

# A preload for the Linux program that counts the rand() draws made before each frame file is
# opened, into VKR_RAND_LOG (one line per frame: its number and the draws since the last
# frame), and with VKR_RAND_SEED replaces rand() by a sequence of its own, the seed ignored.
cat > "$work/randshim.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
static unsigned state;
static int own = -1;
static long draws;
static FILE *log_file;
static void start(void)
{
    if (own >= 0) return;
    const char *s = getenv("VKR_RAND_SEED");
    own = s != NULL;
    state = s ? (unsigned)atoi(s) : 0u;
}
void srand(unsigned seed)
{
    start();
    if (!own) ((void (*)(unsigned))dlsym(RTLD_NEXT, "srand"))(seed);
}
int rand(void)
{
    start();
    draws++;
    if (!own) return ((int (*)(void))dlsym(RTLD_NEXT, "rand"))();
    state = state * 1103515245u + 12345u;
    return (int)((state >> 16) & 0x7fff);
}
FILE *fopen(const char *path, const char *mode)
{
    FILE *(*real)(const char *, const char *) = dlsym(RTLD_NEXT, "fopen");
    size_t n = strlen(path);
    if (n > 4 && strcmp(path + n - 4, ".pnm") == 0 && mode[0] == 'w') {
        if (!log_file && getenv("VKR_RAND_LOG")) log_file = real(getenv("VKR_RAND_LOG"), "w");
        if (log_file) fprintf(log_file, "%d %ld\n", atoi(path), draws);
        draws = 0;
    }
    return real(path, mode);
}
EOF
gcc -O2 -shared -fPIC -o "$work/randshim.so" "$work/randshim.c" -ldl || exit 1

# Compares two raw 16-bit sound streams from the first non-zero sample of each, over the
# shorter one's length; that stretch must reach past the last non-zero sample of both, so the
# whole soundtrack is compared. Prints the count of samples compared.
cat > "$work/soundcompare.c" <<'EOF'
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
static short *load(const char *path, long *count)
{
    FILE *f = fopen(path, "rb");
    if (!f) return NULL;
    fseek(f, 0, SEEK_END);
    long bytes = ftell(f);
    fseek(f, 0, SEEK_SET);
    short *s = malloc(bytes + 2);
    *count = (long)fread(s, 2, bytes / 2, f);
    fclose(f);
    return s;
}
int main(int argc, char **argv)
{
    long n[2], first[2], last[2];
    short *s[2];
    for (int i = 0; i < 2; i++) {
        if (argc < 3 || !(s[i] = load(argv[1 + i], &n[i]))) return 2;
        for (first[i] = 0; first[i] < n[i] && s[i][first[i]] == 0; first[i]++) {}
        for (last[i] = n[i] - 1; last[i] >= 0 && s[i][last[i]] == 0; last[i]--) {}
        if (first[i] == n[i]) { printf("0\n"); return 1; }
    }
    long len = n[0] - first[0] < n[1] - first[1] ? n[0] - first[0] : n[1] - first[1];
    printf("%ld\n", len);
    if (last[0] - first[0] >= len || last[1] - first[1] >= len) return 1;
    return memcmp(s[0] + first[0], s[1] + first[1], (size_t)len * 2) != 0;
}
EOF
gcc -O2 -o "$work/soundcompare" "$work/soundcompare.c" || exit 1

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

# The Linux runs use SDL's dummy video driver: on X, sdl12-compat waits for the display's
# refresh at each flip.
start=$SECONDS
linux_shim=(env SDL_VIDEODRIVER=dummy LD_PRELOAD="$work/randshim.so")
offline_hashes linux-offline "$work/linux.sha1" "${linux_shim[@]}" VKR_RAND_LOG="$work/rand-draws.txt" "$linux_offline"
linux_status=$?
offline_hashes shim1-offline "$work/shim1.sha1" "${linux_shim[@]}" VKR_RAND_SEED=1 "$linux_offline"
offline_hashes shim2-offline "$work/shim2.sha1" "${linux_shim[@]}" VKR_RAND_SEED=2 "$linux_offline"
linux_seconds=$((SECONDS - start))
start=$SECONDS
offline_hashes wine-offline "$work/wine.sha1" wine "$release/VKr-ostrel-offline.exe"
wine_status=$?
wine_seconds=$((SECONDS - start))

frames=$(wc -l < "$work/linux.sha1")
check "Linux offline program: status 0, 4610 frames" test "$linux_status" -eq 0 -a "$frames" -eq 4610
check "Windows offline program: status 0, as many frames as Linux ($(wc -l < "$work/wine.sha1"))" \
  test "$wine_status" -eq 0 -a "$(wc -l < "$work/wine.sha1")" -eq "$frames"
check "after the offline run neither stdout.txt nor stderr.txt remains" test ! -s "$work/wine.sha1.left"

# Frame n (from 0) shows 40 (n + 1) ms. A frame is left out as depending on rand() when it
# comes after a frame of its own scene (a timeline row) that drew random numbers, or when three
# different random sequences do not give the same picture (what a scene draws at random can
# stay on the screen into the next).
grep -oE '^[[:space:]]*\{[0-9]+, part_' src/production/descriptor.cpp | tr -dc '0-9\n' > "$work/scene-starts.txt"
paste -d' ' "$work/linux.sha1" "$work/shim1.sha1" "$work/shim2.sha1" "$work/wine.sha1" "$work/rand-draws.txt" |
  awk -v starts="$work/scene-starts.txt" -v out="$work/rand-frames.txt" -v counts="$work/frame-counts.txt" '
    BEGIN { while ((getline t < starts) > 0) scene_start[++scenes] = t }
    { n = NR - 1; time = 40 * (n + 1);
      scene = 0; for (i = 1; i <= scenes; i++) if (time >= scene_start[i]) scene = i;
      if ($6 > 0) drawn[scene] = 1;
      if (drawn[scene] || $1 != $2 || $2 != $3) { print n > out; next }
      compared++
      if ($1 != $4) { differ++; if (differ <= 10) print "  differs: frame " n " (" time " ms)" } }
    END { print compared + 0, differ + 0 > counts }'
touch "$work/rand-frames.txt"
read -r compared differ < "$work/frame-counts.txt"
rand_frames=$(wc -l < "$work/rand-frames.txt")
# The frames left out, as runs of picture time.
rand_ranges=$(awk 'NR == 1 { a = b = $1; next } $1 == b + 1 { b = $1; next }
                   { printf "%d-%d ms, ", 40 * (a + 1), 40 * (b + 1); a = b = $1 }
                   END { if (NR) printf "%d-%d ms", 40 * (a + 1), 40 * (b + 1) }' "$work/rand-frames.txt")
echo "  offline: Linux runs ${linux_seconds} s (three), Wine run ${wine_seconds} s"
echo "  frames compared: $compared; left out as depending on rand(): $rand_frames ($rand_ranges)"
check "offline frames byte-identical to Linux's ($compared compared, $differ differ)" \
  test "$compared" -gt 0 -a "$differ" -eq 0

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
samples=$("$work/soundcompare" "$linux_run/sound.raw" "$wine_run/sound.raw")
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
  check "$label: after this clean run (dummy audio) neither stdout.txt nor stderr.txt remains" \
    test ! -e "$folder/stdout.txt" -a ! -e "$folder/stderr.txt"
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
