#!/usr/bin/env bash
# Builds everything and runs every test: natively with AddressSanitizer and
# UndefinedBehaviorSanitizer, the thread tests under ThreadSanitizer, then the Windows build
# under Wine inside Xvfb. Ends with one line "N passed, N failed".
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${KESP_BUILD:-$here/build}
jobs=$(nproc)
export KESP_DEPS=${KESP_DEPS:-$out/deps}
bash "$here/tools/setup.sh" || { echo "0 passed, 1 failed"; exit 1; }

passed=0
failed=0
count() { # <label> <ctest log>
  local line p f
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$2" | tail -1)
  if [ -z "$line" ]; then echo "$1: no test summary"; failed=$((failed + 1)); return; fi
  f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
  p=$(( $(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line") - f ))
  passed=$((passed + p)); failed=$((failed + f))
  echo "$1: $p passed, $f failed"
}
step_failed() { echo "$1 failed"; failed=$((failed + 1)); }

# 0. The set-up script's source entries, on fixture files.
if bash "$here/tests/tools/apt_sources_test.sh" >"$out.tools-test.log" 2>&1; then
  passed=$((passed + 1)); echo "set-up script: $(tail -1 "$out.tools-test.log")"
else
  cat "$out.tools-test.log"; step_failed "set-up script tests"
fi

# 1. Native, sanitizers.
native=$out/native
if cmake -S "$here" -B "$native" -DCMAKE_BUILD_TYPE=Debug -DLAKE_SANITIZE=ON -DLAKE_BENCH=OFF >"$out.native-config.log" 2>&1 &&
   cmake --build "$native" -j"$jobs" >"$out.native-build.log" 2>&1; then
  ctest --test-dir "$native" --output-on-failure -j"$jobs" 2>&1 | tee "$out.native-test.log"
  count "native (ASan, UBSan)" "$out.native-test.log"
else
  tail -40 "$out.native-build.log" "$out.native-config.log" 2>/dev/null; step_failed "native build"
fi

# 2. Native, ThreadSanitizer: the tests that run two threads.
tsan=$out/native-tsan
if cmake -S "$here" -B "$tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLAKE_TSAN=ON -DLAKE_BENCH=OFF >"$out.tsan-config.log" 2>&1 &&
   cmake --build "$tsan" -j"$jobs" --target lake_engine_tests >"$out.tsan-build.log" 2>&1; then
  if TSAN_OPTIONS="halt_on_error=1" "$tsan/tests/lake_engine_tests" --gtest_filter='*ThreadSafety*' --gtest_brief=1 >"$out.tsan-test.log" 2>&1; then
    passed=$((passed + 1)); echo "native (TSan): thread tests passed"
  else
    cat "$out.tsan-test.log"; step_failed "native (TSan) thread tests"
  fi
else
  tail -40 "$out.tsan-build.log"; step_failed "TSan build"
fi

# 3. Native Release: the benchmarks and tools build.
rel=$out/native-release
if cmake -S "$here" -B "$rel" -DCMAKE_BUILD_TYPE=Release -DLAKE_TESTS=OFF >"$out.release-config.log" 2>&1 &&
   cmake --build "$rel" -j"$jobs" >"$out.release-build.log" 2>&1; then
  passed=$((passed + 1)); echo "native release build (benchmarks, tools): built"
else
  tail -40 "$out.release-build.log"; step_failed "native release build"
fi

# 4. Windows, under Wine in Xvfb.
win=$out/windows
if cmake -S "$here" -B "$win" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" \
     -DCMAKE_BUILD_TYPE=Release -DLAKE_BENCHMARK_SRC="$KESP_DEPS/benchmark" >"$out.windows-config.log" 2>&1 &&
   cmake --build "$win" -j"$jobs" >"$out.windows-build.log" 2>&1; then
  xvfb-run -a -s "-screen 0 1600x1200x24" bash "$here/tools/wine_ctest.sh" "$win" "$out/wine" >"$out.windows-test.log" 2>&1
  cat "$out.windows-test.log"
  count "windows (Wine)" "$out.windows-test.log"
else
  tail -40 "$out.windows-build.log" "$out.windows-config.log" 2>/dev/null; step_failed "windows build"
fi

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
