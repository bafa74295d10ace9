#!/usr/bin/env bash
# KESP.exe plays through waveOut: into an ALSA file device the stream is 48 kHz stereo 16-bit
# and, with a note held from the start (KESP_TEST_NOTE, read by builds with tests), not silent.
# Usage: bash standalone_audio.sh <windows build dir> <test output dir>
source "$(dirname "$0")/kesp_common.bash"

capture=$kesp_dir/out.wav
printf 'pcm.!default { type file slave.pcm "null" file "%s" format "wav" }\n' "$capture" >"$HOME/.asoundrc"

kesp_start KESP_TEST_NOTE=62
kesp_wait_window
sleep 3
kesp_screenshot audio
kesp_close
[ "$kesp_status" = 0 ] || fail "exit status $kesp_status after WM_CLOSE"
help=$(kesp_text audio 12 407 60)
[ "$help" != "NO AUDIO OUTPUT   /   CHECK YOUR AUDIO DEVICE AND RESTART" ] || fail "the help line says there is no audio output"

[ -f "$capture" ] || fail "nothing was played into the file device"
u16() { od -An -tu2 -j "$1" -N2 "$capture" | tr -d ' '; }
u32() { od -An -tu4 -j "$1" -N4 "$capture" | tr -d ' '; }
[ "$(u16 22)" = 2 ] && [ "$(u32 24)" = 48000 ] && [ "$(u16 34)" = 16 ] ||
  fail "stream is $(u16 22) channels at $(u32 24) Hz, $(u16 34) bits; expected 2 at 48000 Hz, 16 bits"
bytes=$(($(stat -c %s "$capture") - 44))
# Three seconds of playing at 192000 bytes a second; at least a second must have arrived.
[ "$bytes" -ge 192000 ] || fail "only $bytes bytes played in 3 s"
cp "$capture" "$kesp_out/standalone_audio.wav"
nonzero=$(tail -c +45 "$capture" | tr -d '\000' | wc -c)
[ "$nonzero" -gt 0 ] || fail "the $bytes bytes played are all zero with a note held"
echo "PASS: $bytes bytes of 48 kHz stereo 16-bit, $nonzero non-zero, exit 0"
