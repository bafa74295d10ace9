#!/usr/bin/env bash
# Builds and runs every benchmark, natively and in the Windows build under Wine.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${KESP_BUILD:-$here/build}
export KESP_DEPS=${KESP_DEPS:-$out/deps}
bash "$here/tools/setup.sh"
cmake -S "$here" -B "$out/native-release" -DCMAKE_BUILD_TYPE=Release -DLAKE_TESTS=OFF >/dev/null
cmake --build "$out/native-release" -j"$(nproc)" >/dev/null
cmake -S "$here" -B "$out/windows" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DLAKE_BENCHMARK_SRC="$KESP_DEPS/benchmark" >/dev/null
cmake --build "$out/windows" -j"$(nproc)" >/dev/null
for b in "$out"/native-release/bench/*_bench; do
  [ -x "$b" ] || continue
  echo "== native $(basename "$b")"; "$b" "$@"
done
source "$here/tools/wine_env.sh" "$out/wine-bench"
for b in "$out"/windows/bench/*_bench.exe; do
  [ -f "$b" ] || continue
  echo "== windows $(basename "$b")"
  wine "$b" "$@" >"$out/wine-bench/out.txt" 2>&1 || true
  cat "$out/wine-bench/out.txt"
done
wine_env_stop
