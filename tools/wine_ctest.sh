#!/usr/bin/env bash
# Runs the Windows build's tests under Wine with a private prefix and one warm wineserver.
# Usage: wine_ctest.sh <windows build dir> <wine state dir>
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
source "$here/tools/wine_env.sh" "$2"
ctest --test-dir "$1" --output-on-failure -j4 </dev/null
status=$?
wine_env_stop
exit $status
