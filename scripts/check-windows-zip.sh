#!/usr/bin/env bash
# Makes the Windows release zip (scripts/windows-zip.sh) and starts it the way a user would:
# unpacked into a fresh Wine prefix, with nothing of the build on the search path, on a
# private X server. The window "Kestrune<version>" must appear with a 474x451 client area.
# Its picture goes to build-windows/artifacts/windows-window.png. Then a configuration is
# checked on the check page (build-windows/artifacts/windows-check.png) and the window is
# closed: the program must end within 2 s of its window going. kestrune-check.exe, beside it,
# must run as a console program on that copy of Qt alone (scripts/try-windows-check.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "check-windows-zip: $*" >&2
  exit 1
}

zip=$(bash scripts/windows-zip.sh | tail -n 1)
bash scripts/setup-debian.sh --wine-window
version=$(sed -n 's/^project(Kestrune VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$(basename "$zip")" = "kestrune-$version-win64.zip" ] || fail "the zip is named $(basename "$zip")"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

scratch=$(mktemp -d)
xserver=""
cleanup() {
  WINEPREFIX="$scratch/prefix" "$wineserver" -k 2>/dev/null || true
  [ -z "$xserver" ] || kill "$xserver" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# Only Wine's own settings: a fresh prefix, no DLL folders of the build, Qt left to find its
# plugins beside the program.
unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM QT_QPA_PLATFORM_PLUGIN_PATH
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
bash scripts/fresh-wine-prefix.sh "$WINEPREFIX"

# What the zip holds: one folder, the program and what it loads.
(cd "$WINEPREFIX/drive_c" && cmake -E tar xf "$zip")
folder="$WINEPREFIX/drive_c/kestrune-$version-win64"
for file in bin/kestrune.exe bin/kestrune-check.exe bin/platforms/qwindows.dll bin/Qt6Core.dll \
  bin/Qt6Gui.dll bin/Qt6Widgets.dll bin/libstdc++-6.dll bin/libgcc_s_seh-1.dll \
  bin/libwinpthread-1.dll; do
  [ -f "$folder/$file" ] || fail "the zip lacks $file"
done
echo "check-windows-zip: $(basename "$zip") holds: $(cd "$folder" && find . -type f | sort | tr "\n" " ")"

# Explorer's "Company" of each program is the installer's publisher: the maker's host.
maker=$(sed -n 's/^KESTRUNE_MAKER_HOST:STRING=//p' build-windows/CMakeCache.txt)
for program in kestrune kestrune-check; do
  company=$(strings -el "$folder/bin/$program.exe" | grep -A1 -x CompanyName | tail -n 1)
  [ "$company" = "$maker" ] || fail "$program.exe names its company \"$company\", not \"$maker\""
done

mkfifo "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/displayfd" >/dev/null 2>&1 &
xserver=$!
read -r -t 20 number <"$scratch/displayfd" || fail "Xvfb did not start"
export DISPLAY=":$number"

bash scripts/try-windows-check.sh 'C:\kestrune-'"$version"'-win64\bin\kestrune-check.exe' "$version" ||
  fail "the zip's kestrune-check.exe does not run as it should"

(cd "$folder/bin" && exec "$wine" 'C:\kestrune-'"$version"'-win64\bin\kestrune.exe' >"$scratch/program.log" 2>&1) &
program=$!
window=$(timeout 90 xdotool search --sync --onlyvisible --name "^Kestrune${version//./\\.}\$" | head -n 1) ||
  true
[ -n "$window" ] || fail "no window captioned Kestrune$version: $(cat "$scratch/program.log")"
sleep 2 # let it finish drawing
size=$(xwininfo -id "$window" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }')
mkdir -p build-windows/artifacts
import -window "$window" build-windows/artifacts/windows-window.png
[ "$size" = 474x451 ] || fail "the window's client area is $size, not 474x451"
echo "check-windows-zip: window Kestrune$version shows at $size (build-windows/artifacts/windows-window.png)"

# A check runs on a thread of its own. The check page's tab, then its paste area, in client
# pixels; the findings list is watched until the check's lines show.
findings=437x94+17+164
xdotool mousemove --window "$window" 173 15 click 1
sleep 1
xdotool mousemove --window "$window" 195 80 click 1
import -window "$window" -crop "$findings" "$scratch/findings-before.png"
xdotool type --delay 20 'spring.datasource.password=abc'
checked=""
for _ in $(seq 100); do
  import -window "$window" -crop "$findings" "$scratch/findings.png"
  changed=$(compare -metric AE "$scratch/findings-before.png" "$scratch/findings.png" null: 2>&1 || true)
  changed=${changed%% *} # pixels that differ
  if [[ $changed =~ ^[0-9]+$ ]] && [ "$changed" -gt 0 ]; then
    checked=yes
    break
  fi
  sleep 0.2
done
sleep 0.5 # let it finish drawing
import -window "$window" build-windows/artifacts/windows-check.png
[ -n "$checked" ] || fail "the check page showed no findings (build-windows/artifacts/windows-check.png)"

# Closed, the window goes (after 2 s: with no window manager here, Wine waits that long for one
# to let it go) and the program ends: no thread of the check keeps it.
viewable() { xwininfo -id "$window" 2>/dev/null | grep -c IsViewable >/dev/null; }
xdotool key --window "$window" alt+F4
for _ in $(seq 200); do
  viewable || break
  sleep 0.05
done
! viewable || fail "the window stays after Alt+F4"
gone=$(date +%s%N)
while kill -0 "$program" 2>/dev/null && [ $(($(date +%s%N) - gone)) -lt 2000000000 ]; do
  sleep 0.02
done
kill -0 "$program" 2>/dev/null && fail "the program runs on 2 s after its window went"
echo "check-windows-zip: after a check, the program ended $((($(date +%s%N) - gone) / 1000000)) ms after its window went"
echo "check-windows-zip: all good"
