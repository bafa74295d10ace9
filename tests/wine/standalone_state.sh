#!/usr/bin/env bash
# KESP.exe keeps its state in HKCU\Software\KESP\Standalone: a first run writes State11 on
# exit; a value stored before a run is restored (the state the program writes back on exit
# holds it); a damaged value (wrong magic, truncated, NaN, oversized, wrong type) leaves
# the program starting normally with its defaults and writing a good State11; State10 is
# read when State11 is no good (a State11-shaped one as State11); a custom sample survives
# two runs byte for byte.
# Runs in a Wine prefix of its own, since it writes and damages the saved state.
# Usage: bash standalone_state.sh <windows build dir> <test output dir>
if [ -n "${DISPLAY:-}" ] && [ $# -ge 2 ]; then
  mkdir -p "$2"
  state_root=$(cd "$2" && pwd)/wine-standalone-state
  # shellcheck source=/dev/null
  source "$(dirname "$0")/../../tools/wine_env.sh" "$state_root"
  trap 'wine_env_stop' EXIT
fi
source "$(dirname "$0")/kesp_common.bash"

reg_key='HKCU\Software\KESP\Standalone'
blobs=$kesp_dir/blobs
mkdir -p "$blobs"

reg_clear() {
  wine reg delete "$reg_key" /f </dev/null >/dev/null 2>&1 9>&- || true
}

# Stores file <blob> as REG_BINARY value <name>.
reg_put() {
  perl -e 'open my $f, "<:raw", $ARGV[1] or die; local $/; my $d = <$f>;
    print "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\KESP\\Standalone]\r\n",
          "\"$ARGV[0]\"=hex:", join(",", map { sprintf "%02x", $_ } unpack("C*", $d)), "\r\n"' \
    "$1" "$2" >"$kesp_dir/put.reg" || fail "no .reg file for $1"
  (cd "$kesp_dir" && wine reg import put.reg </dev/null >/dev/null 2>&1 9>&-) || fail "reg import of $1 failed"
}

# Reads REG_BINARY value <name> into file <blob>; fails when there is none.
reg_get() {
  wine reg query "$reg_key" /v "$1" </dev/null >"$kesp_dir/query.txt" 2>/dev/null 9>&- || return 1
  perl -ne 'print pack("H*", $1) if /\bREG_BINARY\s+([0-9A-Fa-f]*)/' "$kesp_dir/query.txt" >"$2"
  [ -s "$2" ]
}

# One run of the program: it must open its window and end with status 0 on WM_CLOSE.
kesp_run() {
  kesp_start
  kesp_wait_window
  kesp_close
  [ "$kesp_status" = 0 ] || fail "$1: exit status $kesp_status"
}

# Writes <out>: <in> with float32 parameter <index> := <value> for each pair (State11
# offsets; "nan" stores a quiet NaN).
blob_set() {
  perl -e 'open my $f, "<:raw", shift or die; local $/; my $d = <$f>; my $out = shift;
    while (@ARGV) { my ($i, $v) = splice(@ARGV, 0, 2);
      substr($d, 4 + 4 * $i, 4) = $v eq "nan" ? pack("L<", 0x7FC00000) : pack("f<", $v); }
    open my $o, ">:raw", $out or die; print $o $d' "$@" || fail "blob_set $*"
}

# Float32 parameter <index> of State11 file <blob>.
blob_value() {
  perl -e 'open my $f, "<:raw", $ARGV[0] or die; local $/; my $d = <$f>;
    printf "%.6g\n", unpack("f<", substr($d, 4 + 4 * $ARGV[1], 4))' "$1" "$2"
}

same_bytes() { cmp -s "$1" "$2"; }

# 1. No value yet: the first run writes State11, the defaults (preset 7).
reg_clear
kesp_run "first run"
reg_get State11 "$blobs/defaults.bin" || fail "the first run wrote no State11"
size=$(stat -c %s "$blobs/defaults.bin")
[ "$size" = 5540 ] || fail "State11 of a first run is $size bytes, not 5540"
[ "$(head -c 4 "$blobs/defaults.bin")" = KE11 ] || fail "State11 does not start with KE11"
[ "$(blob_value "$blobs/defaults.bin" 5)" = 0.74 ] || fail "Level is $(blob_value "$blobs/defaults.bin" 5), not preset 7's 0.74"
[ "$(blob_value "$blobs/defaults.bin" 1381)" = 0 ] || fail "a first run saved a sample"

# 2. A value stored before a run is restored and written back as it was.
blob_set "$blobs/defaults.bin" "$blobs/restored.bin" 0 0.25 61 0.5 67 0.6 65 0.5 1382 1 1383 0.75
reg_clear
reg_put State11 "$blobs/restored.bin"
kesp_run "restore"
reg_get State11 "$blobs/after-restore.bin" || fail "no State11 after the restore run"
same_bytes "$blobs/restored.bin" "$blobs/after-restore.bin" ||
  fail "the state stored before the run did not come back (Light $(blob_value "$blobs/after-restore.bin" 0))"

# 3. Damaged values: the program starts as usual with its defaults and writes a good State11.
head -c 5536 "$blobs/restored.bin" >"$blobs/truncated.bin"
{ printf 'KE12'; tail -c +5 "$blobs/restored.bin"; } >"$blobs/magic.bin"
blob_set "$blobs/restored.bin" "$blobs/nan.bin" 5 nan
{ cat "$blobs/restored.bin"; head -c 1536056 /dev/zero; } >"$blobs/oversized.bin" # 1,541,596 bytes
for damage in magic truncated nan oversized; do
  reg_clear
  reg_put State11 "$blobs/$damage.bin"
  kesp_run "$damage value"
  reg_get State11 "$blobs/after-$damage.bin" || fail "no State11 after a $damage value"
  same_bytes "$blobs/defaults.bin" "$blobs/after-$damage.bin" || fail "a $damage value did not leave the defaults"
done
rm -f "$blobs/oversized.bin"
reg_clear
wine reg add "$reg_key" /v State11 /t REG_SZ /d KE11 /f </dev/null >/dev/null 2>&1 9>&- || fail "no REG_SZ value"
kesp_run "value of another type"
reg_get State11 "$blobs/after-type.bin" || fail "no State11 after a REG_SZ value"
same_bytes "$blobs/defaults.bin" "$blobs/after-type.bin" || fail "a REG_SZ value did not leave the defaults"

# 4. A damaged State11 beside a good State10: the older layout is restored (Voice mode and
# Glide time, which it does not store, read 0 and 0.3) and written back as State11.
reg_clear
tail -c +5 "$blobs/restored.bin" | head -c 5528 >"$blobs/state10.bin"
reg_put State11 "$blobs/nan.bin"
reg_put State10 "$blobs/state10.bin"
kesp_run "State10"
reg_get State11 "$blobs/after-state10.bin" || fail "no State11 after reading State10"
blob_set "$blobs/restored.bin" "$blobs/from-state10.bin" 1382 0 1383 0.3
same_bytes "$blobs/from-state10.bin" "$blobs/after-state10.bin" || fail "State10 was not restored"

# A State11-shaped value found under State10 is read as State11.
reg_clear
reg_put State10 "$blobs/restored.bin"
kesp_run "State11 under State10"
reg_get State11 "$blobs/after-shaped.bin" || fail "no State11 after a State11-shaped State10"
same_bytes "$blobs/restored.bin" "$blobs/after-shaped.bin" || fail "a State11-shaped State10 was not read as State11"

# 5. A custom sample (its name, base pitch and 2000 samples) survives two runs byte for byte.
blob_set "$blobs/restored.bin" "$blobs/sample-params.bin" 1381 1 1274 1 1277 1
perl -e 'open my $f, "<:raw", $ARGV[0] or die; local $/; my $d = <$f>;
  $d .= pack("f<", 330) . pack("a48", "WINE SAMPLE");
  $d .= pack("f<", 0.5 * sin(6.283185307 * 330 * $_ / 48000)) for 0 .. 1999;
  open my $o, ">:raw", $ARGV[1] or die; print $o $d' "$blobs/sample-params.bin" "$blobs/sample.bin" ||
  fail "no sample value"
[ "$(stat -c %s "$blobs/sample.bin")" = $((5592 + 4 * 2000)) ] || fail "the sample value has the wrong size"
reg_clear
reg_put State11 "$blobs/sample.bin"
for run in 1 2; do
  kesp_run "sample run $run"
  reg_get State11 "$blobs/after-sample-$run.bin" || fail "no State11 after sample run $run"
  same_bytes "$blobs/sample.bin" "$blobs/after-sample-$run.bin" || fail "the custom sample changed in run $run"
done

reg_clear
echo "PASS: first run wrote State11 (5540 bytes), a stored state came back, damaged values (magic, truncated, NaN, oversized, REG_SZ) left the defaults, State10 read (also State11-shaped), a sample survived two runs"
