#!/usr/bin/env bash
# When its window cannot be created KESP.exe ends with status 1. Without an X display Wine
# has no window driver, so CreateWindowExW fails.
# Usage: bash standalone_no_window.sh <windows build dir> <test output dir>
source "$(dirname "$0")/kesp_common.bash"

{ env -u DISPLAY wine "$kesp_exe" >"$kesp_dir/kesp.log" 2>&1 </dev/null & } 9>&-
kesp_pid=$!
kesp_wait_exit 60
[ "$kesp_status" = 1 ] || fail "exit status $kesp_status without a window, expected 1"
echo "PASS: exit 1 without a window"
