#!/usr/bin/env bash
# Runs a Windows kestrune-check.exe under Wine the way a build pipeline would, for
# scripts/check-windows-zip.sh and scripts/check-windows-installer.sh:
#   scripts/try-windows-check.sh <kestrune-check.exe as Windows names it> <version>
# with WINEPREFIX set. It must print its version and exit 0; exit 0 on a readable configuration
# with nothing wrong that decides the status (a plain password and the stat filter: notes at
# most); and exit 2 on a missing file. Only exit statuses and the version are asserted: the
# findings' wording is the program's own, and Wine's console code page is not a user's.
set -euo pipefail

program=$1
version=$2
wine=/usr/lib/wine/wine64
drive=$WINEPREFIX/drive_c

fail() {
  echo "try-windows-check: $*" >&2
  exit 1
}

output=$(mktemp)
trap 'rm -f "$output"; rm -rf "$drive/kestrune-check-config"' EXIT

status=0
"$wine" "$program" --version >"$output" 2>&1 || status=$?
printed=$(tr -d '\r' <"$output")
[ "$status" = 0 ] || fail "$program --version ended with $status: $printed"
[ "$printed" = "kestrune-check $version" ] || fail "$program --version printed '$printed', not 'kestrune-check $version'"

mkdir -p "$drive/kestrune-check-config"
printf 'spring.datasource.url=jdbc:h2:mem:test\r\nspring.datasource.username=sa\r\nspring.datasource.password=abc\r\nspring.datasource.druid.filters=stat\r\n' \
  >"$drive/kestrune-check-config/application.properties"
status=0
"$wine" "$program" 'C:\kestrune-check-config' >"$output" 2>&1 || status=$?
[ "$status" = 0 ] || fail "$program on a plain configuration ended with $status, not 0: $(cat "$output")"

status=0
"$wine" "$program" 'C:\kestrune-check-config\missing.properties' >"$output" 2>&1 || status=$?
[ "$status" = 2 ] || fail "$program on a missing file ended with $status, not 2: $(cat "$output")"

echo "try-windows-check: $program prints its version; exits 0 on a plain configuration, 2 on a missing file"
