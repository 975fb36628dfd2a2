#!/usr/bin/env bash
# windows: cross-builds VKr-ostrel for 64-bit Windows with Debian's MinGW-w64 toolchain and
# packages it as build-windows/VKr-ostrel-windows-x86_64.zip (the two programs, the DLLs they
# import, the data kit in data/ and readme.txt).
#
# The libraries are Debian's own sources (apt-get source of libsdl1.2, libpng1.6, libjpeg-turbo
# and mpg123; zlib from libz-mingw-w64-dev), cross-built once into a prefix under
# ${XDG_CACHE_HOME:-$HOME/.cache}/vkr-ostrel/, keyed by the source versions the archive offers,
# the compiler's version and this script's recipe, and reused while the key stays the same.
#
# Usage: scripts/windows.sh           builds the archive
#        scripts/windows.sh --test    builds it, then tests it under Wine (scripts/windows-test.sh)
#        scripts/windows.sh --bench   builds it, and bench_effects.exe and bench_demo.exe into
#                                     build-windows/bench-run/ with the DLLs and the data kit, on
#                                     Google Benchmark cross-built from Debian's source (cached
#                                     like the libraries); run them there with wine
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

triplet=x86_64-w64-mingw32
jobs="$(nproc)"
# Bump when the way the libraries are built changes, so old prefixes are not reused.
recipe=1
cache="${XDG_CACHE_HOME:-$HOME/.cache}/vkr-ostrel"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
out="$root/build-windows"
archive="$out/VKr-ostrel-windows-x86_64.zip"
source_packages=(libsdl1.2 libpng1.6 libjpeg-turbo mpg123)

# --- Debian source packages --------------------------------------------------------------------

source "$root/scripts/debsource.sh"

# Fetches the newest version of a source package whose .dsc and tarballs arrive and check out,
# unpacked with its Debian patches into $2, and records the version in versions.txt.
fetch_source() {
  local package="$1" dest="$2" dl unpacked
  dl="$(mktemp -d "$work/dl.XXXXXX")"
  unpacked="$(debsource_fetch "$package" "$dl")" || {
    echo "Couldn't fetch a complete source package of $package" >&2
    return 1
  }
  mv "$unpacked" "$dest"
  echo "$package $(sed -n 's/^Version: //p' "$dl"/*.dsc | head -1)" >> "$work/versions.txt"
  rm -rf "$dl"
}

# The cross compiler's Debian version.
compiler_version() {
  dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix
}

# --- Libraries ---------------------------------------------------------------------------------

cross_env=(CC="$triplet-gcc-posix" CXX="$triplet-g++-posix" AR="$triplet-ar" RANLIB="$triplet-ranlib"
  STRIP="$triplet-strip" RC="$triplet-windres" WINDRES="$triplet-windres"
  PKG_CONFIG_LIBDIR="" PKG_CONFIG_PATH="")

build_autotools() {
  local dir="$1"
  shift
  (cd "$dir" && env "${cross_env[@]}" ./configure --host="$triplet" --prefix="$prefix" "$@" >configure.log 2>&1 &&
    make -j"$jobs" >make.log 2>&1 && make install >install.log 2>&1) ||
    { echo "Building $(basename "$dir") failed; its logs are in $dir" >&2; return 1; }
}

build_libraries() {
  work="$(mktemp -d "$cache/work.XXXXXX")"
  # The libraries record their prefix in their .pc files, so they are built in place; the
  # versions file, written last, marks the prefix complete.
  rm -rf "$prefix"
  mkdir -p "$prefix"
  : > "$work/versions.txt"
  local p
  for p in "${source_packages[@]}"; do
    fetch_source "$p" "$work/$p"
  done
  # SDL 1.2: windib and DirectX video, DirectSound, waveout, disk and dummy audio; SDLmain.
  build_autotools "$work/libsdl1.2" --disable-static --disable-rpath
  # libpng over the toolchain's zlib.
  build_autotools "$work/libpng1.6" --disable-static
  # libjpeg-turbo with its SIMD code, as Debian builds it.
  (cd "$work/libjpeg-turbo" && cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_STATIC=OFF \
    -DWITH_SIMD=ON -DWITH_TURBOJPEG=OFF -DCMAKE_ASM_NASM_COMPILER=nasm >configure.log 2>&1 &&
    cmake --build build -j"$jobs" >make.log 2>&1 && cmake --install build >install.log 2>&1) ||
    { echo "Building libjpeg-turbo failed; its logs are in $work/libjpeg-turbo" >&2; return 1; }
  # mpg123 with the decoders Debian's amd64 build has (chosen at run time by the CPU).
  build_autotools "$work/mpg123" --enable-static=no --enable-shared --with-audio=dummy
  # zlib's DLL from the toolchain's package, beside the others.
  cp "/usr/$triplet/lib/zlib1.dll" "$prefix/bin/"
  {
    echo "recipe $recipe"
    echo "compiler $(compiler_version)"
    cat "$work/versions.txt"
    echo "libz-mingw-w64-dev $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
  } > "$work/complete.txt"
  mv "$work/complete.txt" "$prefix/versions.txt"
  rm -rf "$work"
}

