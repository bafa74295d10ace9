#!/usr/bin/env bash
# Without an audio device KESP.exe runs silent, knows it (the help line's no-audio warning
# reads that flag), and still ends with status 0 when its window is closed.
# Usage: bash standalone_no_audio.sh <windows build dir> <test output dir>
source "$(dirname "$0")/kesp_common.bash"

# An empty ALSA configuration: no default device and no card can be opened.
: >"$kesp_dir/empty-alsa.conf"
rm -f "$kesp_dir/report.txt"
kesp_start ALSA_CONFIG_PATH="$kesp_dir/empty-alsa.conf" KESP_TEST_REPORT="$(winepath -w "$kesp_dir/report.txt" 2>/dev/null)"
kesp_wait_window
sleep 1.5
kesp_screenshot no_audio
cp "$kesp_dir/no_audio.png" "$kesp_out/standalone_no_audio.png"
kesp_close
[ "$kesp_status" = 0 ] || fail "exit status $kesp_status after WM_CLOSE"
report=$(tr -d '\r' <"$kesp_dir/report.txt" 2>/dev/null)
[ "$report" = "noAudio=1" ] || fail "the program reported \"$report\", not that it has no audio output"
echo "PASS: no audio output opened, the program ran silent and ended with 0"
