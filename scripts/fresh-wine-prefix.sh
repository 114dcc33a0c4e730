#!/usr/bin/env bash
# Makes a fresh Wine prefix in the folder named: as `wineboot --init` leaves it, used by
# nothing yet. It is a copy of one made once per Wine version and kept in build-windows/,
# since copying takes a fraction of the time making one does. For the checks that start the
# Windows release in a clean Wine (scripts/check-windows-zip.sh, check-windows-installer.sh).
#   scripts/fresh-wine-prefix.sh <folder>
set -euo pipefail
cd "$(dirname "$0")/.."
target=$1
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64

[ ! -e "$target" ] || {
  echo "fresh-wine-prefix: $target is there already" >&2
  exit 1
}
pristine=$PWD/build-windows/wine-pristine-$("$wine" --version | sha256sum | cut -c1-12)
if [ ! -f "$pristine/system.reg" ]; then
  rm -rf "$pristine" "$pristine.new"
  mkdir -p "$pristine.new"
  # No Mono, no Gecko, no menu entries on the host, no window.
  WINEPREFIX=$pristine.new WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" \
    env -u DISPLAY "$wine" wineboot --init >/dev/null 2>&1
  WINEPREFIX=$pristine.new "$wineserver" --wait
  mv "$pristine.new" "$pristine"
fi
cp -a "$pristine" "$target"
