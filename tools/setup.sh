#!/usr/bin/env bash
# Installs what KESP needs to build and test on a Debian machine (idempotent; run as root
# or with sudo available). Also unpacks Google Benchmark's Debian sources for the Windows
# build into $KESP_DEPS (default: <repo>/build/deps). Source entries come from the
# machine's own APT configuration: its deb entries, as deb-src.
set -euo pipefail

packages=(cmake g++ make googletest libgtest-dev libbenchmark-dev libpng-dev pkg-config
          g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth sox xdotool imagemagick
          dpkg-dev xz-utils)
# What the source entries are written as, in APT's directory of source parts.
kesp_src_name=kesp-src

# One-line entries (sources.list and *.list): every active "deb [options] uri suite
# component..." line of the files given, as the same line with deb-src. Lines that are
# not deb entries (comments, deb-src, blank) are left out.
deb_src_lines() {
  local f
  for f in "$@"; do
    [ -f "$f" ] || continue
    sed -n -E 's/^[[:space:]]*deb([[:space:]]+.*)$/deb-src\1/p' "$f" | sed -E 's/[[:space:]]*#.*$//'
  done
}

# deb822 entries (*.sources): every stanza whose Types include deb and that is not
# disabled, with Types: deb-src and its other fields kept, comments left out.
deb_src_stanzas() {
  local f
  for f in "$@"; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (n > 0 && isdeb && !disabled) {
          if (printed) print ""
          for (i = 1; i <= n; i++) print lines[i]
          printed = 1
        }
        n = 0; isdeb = 0; disabled = 0
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      {
        line = $0
        if (tolower(line) ~ /^types:/) {
          split(substr(line, 7), t, /[[:space:]]+/)
          for (k in t) if (t[k] == "deb") isdeb = 1
          line = "Types: deb-src"
        } else if (tolower(line) ~ /^enabled:[[:space:]]*no[[:space:]]*$/) {
          disabled = 1
        }
        lines[++n] = line
      }
      END { flush() }
    ' "$f"
  done
}

# Writes the deb-src entries of an APT configuration into outdir: <name>.list from the
# one-line files, <name>.sources from the deb822 files (each only when it has entries).
# sourcelist: APT's main list file; sourceparts: its directory of parts, whose *.list and
# *.sources files are read (our own output excepted). True when anything was written.
write_deb_src_entries() {
  local sourcelist=$1 sourceparts=$2 outdir=$3
  local lists=("$sourcelist") sources=() f
  for f in "$sourceparts"/*.list; do
    [ -f "$f" ] && [ "$(basename "$f")" != "$kesp_src_name.list" ] && lists+=("$f")
  done
  for f in "$sourceparts"/*.sources; do
    [ -f "$f" ] && [ "$(basename "$f")" != "$kesp_src_name.sources" ] && sources+=("$f")
  done
  local lines stanzas wrote=1
  lines=$(deb_src_lines "${lists[@]}")
  stanzas=$( ((${#sources[@]})) && deb_src_stanzas "${sources[@]}" || true)
  mkdir -p "$outdir"
  rm -f "$outdir/$kesp_src_name.list" "$outdir/$kesp_src_name.sources"
  if [ -n "$lines" ]; then printf '%s\n' "$lines" >"$outdir/$kesp_src_name.list"; wrote=0; fi
  if [ -n "$stanzas" ]; then printf '%s\n' "$stanzas" >"$outdir/$kesp_src_name.sources"; wrote=0; fi
  return $wrote
}

# Where this machine's APT keeps its source lists.
apt_source_dirs() {
  local SL SP
  eval "$(apt-config shell SL Dir::Etc::sourcelist/f SP Dir::Etc::sourceparts/d)"
  printf '%s\n%s\n' "${SL:-/etc/apt/sources.list}" "${SP%/}"
}

# Downloads Google Benchmark's source package into dir; false when APT has no source.
fetch_benchmark_source() {
  (cd "$1" && apt-get source --download-only benchmark >/dev/null 2>&1)
}

main() {
  local here deps sudo
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  deps=${KESP_DEPS:-$here/build/deps}
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"

  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
  fi

  # Google Benchmark for the Windows build comes from Debian's source package.
  if [ ! -f "$deps/benchmark/CMakeLists.txt" ]; then
    local tmp sourcelist sourceparts staged
    tmp=$(mktemp -d)
    if ! fetch_benchmark_source "$tmp"; then
      { read -r sourcelist; read -r sourceparts; } < <(apt_source_dirs)
      staged=$(mktemp -d)
      if ! write_deb_src_entries "$sourcelist" "$sourceparts" "$staged"; then
        echo "setup: APT has no deb entries to take source entries from" >&2
        rm -rf "$tmp" "$staged"
        return 1
      fi
      echo "setup: adding deb-src entries of this machine's APT sources ($sourceparts/$kesp_src_name.*)"
      for p in "$staged"/*; do $sudo install -m 644 "$p" "$sourceparts/"; done
      rm -rf "$staged"
      # A repository without source indexes only warns; the download below tells.
      $sudo apt-get update -qq || echo "setup: some source indexes could not be fetched" >&2
      fetch_benchmark_source "$tmp" || { echo "setup: apt-get source benchmark failed" >&2; rm -rf "$tmp"; return 1; }
    fi
    mkdir -p "$deps"
    tar -xzf "$tmp"/benchmark_*.orig.tar.gz -C "$tmp"
    rm -rf "$deps/benchmark"
    mv "$tmp"/benchmark-*/ "$deps/benchmark"
    rm -rf "$tmp"
  fi
  echo "setup: ready"
}

# Sourced (by its tests), it only defines the functions.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  main "$@"
fi
