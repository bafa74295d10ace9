#!/usr/bin/env bash
# KESP.exe opens its window at the canvas's aspect, paints the lake stretched over the client
# area, and ends with status 0 when the window is closed. Outside the water band its canvas
# equals the native renderer's frame of the same state (paint_frame of the native release
# build beside this build), apart from the pixels that animate over time.
# Usage: bash standalone_window.sh <windows build dir> <test output dir>
source "$(dirname "$0")/kesp_common.bash"

# No audio device, so the help line's text is known: the native frame below shows the same.
: >"$kesp_dir/empty-alsa.conf"
kesp_start ALSA_CONFIG_PATH="$kesp_dir/empty-alsa.conf"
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

# The native frame: preset 7 as the program starts, painted at twenty moments. Pixels that
# differ between those frames (twinkling stars, the lighthouse's pulse, anything else that
# moves), with their direct neighbours, and the water band (rows 105..314, where the live
# water differs) are left out; every other canvas pixel of the window must equal the native
# frame exactly.
paint_frame=$kesp_build/../native-release/tools/paint_frame/paint_frame
compared="not compared with a native frame (no $paint_frame)"
if [ -x "$paint_frame" ]; then
  n=$kesp_dir/native
  mkdir -p "$n"
  for t in 0 0.3 0.7 1.1 1.4 2 2.5 2.8 3.1 3.6 3.9 4.6 5.2 5.5 6.3 7 7.7 9.2 10.1 11; do
    "$paint_frame" --snapshot clear --no-audio --time "$t" "$n/t$t.png" >/dev/null || fail "paint_frame failed at t $t"
  done
  # Any channel differing from the first frame marks a pixel white.
  changed() { convert "$1" "$2" -compose difference -composite -separate -evaluate-sequence max -threshold 0 "$3"; }
  for f in "$n"/t*.png; do changed "$n/t0.png" "$f" "$f.moved.png" || fail "no difference image"; done
  convert "$n"/t*.moved.png -evaluate-sequence max -morphology Dilate Square:1 -fill white -draw "rectangle 0,105 599,314" "$n/mask.png" ||
    fail "no mask"
  convert -size 600x418 -depth 8 "rgb:$kesp_dir/window.rgb" "$n/window.png" || fail "canvas not read"
  changed "$n/t0.png" "$n/window.png" "$n/differs.png" || fail "no difference image"
  convert "$n/differs.png" \( "$n/mask.png" -negate \) -compose multiply -composite "$n/wrong.png" || fail "no comparison"
  count() { convert "$1" -format '%[fx:int(mean*w*h+0.5)]' info:; }
  kept=$(convert "$n/mask.png" -negate -format '%[fx:int(mean*w*h+0.5)]' info:)
  wrong=$(count "$n/wrong.png")
  [ "$kept" -gt 100000 ] || fail "only $kept canvas pixels outside the water band stay still natively"
  if [ "$wrong" != 0 ]; then
    cp "$n/t0.png" "$kesp_out/standalone_window_native.png"
    cp "$n/wrong.png" "$kesp_out/standalone_window_wrong.png"
    fail "$wrong of $kept still canvas pixels outside the water band differ from the native frame (see standalone_window_wrong.png)"
  fi
  compared="$kept still pixels outside the water band equal to the native frame"
fi
echo "PASS: window ${client_w}x${client_h} on ${screen_w}x${screen_h}, lake painted ($water_colours water colours), $compared, exit 0"
