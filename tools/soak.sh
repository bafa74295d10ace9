#!/usr/bin/env bash
# Soaks the engine with hostile input longer than the test command does:
# bash tools/soak.sh [seconds] [first seed] (default 300 s from a random seed), in the
# sanitizer build. A failure names the seed that reproduces it (KESP_SOAK_SEED).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${KESP_BUILD:-$here/build}
seconds=${1:-300}
seed=${2:-$RANDOM}
bash "$here/tools/setup.sh"
cmake -S "$here" -B "$out/native" -DCMAKE_BUILD_TYPE=Debug -DLAKE_SANITIZE=ON -DLAKE_BENCH=OFF >/dev/null
cmake --build "$out/native" -j"$(nproc)" --target lake_engine_tests >/dev/null
echo "hostile soak: $seconds s from seed $seed"
KESP_SOAK_SECONDS=$seconds KESP_SOAK_SEED=$seed \
  "$out/native/tests/lake_engine_tests" --gtest_filter='HostileSoak.*' --gtest_brief=1