# Google Benchmark for the Windows benchmarks, in a prefix of its own so that the libraries'
# prefix stays as it is; keyed and marked complete like that one.
benchmark_recipe=1
build_benchmark() {
  local key_text
  key_text="recipe $benchmark_recipe; compiler $(compiler_version); benchmark $(debsource_versions benchmark | tr '\n' ' ')"
  benchmark_prefix="$cache/mingw-benchmark-$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
  [ -f "$benchmark_prefix/versions.txt" ] && return 0
  echo "Building Google Benchmark into $benchmark_prefix (once)" >&2
  work="$(mktemp -d "$cache/work.XXXXXX")"
  rm -rf "$benchmark_prefix"
  : > "$work/versions.txt"
  fetch_source benchmark "$work/benchmark"
  # The upstream version, as Debian's rules give it (the package reads no git tags).
  local version
  version="$(sed -n 's/^benchmark \([0-9:]*:\)\{0,1\}\([^-]*\)-.*/\2/p' "$work/versions.txt")"
  (cd "$work/benchmark" && cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DGIT_VERSION="$version" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$benchmark_prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
    >configure.log 2>&1 && cmake --build build -j"$jobs" >make.log 2>&1 && cmake --install build >install.log 2>&1) ||
    { echo "Building Google Benchmark failed; its logs are in $work/benchmark" >&2; return 1; }
  { echo "recipe $benchmark_recipe"; echo "compiler $(compiler_version)"; cat "$work/versions.txt"; } \
    > "$benchmark_prefix/versions.txt"
  rm -rf "$work"
}

# --- The programs and the archive --------------------------------------------------------------

# The DLLs a Windows binary imports that come with Windows itself.
system_dll() {
  case "${1,,}" in
    kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll|oleaut32.dll|winmm.dll| \
    msvcrt.dll|ws2_32.dll|imm32.dll|version.dll|dsound.dll|ddraw.dll|dinput.dll|shlwapi.dll| \
    comdlg32.dll|setupapi.dll) return 0 ;;
    api-ms-win-*) return 0 ;;
  esac
  return 1
}

imports() {
  "$triplet-objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'
}

