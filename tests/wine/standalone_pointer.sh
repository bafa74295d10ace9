#!/usr/bin/env bash
# KESP.exe played with the mouse (X pointer events from xdotool): the DROPS switch and two
# tool-bar sliders answer; a press held on the water sounds and the sound ends after the
# release; a click on a shelf kind and then on the water places that object; a drag moves
# it. The audio goes into an ALSA file device; the parameters come from the test-build
# report the program writes when it ends.
# Usage: bash standalone_pointer.sh <windows build dir> <test output dir>
source "$(dirname "$0")/kesp_common.bash"

capture=$kesp_dir/out.wav
printf 'pcm.!default { type file slave.pcm "null" file "%s" format "wav" }\n' "$capture" >"$HOME/.asoundrc"
report=$kesp_dir/report.txt

# The saved state of an earlier run would change the lake; this run's state must not reach
# the next test either.
forget_state() {
  wine reg delete 'HKCU\Software\KESP\Standalone' /f </dev/null >/dev/null 2>&1 9>&- || true
}
forget_state

kesp_start KESP_TEST_REPORT="$(winepath -w "$report" 2>/dev/null)"
kesp_wait_window
sleep 1.5 # painted, and the audio device is running

# Screen pixel of the middle of canvas pixel (x, y).
screen_x() { echo $((client_x + (2 * $1 + 1) * client_w / 1200)); }
screen_y() { echo $((client_y + (2 * $1 + 1) * client_h / 836)); }
move() { xdotool mousemove "$(screen_x "$1")" "$(screen_y "$2")"; sleep 0.1; }
down() { move "$1" "$2"; xdotool mousedown 1; sleep 0.15; }
up() { xdotool mouseup 1; sleep 0.15; }
click() { down "$1" "$2"; up; sleep 0.5; } # apart from the next click: never a double click
bytes() { stat -c %s "$capture" 2>/dev/null || echo 0; }

# Quiet lake: DROPS off (the start-up set sprays drops), the global RELEASE and SPACE
# sliders to their left ends (tool-bar slots 5 and 6, bars from x = 382 and 455).
click 550 410
click 382 380
click 455 380

sleep 1
quiet0=$(bytes)
sleep 1
quiet1=$(bytes)

# A press held on open water plays the pointer voice.
down 300 210
sleep 0.5
held0=$(bytes)
sleep 1.2
held1=$(bytes)
up
sleep 1.5 # Release 0 rings for 0.12 s
after0=$(bytes)
sleep 1
after1=$(bytes)

# GLASS (shelf cell 3), then the water: placed in slot 0. CORE (cell 4), then the water:
# slot 1. Then slot 0 is dragged, its hit point 4 pixels above its anchor.
click 240 336
click 150 160
click 300 336
click 500 150
down 150 156
for step in 1 2 3 4 5 6; do
  move $((150 + 45 * step)) $((156 + 17 * step))
done
move 420 260
up
move 590 110 # away, over the sky

kesp_screenshot_until pointer true || true
cp "$kesp_dir/pointer.png" "$kesp_out/standalone_pointer.png" 2>/dev/null
kesp_close
forget_state
[ "$kesp_status" = 0 ] || fail "exit status $kesp_status after WM_CLOSE"
[ -f "$report" ] || fail "no test report"
[ -f "$capture" ] || fail "nothing was played into the file device"
cp "$capture" "$kesp_out/standalone_pointer.wav"

# Peak (0..32768) of the 16-bit stereo stream between two file sizes.
peak() {
  local from=$(( ($1 - 44) / 4 * 4 + 44 )) to=$2
  [ "$to" -gt "$from" ] || { echo "none"; return; }
  tail -c +$((from + 1)) "$capture" | head -c $((to - from)) |
    od -An -v -td2 -w2 | awk 'BEGIN { m = 0 } { v = $1 < 0 ? -$1 : $1; if (v > m) m = v } END { print m }'
}
quiet=$(peak "$quiet0" "$quiet1")
held=$(peak "$held0" "$held1")
after=$(peak "$after0" "$after1")
echo "peaks: before the press $quiet, while held $held, after the release $after"
[ "$quiet" != none ] && [ "$held" != none ] && [ "$after" != none ] ||
  fail "the stream did not grow while the test ran ($quiet0 $quiet1 $held0 $held1 $after0 $after1 bytes)"
[ "$held" -ge 300 ] || fail "a press held on the water gives only a peak of $held"
[ "$quiet" -le 30 ] || fail "not silent before the press (peak $quiet)"
[ "$after" -le 30 ] || fail "not silent after the release (peak $after)"

# Parameter i as the program ended.
param() { tr -d '\r' <"$report" | sed -n 's/^params=//p' | awk -v i="$1" '{ print $(i + 1) }'; }
# Whether parameter i is within 1e-4 of the value given.
near() { awk -v a="$(param "$1")" -v b="$2" 'BEGIN { d = a - b; exit !(a != "" && d < 1e-4 && d > -1e-4) }'; }
lake_u() { awk -v x="$1" 'BEGIN { print (x - 11) / 577 }'; }
lake_v() { awk -v y="$1" 'BEGIN { print (y - 114) / 189 }'; }

near 71 0 || fail "DROPS is $(param 71) after its switch was pressed"
near 3 0 || fail "RELEASE is $(param 3) after a press on its bar's start"
near 4 0 || fail "SPACE is $(param 4) after a press on its bar's start"
near 8 0 || fail "Play water is $(param 8) after the release"
near 14 0.5 || fail "slot 0 has Type $(param 14), not GLASS"
near 15 "$(lake_u 420)" && near 16 "$(lake_v 260)" ||
  fail "the dragged GLASS stands at $(param 15), $(param 16), not at the drag's end"
near 17 0.75 || fail "slot 1 has Type $(param 17), not CORE"
near 18 "$(lake_u 500)" && near 19 "$(lake_v 150)" ||
  fail "the placed CORE stands at $(param 18), $(param 19), not where it was placed"
near 39 0.91 || fail "the new CORE has Strength $(param 39)"
near 20 0 || fail "slot 2 was used (Type $(param 20))"
echo "PASS: the pointer played the water (peak $held, silent $quiet / $after around it), placed GLASS and CORE, moved GLASS; exit 0"
