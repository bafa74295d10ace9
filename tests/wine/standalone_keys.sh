#!/usr/bin/env bash
# KESP.exe is played from the computer keys and from MIDI: holding A (an X key event to the
# focused window) sounds note 50 at 146.83 Hz until it is released; a MIDI note posted as
# MM_MIM_DATA, as a midiIn device delivers it, sounds at its pitch and a velocity-0 note-on
# ends it; Escape silences held keys and MIDI notes at once. There is no MIDI device here, so
# the program runs without one. It still ends with status 0 when its window is closed.
# Usage: bash standalone_keys.sh <windows build dir> <test output dir>
source "$(dirname "$0")/kesp_common.bash"

midi_post=$kesp_build/standalone/kesp_midi_post.exe
audio_probe=$kesp_build/standalone/kesp_audio_probe.exe
[ -f "$midi_post" ] && [ -f "$audio_probe" ] || fail "no kesp_midi_post.exe or kesp_audio_probe.exe (built with the tests)"

# A key left down would reach the programs of later tests on the same display.
eval "$(declare -f fail | sed '1s/^fail/kesp_fail/')"
fail() {
  xdotool keyup a Escape >/dev/null 2>&1
  kesp_fail "$@"
}

capture=$kesp_dir/out.wav
printf 'pcm.!default { type file slave.pcm "null" file "%s" format "wav" }\n' "$capture" >"$HOME/.asoundrc"
# Start from the factory sound, whatever an earlier test saved.
for value in State11 State10; do
  wine reg delete 'HKCU\Software\KESP\Standalone' /v $value /f </dev/null >/dev/null 2>&1 9>&-
done

devices=$(wine "$midi_post" devices </dev/null 2>/dev/null 9>&- | tr -d '\r')
[ "$devices" = "midi inputs 0" ] || fail "expected no MIDI input device, the system says \"$devices\""

# 48 kHz stereo 16-bit: 192000 bytes a second.
bytes_per_second=192000
now() { stat -c %s "$capture" 2>/dev/null || echo 0; }
# Prints "rms <level> peak <largest sample>" of the bytes from..to of the capture.
level() { wine "$audio_probe" level "$capture" "$1" "$2" </dev/null 2>/dev/null 9>&- | tr -d '\r'; }
# Waits until at least n more bytes than mark were played.
wait_played() {
  local mark=$1 n=$2 i
  for ((i = 0; i < 200; i++)); do
    [ "$(now)" -ge $((mark + n)) ] && return 0
    sleep 0.05
  done
  fail "the output stopped growing"
}
# Waits up to s seconds until the newest 50 ms of output sound (peak above 100 of 32768);
# sets sound_at to where that stretch began.
wait_sound() {
  local s=$1 i end
  for ((i = 0; i < s * 10; i++)); do
    end=$(now)
    if [ "$end" -gt $((44 + 9600)) ]; then
      read -r _ _ _ peak < <(level $((end - 9600)) "$end")
      if [ "${peak:-0}" -gt 100 ]; then sound_at=$((end - 9600)); return 0; fi
    fi
    sleep 0.1
  done
  return 1
}
# Waits up to s seconds until the newest 250 ms of output are exact silence; sets
# silent_at to where that stretch began.
wait_silence() {
  local s=$1 i end
  for ((i = 0; i < s * 10; i++)); do
    end=$(now)
    if [ "$end" -gt $((44 + 48000)) ]; then
      read -r _ _ _ peak < <(level $((end - 48000)) "$end")
      if [ "${peak:-1}" = 0 ]; then silent_at=$((end - 48000)); return 0; fi
    fi
    sleep 0.1
  done
  return 1
}
# The strongest peak between lo and hi Hz in one second of output from mark on, after the
# first 200 ms (the attack); checks it is within 1 % of want Hz.
check_pitch() {
  local mark=$1 want=$2 what=$3 peak_hz
  wait_played "$mark" $((bytes_per_second * 6 / 5))
  read -r _ peak_hz _ < <(wine "$audio_probe" pitch "$capture" $((mark + bytes_per_second / 5)) \
    $((mark + bytes_per_second * 6 / 5)) "$(awk -v f="$want" 'BEGIN { print f / 1.3 }')" \
    "$(awk -v f="$want" 'BEGIN { print f * 1.3 }')" </dev/null 2>/dev/null 9>&- | tr -d '\r')
  awk -v got="${peak_hz:-0}" -v want="$want" 'BEGIN { d = got / want - 1; exit !(d < 0.01 && d > -0.01) }' ||
    fail "$what sounds at ${peak_hz:-nothing} Hz, not $want Hz"
  echo "$what: $peak_hz Hz (want $want)"
}

kesp_start
kesp_wait_window
window=$(xdotool search --name '^KESP$' | head -1)
[ -n "$window" ] || fail "no X window named KESP"
xdotool windowfocus --sync "$window" || fail "the KESP window did not take the focus"
wait_silence 10 || fail "the output is not silent before anything is played"

# 1. Holding A: one note 50 at 146.83 Hz for as long as it is held (auto-repeat included).
xdotool keydown a
wait_sound 5 || fail "holding A made no sound"
check_pitch "$sound_at" 146.832 "key A"
xdotool keyup a
wait_silence 15 || fail "the note of A did not end after its release"

# 2. MIDI: note 60 on channel 3, then the same note with velocity 0, which is its note-off.
wine "$midi_post" send 0x93 60 100 </dev/null >/dev/null 2>&1 9>&- || fail "MM_MIM_DATA not posted"
wait_sound 5 || fail "a MIDI note-on made no sound"
check_pitch "$sound_at" 261.626 "MIDI note 60"
wine "$midi_post" send 0x93 60 0 </dev/null >/dev/null 2>&1 9>&- || fail "MM_MIM_DATA not posted"
wait_silence 15 || fail "the MIDI note did not end after a note-on of velocity 0"

# 3. Escape while A and a MIDI note are held: silence at once, though nothing was released.
xdotool keydown a
wine "$midi_post" send 0x90 69 110 </dev/null >/dev/null 2>&1 9>&- || fail "MM_MIM_DATA not posted"
wait_sound 5 || fail "A and a MIDI note made no sound"
mark=$(now)
wait_played "$mark" $((bytes_per_second / 2))
read -r _ held_rms _ < <(level "$mark" $((mark + bytes_per_second / 2)))
xdotool key Escape
escaped=$(now)
# Held notes sustain: only Escape can make the output fall silent while they are held.
wait_silence 5 || fail "Escape did not silence the held notes"
after=$(((silent_at - escaped) * 1000 / bytes_per_second))
xdotool keyup a
wine "$midi_post" send 0x80 69 0 </dev/null >/dev/null 2>&1 9>&-
echo "Escape: held notes at rms $held_rms, silent from $after ms after the key"

cp "$capture" "$kesp_out/standalone_keys.wav"
kesp_close
[ "$kesp_status" = 0 ] || fail "exit status $kesp_status after WM_CLOSE"
echo "PASS: key A and MIDI notes sound at their pitches and end, Escape silences, no MIDI device, exit 0"
