# debsource: fetches Debian source packages with apt-get source through a private apt
# configuration, leaving the machine's own apt state alone. Sourced by the build scripts.
#   debsource_init CACHEDIR      private apt dirs under CACHEDIR/apt; the source index is
#                                fetched when missing
#   debsource_versions PACKAGE   the source versions the index offers, newest first
#   debsource_fetch PACKAGE DIR [VERSION...]
#                                downloads the first of the versions (default: every version
#                                of the index, newest first) that the archive actually serves
#                                into DIR, checks its files against the .dsc's SHA-256 and
#                                unpacks it with Debian's patches; prints the unpacked folder
# The archive is the machine's configured one (its deb lines, read at run time, made deb-src).

debsource_apt=()

# Writes a copy of the machine's sources with source lines added.
debsource_write_sources() {
  local conf=$1 f
  mkdir -p "$conf/sources.list.d"
  : >"$conf/sources.list"
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' /etc/apt/sources.list >>"$conf/sources.list"
  fi
  for f in /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] && sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$f" >>"$conf/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$conf/sources.list.d/$(basename "$f")"
  done
  return 0
}

debsource_init() {
  local dir=$1/apt
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/etc"
  debsource_apt=(
    -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache"
    -o "Dir::Etc::sourcelist=$dir/etc/sources.list" -o "Dir::Etc::sourceparts=$dir/etc/sources.list.d"
    -o "APT::Sandbox::User=$(id -un)"
  )
  debsource_write_sources "$dir/etc"
  if ! ls "$dir/lists/"*Sources* >/dev/null 2>&1; then
    echo "debsource: fetching the source index" >&2
    apt-get "${debsource_apt[@]}" -q update >&2
  fi
}

debsource_versions() {
  apt-cache "${debsource_apt[@]}" showsrc "$1" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -u -r -V
}

# True when DIR holds a .dsc and every file it names under Checksums-Sha256 with that checksum;
# an upstream signature (.asc) that the archive does not serve may be missing.
debsource_complete() {
  local dir=$1 dsc want orig have
  dsc=$(ls "$dir"/*.dsc 2>/dev/null | head -n 1)
  [ -n "$dsc" ] || return 1
  while read -r want _ orig; do
    if [ ! -f "$dir/$orig" ]; then
      case $orig in *.asc) continue ;; esac
      echo "debsource: $orig is missing" >&2
      return 1
    fi
    have=$(sha256sum "$dir/$orig" | cut -d' ' -f1)
    if [ "$have" != "$want" ]; then
      echo "debsource: $orig does not match the checksum in $(basename "$dsc")" >&2
      return 1
    fi
  done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
}

debsource_fetch() {
  local package=$1 dir=$2 version dsc versions
  shift 2
  if [ $# -gt 0 ]; then
    versions=("$@")
  else
    mapfile -t versions < <(debsource_versions "$package")
  fi
  # An index may name a version whose files its archive no longer serves: take the next.
  for version in "${versions[@]}"; do
    rm -rf "$dir" && mkdir -p "$dir"
    # Its status says nothing: it fails for a missing signature while the files did arrive.
    (cd "$dir" && apt-get "${debsource_apt[@]}" -q source --download-only "$package=$version" >/dev/null 2>&1) || true
    if debsource_complete "$dir" 2>/dev/null; then
      dsc=$(ls "$dir"/*.dsc | head -n 1)
      (cd "$dir" && dpkg-source -q --no-check -x "$(basename "$dsc")" src >&2) || return 1
      echo "$dir/src"
      return 0
    fi
  done
  echo "debsource: no version of $package could be downloaded whole" >&2
  debsource_complete "$dir"
  return 1
}
