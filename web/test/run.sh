#!/usr/bin/env bash
# run: installs puppeteer-core into build-web/test (npm, never a browser download), starts a
# private PulseAudio server with null sinks only (the tests add one per browser), and runs the
# headless Chromium and Firefox tests of the built page against it. The server lives in a runtime folder of its own and
# is stopped, and the folder removed, when the tests end. Called by scripts/web.sh --test.
# Usage: web/test/run.sh REPO
set -euo pipefail
root=$1
work=$root/build-web/test
mkdir -p "$work"
if ! cmp -s "$root/web/test/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules/puppeteer-core" ]; then
  cp "$root/web/test/package.json" "$root/web/test/package-lock.json" "$work/"
  (cd "$work" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund >&2)
fi

# --- The sound server ----------------------------------------------------------------------------

sound=$(mktemp -d "${TMPDIR:-/tmp}/vkr-web-sound.XXXXXX")
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$sound"
}
trap stop_server EXIT
# No client of this run starts a server of its own when it finds none.
printf 'autospawn = no\n' >"$sound/client.conf"
export PULSE_CLIENTCONFIG=$sound/client.conf
export PULSE_SERVER=unix:$sound/native
mkdir -p "$sound/home"
HOME=$sound/home XDG_RUNTIME_DIR=$sound XDG_CONFIG_HOME=$sound/home pulseaudio -n --daemonize=no \
  --exit-idle-time=-1 --use-pid-file=no --log-target="file:$sound/server.log" \
  -L "module-native-protocol-unix socket=$sound/native auth-anonymous=1" \
  -L "module-null-sink sink_name=vkr_web" &
server_pid=$!
server_wait_tries=100 # of 0.1 s
for ((i = 0; i < server_wait_tries; i++)); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "run: the sound server did not start:" >&2
  cat "$sound/server.log" >&2 || true
  exit 1
fi

cd "$work"
node "$root/web/test/test.mjs" "$root"
