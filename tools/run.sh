#!/usr/bin/env bash
# Builds KESP.exe and KESP.vst3 for Windows and starts the program (under Wine on Linux,
# with its own prefix in the build folder, so the user's Wine setup is not touched).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${KESP_BUILD:-$here/build}
export KESP_DEPS=${KESP_DEPS:-$out/deps}
bash "$here/tools/setup.sh"
cmake -S "$here" -B "$out/windows-run" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DLAKE_TESTS=OFF -DLAKE_BENCH=OFF >/dev/null
cmake --build "$out/windows-run" -j"$(nproc)" >/dev/null
exe="$out/windows-run/standalone/KESP.exe"
echo "run: starting $exe"
wine_state="$out/wine-run"
mkdir -p "$wine_state"
export WINEPREFIX="$wine_state/prefix" WINEDEBUG=-all
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a wine "$exe"
fi
exec wine "$exe"
