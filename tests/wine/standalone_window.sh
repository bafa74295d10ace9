#!/usr/bin/env bash
# KESP.exe opens its window at the canvas's aspect, paints the lake stretched over the client
# area, and ends with status 0 when the window is closed.
# Usage: bash standalone_window.sh <windows build dir> <test output dir>
source "$(dirname "$0")/kesp_common.bash"

kesp_start
kesp_wait_window
read -r want_w want_h < <(kesp_expected_client)
[ "$client_w" = "$want_w" ] && [ "$client_h" = "$want_h" ] ||
  fail "client ${client_w}x${client_h} on a ${screen_w}x${screen_h} screen, expected ${want_w}x${want_h}"
[ "$client_w" = 1200 ] || fail "the picture checks need a client stretched twice (1200 x 836); run on a wider screen"

# Stretched twice: every 2 x 2 block of the client is one canvas pixel.
stretched_twice() {
  convert "$kesp_dir/window.png" -sample 600x418\! -sample 1200x836\! "$kesp_dir/resampled.png"
  differ=$(compare -metric AE "$kesp_dir/window.png" "$kesp_dir/resampled.png" null: 2>&1 | awk '{print int($1)}')
  [ "$differ" = 0 ]
}

sleep 1.5 # some 60 timer ticks: the window has painted
kesp_screenshot_until window stretched_twice || fail "$differ client pixels differ from a canvas stretched twice"
cp "$kesp_dir/window.png" "$kesp_out/standalone_window.png"

# The lake: a shaded water band (many colours), unlike the sky above it.
water_colours=$(convert "$kesp_dir/window.png" -crop 1200x420+0+210 +repage -format %k info:)
[ "$water_colours" -gt 200 ] || fail "the water band has only $water_colours colours"
sky=$(convert "$kesp_dir/window.png" -crop 1200x100+0+60 +repage -scale 1x1\! -format '%[pixel:p{0,0}]' info:)
lake=$(convert "$kesp_dir/window.png" -crop 1200x300+0+300 +repage -scale 1x1\! -format '%[pixel:p{0,0}]' info:)
[ "$sky" != "$lake" ] || fail "sky and lake look the same ($sky)"

kesp_close
[ "$kesp_status" = 0 ] || fail "exit status $kesp_status after WM_CLOSE"
echo "PASS: window ${client_w}x${client_h} on ${screen_w}x${screen_h}, lake painted ($water_colours water colours), exit 0"
