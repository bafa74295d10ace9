#!/usr/bin/env bash
# KESP.exe plays through waveOut: into an ALSA file device the stream is 48 kHz stereo 16-bit
# and, with a note held from the start (KESP_TEST_NOTE, read by builds with tests), sounds at
# the note's pitch and at about the level the engine renders natively for the same note.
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

# Pitch: the strongest spectral peak of the left channel between 100 and 2000 Hz (sox's
# 4096-point spectra summed over the windows, refined by a parabola through the log
# magnitudes) is note 62, 293.66 Hz, within 2 % (a semitone is 6 %).
peak_hz() { # <wav> <start s> <length s>
  sox "$1" -n remix 1 trim "$2" "$3" stat -freq 2>&1 | grep -E '^[0-9.]+ +[0-9.e+-]+$' | awk -v step=11.71875 -v lo=100 -v hi=2000 '
    { k = int($1 / step + 0.5); m[k] += $2 }
    END {
      best = -1
      for (k in m) { k += 0; if (k * step >= lo && k * step <= hi && (best < 0 || m[k] > m[best])) best = k }
      if (best < 1) { print 0; exit }
      a = log(m[best - 1] + 1e-30); b = log(m[best] + 1e-30); c = log(m[best + 1] + 1e-30)
      d = a - 2 * b + c
      printf "%.2f\n", (best + (d < 0 ? 0.5 * (a - c) / d : 0)) * step
    }'
}
rms_of() { # <wav> <start s> <length s>
  sox "$1" -n remix 1 trim "$2" "$3" stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }'
}
hz=$(peak_hz "$capture" 0.4 0.6)
awk -v f="$hz" 'BEGIN { exit !(f > 293.66 * 0.98 && f < 293.66 * 1.02) }' ||
  fail "the held note 62 sounds at $hz Hz, not at 293.66 Hz"

# Level: the same note rendered natively (render_wav of the native release build, beside this
# build) sets the expectation, within a factor of 2 either way; without that tool, a plausible
# range for one held note (-50 to -14 dBFS).
level=$(rms_of "$capture" 0.4 0.6)
render_wav=$kesp_build/../native-release/tools/render_wav/render_wav
if [ -x "$render_wav" ]; then
  "$render_wav" "$kesp_dir/native.wav" --note 62,0,2,0.9 --seconds 2 --pcm16 >/dev/null ||
    fail "render_wav could not render the note natively"
  want=$(rms_of "$kesp_dir/native.wav" 0.4 0.6)
  lo=$(awk -v w="$want" 'BEGIN { print w / 2 }'); hi=$(awk -v w="$want" 'BEGIN { print w * 2 }')
else
  want="none"; lo=0.003; hi=0.2
fi
awk -v l="$level" -v lo="$lo" -v hi="$hi" 'BEGIN { exit !(l >= lo && l <= hi) }' ||
  fail "the held note plays at RMS $level, expected $lo..$hi (native $want)"
echo "PASS: $bytes bytes of 48 kHz stereo 16-bit, $nonzero non-zero, note at $hz Hz, RMS $level (native $want), exit 0"
