#!/usr/bin/env bash
# web: builds the demo for the browser with Debian's Emscripten into build-web/site/ (the page,
# the program, its data kit), and serves or tests it.
# Usage: scripts/web.sh            build
#        scripts/web.sh --serve    build, then serve build-web/site on 127.0.0.1 [port, 8019]
#        scripts/web.sh --test     build, then run the effect tests in the page's code under Node.js
#                                  and the headless Chromium and Firefox tests (web/test/)
#        scripts/web.sh --bench [passes]   build, then time the whole demo's frames in the page's
#                                  code under Node.js (bench_demo, the native benchmark's report)
# libpng, libjpeg-turbo, zlib and mpg123 are Debian's sources, built with emcc once and cached
# in ${XDG_CACHE_HOME:-~/.cache}/vkr-ostrel/; SDL 1.2 is Emscripten's own. The data kit, and the
# native offline program and facts tool the tests use, come from the Linux build in build/.
# As root it installs what is missing with apt-get; otherwise through sudo; without sudo it
# names the packages and stops with status 1.
set -euo pipefail

cd "$(dirname "$0")/.."
root=$PWD
mode=${1:-build}
case $mode in
  build | --serve | --test | --bench) ;;
  *)
    echo "Usage: scripts/web.sh [--serve [port] | --test | --bench [passes]]" >&2
    exit 2
    ;;
esac

jobs=$(nproc)
site=$root/build-web/site
# Node modules of Debian's emcc live here; a node that is not Debian's does not look there.
export NODE_PATH=/usr/share/nodejs

# --- Packages ----------------------------------------------------------------------------------

# Node and npm only where the machine has none: a node of another origin may be first on the PATH.
groups=(play web)
[ "$mode" = --test ] && groups+=(web-test)
extra=()
command -v node >/dev/null 2>&1 || extra+=(nodejs)
if [ "$mode" = --test ] && ! command -v npm >/dev/null 2>&1; then
  extra+=(npm)
fi
# play: the Linux build that makes the data kit (and the offline frames the tests compare with).
scripts/setup.sh "${groups[@]}" -- "${extra[@]}"

# --- Libraries: Debian's sources built with emcc, cached ---------------------------------------

source scripts/debsource.sh
cache=${XDG_CACHE_HOME:-$HOME/.cache}/vkr-ostrel
debsource_init "$cache"
emcc_version=$(emcc -dumpversion)
libs_key=web-emcc$emcc_version
for p in zlib libpng1.6 libjpeg-turbo mpg123; do
  libs_key+=-$p$(debsource_versions "$p" | sed -n 1p | tr ':~+' '___')
done
libs=$cache/$libs_key
libflags=(-O2 -ffp-contract=off -fno-fast-math)

build_zlib() {
  local src=$1 f
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    emcc "${libflags[@]}" -DHAVE_UNISTD_H -c "$src/$f.c" -o "$src/$f.o"
  done
  emar rcs "$libs/lib/libz.a" "$src"/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$libs/include/"
}

build_libpng() {
  local src=$1 f
  cp "$src/scripts/pnglibconf.h.prebuilt" "$src/pnglibconf.h"
  for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
    pngwio pngwrite pngwtran pngwutil; do
    emcc "${libflags[@]}" -I"$libs/include" -c "$src/$f.c" -o "$src/$f.o"
  done
  emar rcs "$libs/lib/libpng.a" "$src"/*.o
  cp "$src/png.h" "$src/pngconf.h" "$src/pnglibconf.h" "$libs/include/"
}

# CMake's type-size probe misreads wasm32 objects: the sizes are given.
build_libjpeg_turbo() {
  local src=$1
  emcmake cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DWITH_SIMD=0 \
    -DENABLE_SHARED=0 -DENABLE_STATIC=1 -DWITH_TURBOJPEG=0 \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 \
    -DCMAKE_C_FLAGS="${libflags[*]}" >/dev/null
  cmake --build "$src/build" --target jpeg-static -j"$jobs" >/dev/null
  cp "$src/build/libjpeg.a" "$libs/lib/"
  cp "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$src/build/jconfig.h" "$libs/include/"
}

build_mpg123() {
  local src=$1
  (cd "$src" && emconfigure ./configure --host=wasm32-unknown-linux --disable-shared \
    --enable-static --with-cpu=generic_fpu \
    --disable-largefile CFLAGS="${libflags[*]}" >/dev/null)
  (cd "$src" && emmake make -j"$jobs" src/libmpg123/libmpg123.la >/dev/null)
  cp "$src/src/libmpg123/.libs/libmpg123.a" "$libs/lib/"
  cp "$src/src/libmpg123/mpg123.h" "$src/src/libmpg123/fmt123.h" "$libs/include/"
}

if [ ! -f "$libs/.complete" ]; then
  echo "web: building the libraries with emcc into $libs" >&2
  rm -rf "$libs" "$cache/sources"
  mkdir -p "$libs/lib" "$libs/include"
  for p in zlib libpng1.6 libjpeg-turbo mpg123; do
    src=$(debsource_fetch "$p" "$cache/sources/$p")
    case $p in
      zlib) build_zlib "$src" ;;
      libpng1.6) build_libpng "$src" ;;
      libjpeg-turbo) build_libjpeg_turbo "$src" ;;
      mpg123) build_mpg123 "$src" ;;
    esac
  done
  rm -rf "$cache/sources"
  touch "$libs/.complete"
fi

# --- Linux build: the data kit and the offline program -----------------------------------------

cmake --preset release -DVKR_TESTS=OFF -DVKR_BENCHMARKS=OFF >/dev/null
cmake --build --preset release -j"$jobs" --target VKr-ostrel-offline VKr-ostrel-datakit VKr-ostrel-facts >/dev/null

# --- The program for the browser ---------------------------------------------------------------

bench=OFF
[ "$mode" = --bench ] && bench=ON
tests=OFF
[ "$mode" = --test ] && tests=ON
VKR_WEB_PREFIX=$libs cmake --preset web -DVKR_BENCHMARKS=$bench -DVKR_TESTS=$tests >/dev/null
cmake --build --preset web -j"$jobs"

# The data kit beside the program, and the list the page fetches it by.
(cd "$site" && "$root/scripts/datakit.sh" "$root/build/tools/datakit/VKr-ostrel-datakit")
(cd "$site/data" && for f in *; do printf '%s %s\n' "$(stat -c %s "$f")" "$f"; done) |
  python3 -c 'import json, sys; print(json.dumps([{"name": n, "size": int(s)} for s, n in (l.split(" ", 1) for l in sys.stdin.read().splitlines())]))' \
  >"$site/data.json"
cp web/index.html web/page.css web/page.js "$site/"
echo "web: built $site" >&2

case $mode in
  --serve)
    port=${2:-8019}
    echo "Serving $site at http://127.0.0.1:$port/" >&2
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
    ;;
  --bench)
    # In the site folder, where the data kit is.
    cd "$site"
    exec node "$root/build-web/bench/bench_demo.js" "${2:-9}"
    ;;
  --test)
    # The effect tests first, in the page's code under Node.js: its own vector paths against
    # the reference effects.
    if ! effects=$(node "$root/build-web/test_effects.js" --gtest_brief=1 2>&1); then
      echo "$effects" >&2
      echo "web: the effect tests failed in the page's code" >&2
      exit 1
    fi
    echo "$effects" | tail -n 3
    exec web/test/run.sh "$root"
    ;;
esac
