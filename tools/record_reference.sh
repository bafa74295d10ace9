#!/usr/bin/env bash
# Re-records tests/engine/reference/presets.ref, the reference renders of the factory
# presets, from the current engine (native Release build). Only after an intended change
# of sound: the reference test exists to catch unintended ones.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${KESP_BUILD:-$here/build}
cmake -S "$here" -B "$out/native-release" -DCMAKE_BUILD_TYPE=Release -DLAKE_TESTS=ON >/dev/null
cmake --build "$out/native-release" -j4 --target lake_engine_tests >/dev/null
KESP_RECORD_REFERENCE=1 "$out/native-release/tests/lake_engine_tests" --gtest_filter='PresetReference.DISABLED_Record' \
  --gtest_also_run_disabled_tests
