#!/usr/bin/env bash
# Runs every fuzz target longer than the test command does: bash tools/fuzz.sh [seconds]
# (default 1800 each, one after another), in the sanitizer build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${KESP_BUILD:-$here/build}
seconds=${1:-1800}
bash "$here/tools/setup.sh"
cmake -S "$here" -B "$out/native" -DCMAKE_BUILD_TYPE=Debug -DLAKE_SANITIZE=ON -DLAKE_BENCH=OFF >/dev/null
cmake --build "$out/native" -j"$(nproc)" >/dev/null
for exe in "$out"/native/tests/lake_fuzz_*; do
  [ -x "$exe" ] || continue
  echo "$(basename "$exe"): $seconds s"
  "$exe" --seconds "$seconds" --seed "$RANDOM" --save "$out/$(basename "$exe").last"
done
