#!/usr/bin/env bash
# Makes the Windows installer on Linux: kestrune-<version>-win64-setup.exe beside the release
# zip, with NSIS's makensis (packaging/windows/kestrune.nsi), from exactly the files in the zip
# and with the version it names. The zip is build-windows/'s, made first
# (scripts/windows-zip.sh), unless one is named:
#   scripts/windows-installer.sh [kestrune-<version>-win64.zip]
# Name, publisher and icon are the Windows build's settings (build-windows/packaging/
# installer-settings.nsh). Prints the installer's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "windows-installer: $*" >&2
  exit 1
}

if [ $# -gt 0 ]; then
  zip=$(realpath "$1")
else
  zip=$(bash scripts/windows-zip.sh | tail -n 1)
fi
bash scripts/setup-debian.sh --nsis
settings=$PWD/build-windows/packaging/installer-settings.nsh
[ -f "$settings" ] || fail "$settings is missing: build for Windows first (scripts/windows-build.sh)"
name=$(basename "$zip" .zip)
version=${name#kestrune-}
version=${version%-win64}
[[ $version =~ ^[0-9]+(\.[0-9]+){0,3}$ ]] || fail "$(basename "$zip") is not named kestrune-<version>-win64.zip"
IFS=. read -r major minor patch tweak <<<"$version"
quad=${major}.${minor:-0}.${patch:-0}.${tweak:-0}

work=$(dirname "$zip")/installer
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cmake -E tar xf "$zip")
files=$work/$name
[ -f "$files/bin/kestrune.exe" ] || fail "$(basename "$zip") has no $name/bin/kestrune.exe"
odd=$(cd "$files" && find . -name '*[\"$`]*')
[ -z "$odd" ] || fail "names makensis would misread: $odd"

# What the installer copies, folder by folder, and what its uninstaller removes: the same
# files, then their folders, deepest first.
windows_path() { local path=${1#.}; path=${path#/}; echo "\$INSTDIR${path:+\\${path//\//\\}}"; }
(
  cd "$files"
  while IFS= read -r folder; do
    echo "SetOutPath \"$(windows_path "$folder")\""
    find "$folder" -mindepth 1 -maxdepth 1 -type f | LC_ALL=C sort | while IFS= read -r file; do
      echo "File \"\${FILES}/${file#./}\""
    done
  done < <(find . -type d | LC_ALL=C sort) >"$work/install-files.nsh"
  {
    find . -type f | LC_ALL=C sort | while IFS= read -r file; do echo "Delete \"$(windows_path "$file")\""; done
    find . -mindepth 1 -type d | LC_ALL=C sort -r | while IFS= read -r folder; do
      echo "RMDir \"$(windows_path "$folder")\""
    done
  } >"$work/uninstall-files.nsh"
)

installer=$(dirname "$zip")/$name-setup.exe
rm -f "$installer"
makensis -V2 -WX -INPUTCHARSET UTF8 -DSETTINGS="$settings" -DVERSION="$version" \
  -DVERSION_QUAD="$quad" -DFILES="$files" -DLISTS="$work" -DOUTFILE="$installer" \
  packaging/windows/kestrune.nsi >&2
echo "$installer"
