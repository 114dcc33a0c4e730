#!/usr/bin/env bash
# Makes the Windows installer (scripts/windows-installer.sh; from the zip named, if any) and
# tries it the way an administrator would, in a fresh Wine prefix on a private X server:
#   - a stand-in older version is installed, then this one over it, both silently (/S): the
#     folder then holds exactly the zip's files and the uninstaller, with nothing left of the
#     older version; the Start menu shortcut and the uninstall entry (read with `reg query`)
#     are there and name this version;
#   - the installed kestrune.exe shows its window "Kestrune<version>", and the installed
#     kestrune-check.exe runs as a console program (scripts/try-windows-check.sh);
#   - while it runs, installing again and uninstalling both refuse, and leave it in place;
#   - once it has gone, the silent uninstall leaves no file, folder, shortcut or entry, and
#     the user's cache folder stays.
#   scripts/check-windows-installer.sh [kestrune-<version>-win64.zip]
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "check-windows-installer: $*" >&2
  exit 1
}

installer=$(bash scripts/windows-installer.sh "$@" | tail -n 1)
bash scripts/setup-debian.sh --wine-window
build=$(dirname "$installer")
name=$(basename "$installer" -setup.exe) # kestrune-<version>-win64
version=${name#kestrune-}
version=${version%-win64}
files=$build/installer/$name # what the installer was made from: the zip's files
publisher=$(sed -n 's/^KESTRUNE_MAKER_HOST:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$publisher" ] || fail "no KESTRUNE_MAKER_HOST in $build/CMakeCache.txt"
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

# The stand-in older version: a program file and a file this version does not have.
old=$scratch/old/kestrune-0.9-win64
mkdir -p "$old/bin"
echo "older program" >"$old/bin/kestrune.exe"
echo "older library" >"$old/bin/older-only.dll"
(cd "$scratch/old" && cmake -E tar cf kestrune-0.9-win64.zip --format=zip kestrune-0.9-win64)
old_installer=$(bash scripts/windows-installer.sh "$scratch/old/kestrune-0.9-win64.zip" | tail -n 1)

unset WINEPATH QT_PLUGIN_PATH QT_QPA_PLATFORM QT_QPA_PLATFORM_PLUGIN_PATH
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
bash scripts/fresh-wine-prefix.sh "$WINEPREFIX"

mkfifo "$scratch/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$scratch/displayfd" >/dev/null 2>&1 &
xserver=$!
read -r -t 20 number <"$scratch/displayfd" || fail "Xvfb did not start"
export DISPLAY=":$number"

drive=$WINEPREFIX/drive_c
folder="$drive/Program Files/Kestrune"
start_menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Kestrune.lnk"
desktop="$drive/users/Public/Desktop/Kestrune.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrune'
cache=$("$wine" winepath -u "$("$wine" cmd /c echo %LOCALAPPDATA% | tr -d '\r')")/Kestrune/cache

# Runs a Windows command line as given, through cmd, and prints its exit status. Needed for
# the uninstaller's _?=<folder>, which must stand unquoted at the end of its command line.
status_of() {
  printf '@echo off\r\n%s\r\nexit /b %%errorlevel%%\r\n' "$1" >"$drive/run.cmd"
  local status=0
  "$wine" cmd /c 'C:\run.cmd' >>"$scratch/program.log" 2>&1 || status=$?
  echo "$status"
}
install() {
  local status=0
  "$wine" "$1" /S >>"$scratch/program.log" 2>&1 || status=$?
  [ "$status" = 0 ] || fail "$(basename "$1") /S ended with $status"
}
# The uninstall entry as `reg query` shows it, and one of its values from that.
read_entry() { entry_text=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r') || entry_text=""; }
entry() { awk -v v="$1" '$1 == v { $1 = $2 = ""; sub(/^ +/, ""); print }' <<<"$entry_text"; }
installed_files() { (cd "$folder" && find . -type f | sort); }

# --- An older version, then this one over it ---------------------------------------------------
install "$old_installer"
read_entry
[ "$(entry DisplayVersion)" = 0.9 ] || fail "the older version's entry is missing"
[ -f "$folder/bin/older-only.dll" ] || fail "the older version was not installed"
install "$installer"

expected=$( (cd "$files" && find . -type f) | sed '$a ./uninstall.exe' | sort)
[ "$(installed_files)" = "$expected" ] ||
  fail "the folder holds other files than the zip's and the uninstaller: $(diff <(echo "$expected") <(installed_files) | grep '^[<>]' | tr '\n' ' ')"
for program in kestrune kestrune-check; do
  cmp -s "$files/bin/$program.exe" "$folder/bin/$program.exe" || fail "bin\\$program.exe is not the zip's"
done
[ -f "$start_menu" ] || fail "no Start menu shortcut"
grep -aq 'kestrune\.exe' "$start_menu" || fail "the Start menu shortcut does not name kestrune.exe"
[ ! -e "$desktop" ] || fail "a desktop shortcut nobody asked for"
echo "check-windows-installer: installed over version 0.9: $(installed_files | wc -l) files, the Start menu shortcut"

read_entry
for value in "DisplayName=Kestrune" "DisplayVersion=$version" "Publisher=$publisher" \
  'DisplayIcon=C:\Program Files\Kestrune\bin\kestrune.exe,0' \
  'UninstallString="C:\Program Files\Kestrune\uninstall.exe"' \
  'QuietUninstallString="C:\Program Files\Kestrune\uninstall.exe" /S'; do
  [ "$(entry "${value%%=*}")" = "${value#*=}" ] ||
    fail "the uninstall entry's ${value%%=*} is '$(entry "${value%%=*}")', not '${value#*=}'"
done
size=$(entry EstimatedSize)
[ $((size)) -ge $(($(du -sk --apparent-size "$files" | cut -f1) * 9 / 10)) ] ||
  fail "the uninstall entry's EstimatedSize is $size KB"
echo "check-windows-installer: the uninstall entry: $(grep REG_ <<<"$entry_text" | tr -s ' ' | tr '\n' ';')"

# --- The installed program ----------------------------------------------------------------------
(cd "$folder/bin" && "$wine" 'C:\Program Files\Kestrune\bin\kestrune.exe' >>"$scratch/program.log" 2>&1 &)
window=$(timeout 90 xdotool search --sync --onlyvisible --name "^Kestrune${version//./\\.}\$" | head -n 1) ||
  true
[ -n "$window" ] || fail "no window captioned Kestrune$version: $(cat "$scratch/program.log")"
echo "check-windows-installer: the installed kestrune.exe shows its window Kestrune$version"
bash scripts/try-windows-check.sh 'C:\Program Files\Kestrune\bin\kestrune-check.exe' "$version" ||
  fail "the installed kestrune-check.exe does not run as it should"

# While it runs, neither the installer nor the uninstaller touches it, and both say so.
status=$(status_of "\"$("$wine" winepath -w "$installer" | tr -d '\r')\" /S")
[ "$status" = 2 ] || fail "installing while Kestrune runs ended with $status, not 2"
status=$(status_of '"C:\Program Files\Kestrune\uninstall.exe" /S _?=C:\Program Files\Kestrune')
[ "$status" = 2 ] || fail "uninstalling while Kestrune runs ended with $status, not 2"
[ "$(installed_files)" = "$expected" ] || fail "installing or uninstalling while Kestrune runs changed its folder"
echo "check-windows-installer: while it runs, installing and uninstalling refuse"
"$wineserver" -k
"$wineserver" --wait

# --- Uninstalling ---------------------------------------------------------------------------------
mkdir -p "$cache/launcher"
echo "archive" >"$cache/launcher/KestruneLauncher.class"
"$wine" 'C:\Program Files\Kestrune\uninstall.exe' /S >>"$scratch/program.log" 2>&1 ||
  fail "uninstall.exe /S failed"
"$wineserver" --wait # the uninstaller runs on from a copy in the temporary folder
[ ! -e "$folder" ] || fail "left behind: $(cd "$folder" && find . | tr '\n' ' ')"
[ ! -e "$start_menu" ] || fail "the Start menu shortcut is left behind"
read_entry
[ -z "$entry_text" ] || fail "the uninstall entry is left behind"
[ -f "$cache/launcher/KestruneLauncher.class" ] || fail "the user's cache went"
echo "check-windows-installer: uninstalled: no file, shortcut or entry left; the user's cache stays"
echo "check-windows-installer: $(basename "$installer"), $(du -k "$installer" | cut -f1) KB: all good"
