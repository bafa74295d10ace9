#!/usr/bin/env bash
# Installs what KESP needs to build and test on a Debian machine (idempotent; run as root
# or with sudo available). Also unpacks Google Benchmark's Debian sources for the Windows
# build into $KESP_DEPS (default: <repo>/build/deps).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps=${KESP_DEPS:-$here/build/deps}
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"

packages=(cmake g++ make googletest libgtest-dev libbenchmark-dev libpng-dev pkg-config
          g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth sox xdotool imagemagick
          dpkg-dev xz-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
need_update=1
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update -qq
  need_update=0
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Google Benchmark for the Windows build comes from Debian's source package.
if [ ! -f "$deps/benchmark/CMakeLists.txt" ]; then
  if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
      $sudo tee /etc/apt/sources.list.d/kesp-src.sources >/dev/null
    need_update=1
  fi
  [ $need_update = 1 ] && $sudo apt-get update -qq
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get source --download-only benchmark >/dev/null 2>&1)
  mkdir -p "$deps"
  tar -xzf "$tmp"/benchmark_*.orig.tar.gz -C "$tmp"
  rm -rf "$deps/benchmark"
  mv "$tmp"/benchmark-*/ "$deps/benchmark"
  rm -rf "$tmp"
fi
echo "setup: ready"
