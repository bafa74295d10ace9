# Sourced by the Wine tests of KESP.exe (each run as: bash <script> <build dir> <test output dir>).
# Gives a display (its own Xvfb when none is set), a Wine prefix (its own under the test output
# when WINEPREFIX is unset), a private HOME per scenario, one KESP window at a time, and the
# steps every scenario shares: start, wait for the window, screenshot, close, wait for the exit.
# KESP.exe and the helper kesp_probe.exe come from <build dir>/standalone.
set -u

if [ $# -lt 2 ]; then
  echo "usage: bash $0 <windows build dir> <test output dir>"
  exit 2
fi
# A 1600 x 1200 screen gives a 1200 x 836 client: the canvas stretched exactly twice.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" "$@"
fi

kesp_build=$(cd "$1" && pwd)
mkdir -p "$2"
kesp_out=$(cd "$2" && pwd)
kesp_repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
kesp_exe=$kesp_build/standalone/KESP.exe
kesp_probe=$kesp_build/standalone/kesp_probe.exe
kesp_pid=""
kesp_name=$(basename "$0" .sh)
kesp_dir=$kesp_out/$kesp_name

fail() {
  echo "FAIL: $*"
  if [ -n "$kesp_pid" ] && kill -0 "$kesp_pid" 2>/dev/null; then
    kill "$kesp_pid" 2>/dev/null
    wait "$kesp_pid" 2>/dev/null
  fi
  [ -f "$kesp_dir/kesp.log" ] && { echo "--- KESP output:"; tail -20 "$kesp_dir/kesp.log"; }
  exit 1
}

[ -f "$kesp_exe" ] || fail "no $kesp_exe"
[ -f "$kesp_probe" ] || fail "no $kesp_probe (built with the tests)"
rm -rf "$kesp_dir"
mkdir -p "$kesp_dir/home"

# One KESP.exe at a time among these tests: the probe finds the one running, and no screenshot
# shows another one's window.
# Every program started below runs with fd 9 closed, so nothing that outlives this script
# (a wineserver) keeps the lock.
exec 9>"$kesp_out/kesp-display.lock"
flock -w 600 9 || fail "display lock not taken"

export WINEDEBUG=${WINEDEBUG:--all}
if [ -z "${WINEPREFIX:-}" ]; then
  {
    # shellcheck source=/dev/null
    source "$kesp_repo/tools/wine_env.sh" "$kesp_out/wine-standalone"
  } 9>&-
  trap 'wine_env_stop 9>&-' EXIT
fi
export HOME=$kesp_dir/home

# Every scenario starts from the same place whatever ran before it on this display and in
# this prefix: no saved state (the program starts from its defaults) and the pointer parked
# in the screen's corner, outside the window.
kesp_forget_state() {
  wine reg delete 'HKCU\Software\KESP\Standalone' /f </dev/null >/dev/null 2>&1 9>&- || true
}
kesp_forget_state
xdotool mousemove 0 0 >/dev/null 2>&1 || true

# Starts KESP.exe in the background; extra arguments are environment assignments.
kesp_start() {
  { env "$@" wine "$kesp_exe" >"$kesp_dir/kesp.log" 2>&1 </dev/null & } 9>&-
  kesp_pid=$!
}

# Waits for the visible window; sets client_x, client_y, client_w, client_h, screen_w, screen_h.
kesp_wait_window() {
  wine "$kesp_probe" wait 30 >"$kesp_dir/probe-wait.txt" 2>&1 </dev/null 9>&- || fail "no window: $(cat "$kesp_dir/probe-wait.txt")"
  read -r _ client_x client_y client_w client_h _ screen_w screen_h < <(grep '^client ' "$kesp_dir/probe-wait.txt" | tr -d '\r')
  [ -n "${screen_h:-}" ] || fail "probe said: $(cat "$kesp_dir/probe-wait.txt")"
}

# Screenshot of the client area as <name>.png, and the canvas it shows (every other pixel of
# a client stretched twice) as <name>.rgb, 600 x 418 x 3 bytes.
kesp_screenshot() {
  import -window root "$kesp_dir/screen.png" || fail "no screenshot"
  convert "$kesp_dir/screen.png" -crop "${client_w}x${client_h}+${client_x}+${client_y}" +repage \
    "$kesp_dir/$1.png" || fail "screenshot not cropped"
  convert "$kesp_dir/$1.png" -sample 600x418\! -depth 8 "rgb:$kesp_dir/$1.rgb" || fail "canvas not sampled"
  rm -f "$kesp_dir/screen.png"
}

# Takes screenshots <name> until the command given passes, at most 15, a second apart: a
# window of another test may briefly lie over KESP's. Returns the command's last status.
kesp_screenshot_until() {
  local name=$1 try
  shift
  for ((try = 1; try <= 15; try++)); do
    kesp_screenshot "$name"
    "$@" && return 0
    sleep 1
  done
  return 1
}

# Text at canvas (x, y), up to n characters, read from a sampled canvas.
kesp_text() {
  wine "$kesp_probe" text "$kesp_dir/$1.rgb" "$2" "$3" "$4" </dev/null 2>/dev/null 9>&- >"$kesp_dir/probe-text.txt"
  tr -d '\r' <"$kesp_dir/probe-text.txt"
}

# Posts WM_CLOSE and waits for the program to end; sets kesp_status. A busy wineserver can
# fail the probe's window lookup once, so the post is tried for a few seconds; a program
# that ended by itself before it was asked to is a failure of its own.
kesp_close() {
  local try
  for ((try = 0; try < 10; try++)); do
    if wine "$kesp_probe" close </dev/null >/dev/null 2>&1 9>&-; then
      kesp_wait_exit 30
      return
    fi
    if ! kill -0 "$kesp_pid" 2>/dev/null; then
      wait "$kesp_pid"
      local status=$?
      kesp_pid=""
      fail "KESP.exe ended by itself (status $status) before WM_CLOSE"
    fi
    sleep 0.5
  done
  fail "WM_CLOSE not posted"
}

kesp_wait_exit() {
  local i
  for ((i = 0; i < $1 * 10; i++)); do
    kill -0 "$kesp_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$kesp_pid" 2>/dev/null && fail "KESP.exe still running after $1 s"
  wait "$kesp_pid"
  kesp_status=$?
  kesp_pid=""
}

# The client size the program chooses for this screen.
kesp_expected_client() {
  awk -v W="$screen_w" -v H="$screen_h" 'BEGIN {
    a = int(0.94 * W); b = int((600 * H - 63000) / 418); w = a < 1200 ? a : 1200; w = b < w ? b : w
    printf "%d %d\n", w, int(w * 418 / 600) }'
}
