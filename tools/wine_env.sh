# Sourced by scripts that run Windows programs: a private Wine prefix and HOME under $1,
# crashes that end with a non-zero status, and one wineserver kept alive for the run.
# Usage: source tools/wine_env.sh <state dir>; ...; wine_env_stop
wine_state=$1
mkdir -p "$wine_state/home"
export WINEPREFIX="$wine_state/prefix"
export HOME="$wine_state/home"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/.kesp-ready" ]; then
  wineboot -i </dev/null >"$wine_state/wineboot.log" 2>&1 || true
  wineserver -w
  # A crash must fail the test, not end in winedbg with status 0.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ \
    /d 'no-such-debugger.exe' /f </dev/null >/dev/null 2>&1 || true
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ \
    /d 1 /f </dev/null >/dev/null 2>&1 || true
  wineserver -w
  touch "$WINEPREFIX/.kesp-ready"
fi
# Detached, so no Wine service inherits a pipe that someone waits on.
setsid wineserver -p 600 </dev/null >/dev/null 2>&1 &
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wine_env_stop() { wineserver -k </dev/null >/dev/null 2>&1 || true; }
