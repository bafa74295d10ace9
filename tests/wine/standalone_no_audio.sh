#!/usr/bin/env bash
# Without an audio device KESP.exe runs silent, says so in its help line (read back from a
# screenshot of its window: the no-audio warning in the warm colour), and still ends with
# status 0 when its window is closed.
# Usage: bash standalone_no_audio.sh <windows build dir> <test output dir>
source "$(dirname "$0")/kesp_common.bash"

warning="NO AUDIO OUTPUT   /   CHECK YOUR AUDIO DEVICE AND RESTART"

# The colour of canvas pixel (x, y) of a sampled canvas, as six hex digits.
canvas_pixel() {
  od -An -tx1 -j $((($3 * 600 + $2) * 3)) -N3 "$kesp_dir/$1.rgb" | tr -d ' \n'
}

# The help line reads the warning, and the first stroke of its N is warm (0xFFBC8C).
shows_warning() {
  [ "$(kesp_text no_audio 12 407 60)" = "$warning" ] && [ "$(canvas_pixel no_audio 12 407)" = ffbc8c ]
}

# An empty ALSA configuration: no default device and no card can be opened.
: >"$kesp_dir/empty-alsa.conf"
kesp_start ALSA_CONFIG_PATH="$kesp_dir/empty-alsa.conf"
kesp_wait_window
if ! kesp_screenshot_until no_audio shows_warning; then
  cp "$kesp_dir/no_audio.png" "$kesp_out/standalone_no_audio.png"
  fail "the help line reads \"$(kesp_text no_audio 12 407 60)\" in #$(canvas_pixel no_audio 12 407), not the no-audio warning in #ffbc8c"
fi
cp "$kesp_dir/no_audio.png" "$kesp_out/standalone_no_audio.png"
kesp_close
[ "$kesp_status" = 0 ] || fail "exit status $kesp_status after WM_CLOSE"
echo "PASS: no audio output opened; the window says \"$warning\" in warm and the program ended with 0"
