#!/usr/bin/env bash
# After the audio thread is held up once (KESP_TEST_STALL_MS, read by builds with tests: one
# 30 ms wait after two seconds of output, as a busy machine may cause), the output recovers:
# no further stretch of inserted silence, and the held note keeps its pitch. With too little
# audio queued at the device, Wine's output pads every round of buffers with silence from then
# on, which moves the measured pitch of note 60 from 261.6 Hz to about 253 Hz.
# Usage: bash standalone_stall.sh <windows build dir> <test output dir>
source "$(dirname "$0")/kesp_common.bash"

audio_probe=$kesp_build/standalone/kesp_audio_probe.exe
[ -f "$audio_probe" ] || fail "no kesp_audio_probe.exe (built with the tests)"
capture=$kesp_dir/out.wav
printf 'pcm.!default { type file slave.pcm "null" file "%s" format "wav" }\n' "$capture" >"$HOME/.asoundrc"

bytes_per_second=192000
now() { stat -c %s "$capture" 2>/dev/null || echo 0; }

kesp_start KESP_TEST_NOTE=60 KESP_TEST_STALL_MS=30
kesp_wait_window
# Seven seconds of output: the wait comes at two.
for ((i = 0; i < 600; i++)); do
  [ "$(now)" -ge $((44 + 7 * bytes_per_second)) ] && break
  sleep 0.05
done
kesp_close
[ "$kesp_status" = 0 ] || fail "exit status $kesp_status after WM_CLOSE"
[ "$(now)" -ge $((44 + 7 * bytes_per_second)) ] || fail "only $(now) bytes played"
cp "$capture" "$kesp_out/standalone_stall.wav"

# Runs of at least 32 frames of exact zeros (both channels) from 2.5 s to 6.5 s: the held
# note never passes through zero for that long, so each is silence the output inserted.
gaps=$(od -An -v -tx4 -w4 -j $((44 + 5 * bytes_per_second / 2)) -N $((4 * bytes_per_second)) "$capture" |
  awk '{ if ($1 == "00000000") { run++ } else { if (run >= 32) gaps++; run = 0 } } END { if (run >= 32) gaps++; print gaps + 0 }')
[ "$gaps" = 0 ] || fail "$gaps stretches of silence between 2.5 s and 6.5 s after the audio thread was held 30 ms"

# The strongest peak near note 60 in 4.5 .. 5.5 s is within 1 % of 261.63 Hz.
read -r _ peak_hz _ < <(wine "$audio_probe" pitch "$capture" $((44 + 9 * bytes_per_second / 2)) \
  $((44 + 11 * bytes_per_second / 2)) 201 340 </dev/null 2>/dev/null 9>&- | tr -d '\r')
awk -v got="${peak_hz:-0}" 'BEGIN { d = got / 261.626 - 1; exit !(d < 0.01 && d > -0.01) }' ||
  fail "note 60 sounds at ${peak_hz:-nothing} Hz after the stall, not 261.63 Hz"
echo "PASS: no inserted silence after a 30 ms stall, note 60 at $peak_hz Hz, exit 0"