# Copies into $2 every non-system DLL that the binaries in $2 import, transitively, from the
# prefix; fails naming any import that is neither a system DLL nor to be found.
collect_dlls() {
  local dir="$1" changed=1 f dll
  while [ $changed -eq 1 ]; do
    changed=0
    for f in "$dir"/*.exe "$dir"/*.dll; do
      [ -e "$f" ] || continue
      while read -r dll; do
        system_dll "$dll" && continue
        [ -e "$dir/$dll" ] && continue
        if [ -e "$prefix/bin/$dll" ]; then
          cp "$prefix/bin/$dll" "$dir/"
          "$triplet-strip" --strip-unneeded "$dir/$dll"
          changed=1
        else
          echo "$(basename "$f") imports $dll, which is neither in the archive nor a Windows DLL" >&2
          return 1
        fi
      done < <(imports "$f")
    done
  done
}

write_readme() {
  sed 's/$/\r/' > "$1" <<'EOF'
VKr-ostrel - zU VeLKoR: Ostrel, a real-time audiovisual demo for 64-bit Windows

Three minutes of image compositing in a 400 x 300 picture, in step with its soundtrack.
It ends by itself when the music ends.

Start VKr-ostrel.exe from this folder (double-click it, or run it in a command prompt).
It reads its pictures and music from the data folder beside it.

PHOTOSENSITIVITY WARNING: the demo flickers and flashes. The flicker scenes change the photo
every 62 ms (16 times a second), scene 25 flickers at 8 Hz, and several scenes flash white on
the beat: far more than the three flashes a second that accessibility guidelines (WCAG 2.3.1)
allow.

  VKr-ostrel.exe              full screen
  VKr-ostrel.exe --windowed   a 400 x 300 window
  --waitformouse              waits for a mouse click before the demo starts
  --start MS, --end MS        start, or end, at picture time MS (whole milliseconds)
  Space                       pauses; again to go on
  Left, Right                 5 s back, 5 s forward
  Page Up, Page Down          the previous, the next scene's start
  Home                        the beginning
  Escape (on release)         ends the demo; closing the window does too

Messages go to stderr.txt in the current folder (kept only when something was written); a
failure at start-up ends the program there with one line beginning "Couldn't".

VKr-ostrel-offline.exe plays no sound and writes every frame, 40 ms apart, as 0000.pnm,
0001.pnm, ... into the current folder: 4610 frames, 1.6 GB in all. With --start and --end it
writes only the frames of that stretch, numbered as in a whole run.

The DLLs are the SDL 1.2, libpng, libjpeg-turbo, mpg123 and zlib libraries the programs use.
EOF
}

main() {
  local testing=0 benching=0 groups=(play windows)
  case "${1:-}" in
    --test) testing=1; groups+=(windows-test) ;;
    --bench) benching=1 ;;
    '') ;;
    *) echo "Usage: scripts/windows.sh [--test|--bench]" >&2; exit 2 ;;
  esac
  "$root/scripts/setup.sh" "${groups[@]}"

  debsource_init "$cache"
  # The index is renewed on every run, so that a new source version makes a new prefix.
  apt-get "${debsource_apt[@]}" -q update >/dev/null 2>&1 || echo "Couldn't update the source lists; using the last ones" >&2
  local key_text p
  key_text="recipe $recipe; compiler $(compiler_version); zlib $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)"
  for p in "${source_packages[@]}"; do
    key_text+="; $p $(debsource_versions "$p" | tr '\n' ' ')"
  done
  prefix="$cache/mingw-$(printf '%s' "$key_text" | sha256sum | cut -c1-16)"
  if [ -f "$prefix/versions.txt" ]; then
    echo "Using the libraries in $prefix" >&2
  else
    echo "Building the libraries into $prefix (once)" >&2
    local start=$SECONDS
    build_libraries
    echo "Built the libraries in $((SECONDS - start)) s" >&2
  fi

  # The data kit is made by the native generator; it is the same on every platform.
  cmake --preset release -DVKR_TESTS=OFF -DVKR_BENCHMARKS=OFF >/dev/null
  cmake --build --preset release -j"$jobs" --target VKr-ostrel-datakit >/dev/null
  mkdir -p "$out/kit"
  (cd "$out/kit" && "$root/scripts/datakit.sh" "$root/build/tools/datakit/VKr-ostrel-datakit")

  # A build directory configured for another prefix would keep that prefix's paths.
  if [ -f "$out/build/CMakeCache.txt" ] &&
    ! grep -qx "VKR_MINGW_PREFIX:UNINITIALIZED=$prefix" "$out/build/CMakeCache.txt"; then
    rm -rf "$out/build"
  fi
  VKR_MINGW_PREFIX="$prefix" cmake --preset windows >/dev/null
  cmake --build --preset windows -j"$jobs"

  local stage="$out/package"
  rm -rf "$stage" "$archive"
  mkdir -p "$stage"
  cp "$out/build/VKr-ostrel.exe" "$out/build/VKr-ostrel-offline.exe" "$stage/"
  "$triplet-strip" "$stage"/*.exe
  collect_dlls "$stage"
  cp -r "$out/kit/data" "$stage/data"
  rm -f "$stage/data/.datakit-version"
  write_readme "$stage/readme.txt"
  (cd "$stage" && zip -q -r -X "$archive" .)
  echo "Wrote $archive:" >&2
  (cd "$stage" && ls -1 ./*.exe ./*.dll | sed 's|^\./|  |') >&2

  if [ $benching -eq 1 ]; then
    build_benchmark
    if [ -f "$out/bench/CMakeCache.txt" ] &&
      ! grep -qx "VKR_MINGW_PREFIX:UNINITIALIZED=$prefix" "$out/bench/CMakeCache.txt"; then
      rm -rf "$out/bench"
    fi
    VKR_MINGW_PREFIX="$prefix" VKR_MINGW_BENCHMARK="$benchmark_prefix" cmake --preset windows-bench >/dev/null
    cmake --build --preset windows-bench -j"$jobs"
    local run="$out/bench-run"
    rm -rf "$run"
    mkdir -p "$run"
    cp "$out/bench/bench/bench_effects.exe" "$out/bench/bench/bench_demo.exe" "$run/"
    collect_dlls "$run"
    ln -s "$stage/data" "$run/data"
    echo "Wrote the benchmarks into $run; run them there: wine bench_effects.exe, wine bench_demo.exe" >&2
  fi

  if [ $testing -eq 1 ]; then
    "$root/scripts/windows-test.sh" "$archive"
  fi
}

main "$@"
