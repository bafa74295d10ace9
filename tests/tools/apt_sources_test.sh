#!/usr/bin/env bash
# The set-up script's source entries: deb entries of an APT configuration (one-line lists
# and deb822 files) become deb-src entries, on fixture files in a scratch directory.
# Prints "N passed, N failed" and fails when a case fails.
set -uo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=../../tools/setup.sh
source "$here/tools/setup.sh"
set +e
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0
expect_file() { # <case> <file> <expected text>
  if [ "$(cat "$2" 2>/dev/null)" = "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $1"; echo "--- expected"; printf '%s\n' "$3"; echo "--- got"; cat "$2" 2>/dev/null
  fi
}
expect() { # <case> <condition...>
  if "${@:2}"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAILED: $1"; fi
}

# A configuration with both kinds of files (mirror names are placeholders).
conf=$scratch/etc
mkdir -p "$conf/parts"
cat >"$conf/sources.list" <<'LIST'
# the main archive
deb file:/srv/mirror/debian bookworm main contrib
  deb [arch=amd64 signed-by=/usr/share/keyrings/a.gpg] file:/srv/mirror/debian bookworm-updates main # updates
#deb file:/srv/mirror/debian bookworm-backports main
deb-src file:/srv/mirror/debian bookworm main

LIST
printf 'deb http://other.invalid/repo stable main\n' >"$conf/parts/extra.list"
cat >"$conf/parts/distro.sources" <<'SOURCES'
Types: deb
# where the snapshot was taken
URIs: file:/srv/mirror/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: file:/srv/mirror/debian-security
Suites: bookworm-security
Components: main

Types: deb
URIs: http://third.invalid/apt
Suites: stable
Components: main
Enabled: no

Types: deb-src
URIs: file:/srv/mirror/debian
Suites: sid
Components: main
SOURCES
printf 'Types: deb\nURIs: http://disabled.invalid/x\nSuites: a\nComponents: b\n' >"$conf/parts/off.sources.disabled"
printf 'Types: deb\nURIs: http://old.invalid/x\nSuites: a\nComponents: b\n' >"$conf/parts/kesp-src.sources"

out=$scratch/out
write_deb_src_entries "$conf/sources.list" "$conf/parts" "$out"
expect "entries were written" test $? = 0
expect_file "one-line entries" "$out/kesp-src.list" "deb-src file:/srv/mirror/debian bookworm main contrib
deb-src [arch=amd64 signed-by=/usr/share/keyrings/a.gpg] file:/srv/mirror/debian bookworm-updates main
deb-src http://other.invalid/repo stable main"
expect_file "deb822 entries" "$out/kesp-src.sources" "Types: deb-src
URIs: file:/srv/mirror/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: file:/srv/mirror/debian-security
Suites: bookworm-security
Components: main"

# Only deb822 files: no list is written; run again, the old output is replaced.
rm "$conf/sources.list" "$conf/parts/extra.list"
write_deb_src_entries "$conf/sources.list" "$conf/parts" "$out"
expect "deb822 only: written" test $? = 0
expect "deb822 only: no list" test ! -e "$out/kesp-src.list"
expect "deb822 only: sources" test -s "$out/kesp-src.sources"

# No deb entry at all: nothing is written and the answer is false.
rm "$conf/parts/distro.sources"
printf 'deb-src file:/srv/mirror/debian bookworm main\n# deb file:/srv/mirror/debian bookworm main\n' >"$conf/sources.list"
write_deb_src_entries "$conf/sources.list" "$conf/parts" "$out"
expect "no deb entry: false" test $? != 0
expect "no deb entry: nothing written" test -z "$(ls -A "$out")"

# No file of the project names a download host: the set-up script takes them from APT.
expect "setup.sh names no host" test -z "$(grep -E 'https?://' "$here/tools/setup.sh")"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
