#!/usr/bin/env bash
# Cross-builds Kestrune for Windows with its tests (scripts/windows-build.sh) and runs them
# under Wine, headless, in a Wine prefix of the build's own.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(bash scripts/windows-build.sh | tail -n 1)
export KESTRUNE_WINEPREFIX=$build/wine-prefix WINEPREFIX=$build/wine-prefix
wineserver=/usr/lib/wine/wineserver64

# The suites that draw on an X server (KESTRUNE_WINE_X=1, tests/windows/wine-run.sh.in).
mapfile -t testfiles < <(find "$build" -name CTestTestfile.cmake)
on_x=$(sed -n 's/^set_tests_properties(\[=\[\([^]]*\)\]=\] PROPERTIES .*KESTRUNE_WINE_X=1.*/\1/p' \
  "${testfiles[@]}" | paste -sd '|')

# Started afresh, Wine's server and its services cost each test program several seconds. The
# headless suites share one server instead, kept up until they are done, whose services and
# desktop are started from here first: started by a test, they would hold on to its output
# pipe and ctest would wait for them. That desktop has no display, so the suites on an X
# server run afterwards, each starting Wine afresh.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$build/wine-run.sh" cmd /c exit </dev/null >/dev/null 2>&1 # makes the prefix
  "$wineserver" --wait
fi
"$wineserver" -k 2>/dev/null || true # one left running would not be kept up
"$wineserver" --wait
"$wineserver" -p
trap '"$wineserver" -k 2>/dev/null || true' EXIT
"$build/wine-run.sh" rundll32.exe user32.dll,GetDesktopWindow </dev/null >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure -E "^($on_x)\$"
"$wineserver" -k
"$wineserver" --wait
[ -z "$on_x" ] || ctest --test-dir "$build" --output-on-failure -R "^($on_x)\$"
