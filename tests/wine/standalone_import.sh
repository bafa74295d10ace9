#!/usr/bin/env bash
# A file chosen in KESP.exe's real open-file dialog becomes the Paper Radio's sound: the
# dialog (Wine's own) opens on the window's open-dialog message, the path is typed into it
# with X key events, the import reports its status and the tape the engine then holds
# (KESP_TEST_IMPORT_REPORT, read by builds with tests), the radio is on with the custom
# source and changes what is heard, and the program ends with status 0.
# Usage: bash standalone_import.sh <windows build dir> <test output dir>
source "$(dirname "$0")/kesp_common.bash"

command -v sox >/dev/null || fail "sox is missing: run tools/setup.sh"
command -v xdotool >/dev/null || fail "xdotool is missing: run tools/setup.sh"

# Two seconds of noise: once it is the radio's tape, the held note gains a bright spectrum.
sample="$kesp_dir/wine take (1).wav"
sox -V1 -R -n -r 44100 -c 1 -b 16 "$sample" synth 2 whitenoise vol 0.5 </dev/null || fail "sox made no sample"
sample_win=$(winepath -w "$sample" 2>/dev/null 9>&-)
report=$kesp_dir/import.txt
report_win=$(winepath -w "$report" 2>/dev/null 9>&-)
capture=$kesp_dir/out.wav
printf 'pcm.!default { type file slave.pcm "null" file "%s" format "wav" }\n' "$capture" >"$HOME/.asoundrc"

kesp_start KESP_TEST_NOTE=62 KESP_TEST_IMPORT_REPORT="$report_win"
kesp_wait_window

# Two seconds of the note alone, for comparison.
bytes_now() { [ -f "$capture" ] && echo $(($(stat -c %s "$capture") - 44)) || echo 0; }
wait_bytes() { # <bytes> <seconds>
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    [ "$(bytes_now)" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
wait_bytes $((192000 * 2)) 30 || fail "the program played only $(bytes_now) bytes"

# The open-file dialog, as the LOAD FILE row asks for it (WM_APP + 0x25).
wine "$kesp_probe" post 32805 0 0 </dev/null >/dev/null 2>&1 9>&- || fail "the dialog message was not posted"
dialog=""
for ((i = 0; i < 300; i++)); do
  dialog=$(xdotool search --name '^KESP  /  Paper Radio$' 2>/dev/null | head -1)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || fail "no open-file dialog titled \"KESP  /  Paper Radio\""
# The path goes into the dialog's file-name box, which has the keyboard focus; should the
# keys arrive before the dialog has set that focus, the box is cleared and the path typed
# again while the dialog stays open.
dialog_open() { xdotool search --name '^KESP  /  Paper Radio$' >/dev/null 2>&1; }
for ((attempt = 1; attempt <= 5; attempt++)); do
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  [ "$attempt" -gt 1 ] && xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$sample_win" || fail "the path was not typed"
  xdotool key Return || fail "Enter was not sent"
  for ((i = 0; i < 50; i++)); do
    dialog_open || break
    sleep 0.1
  done
  dialog_open || break
done
dialog_open && fail "the open-file dialog did not take the typed path"

for ((i = 0; i < 300; i++)); do
  [ -s "$report" ] && break
  sleep 0.1
done
[ -s "$report" ] || fail "no import finished after the dialog closed"
tr -d '\r' <"$report" >"$kesp_dir/import-unix.txt"
field() { sed -n "s/^$1=//p" "$kesp_dir/import-unix.txt"; }
[ "$(field status)" = "SAMPLE READY   /   TURN UP FOG TO BLEND IN GRAINS" ] || fail "status \"$(field status)\""
[ "$(field tape)" = "WINE TAKE 1 " ] || fail "tape named \"$(field tape)\""
[ "$(field samples)" = 96000 ] || fail "tape of $(field samples) samples, expected 96000 (2 s at 48 kHz)"
[ "$(field radioOn)" = 1 ] && [ "$(field source)" = 1 ] || fail "radio on $(field radioOn), source $(field source)"

# Two more seconds with the radio on its new tape.
imported_at=$(bytes_now)
wait_bytes $((imported_at + 192000 * 2)) 30 || fail "the program stopped playing after the import"
kesp_close
[ "$kesp_status" = 0 ] || fail "exit status $kesp_status after WM_CLOSE"

# The share of the level above 3 kHz, one second before the dialog and the last second.
brightness() { # <from byte> : rms above 3 kHz / rms of all
  local from_s all high
  from_s=$(awk -v b="$1" 'BEGIN { printf "%.3f", b / 192000 }')
  all=$(sox -V1 "$capture" -n trim "$from_s" 1 stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
  high=$(sox -V1 "$capture" -n trim "$from_s" 1 highpass 3000 stat 2>&1 | awk '/RMS +amplitude/ { print $3 }')
  awk -v a="$all" -v h="$high" 'BEGIN { if (a > 0) printf "%.4f", h / a; else print "0" }'
}
before=$(brightness 192000)
after=$(brightness $(($(bytes_now) - 192000)))
awk -v b="$before" -v a="$after" 'BEGIN { exit !(a > 2 * b + 0.02) }' ||
  fail "the sound did not change with the tape: share above 3 kHz $before before, $after after"
cp "$capture" "$kesp_out/standalone_import.wav"
echo "PASS: dialog import \"$(field tape)\" ($(field samples) samples, $(field status)); share above 3 kHz $before -> $after; exit 0"
