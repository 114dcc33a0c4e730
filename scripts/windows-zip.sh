#!/usr/bin/env bash
# Makes the Windows release zip on Linux: kestrune-<version>-win64.zip in build-windows/, with
# kestrune.exe and every DLL and plugin it loads (packaging/windows/DeployCrossBuilt.cmake).
# Prints the zip's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(bash scripts/windows-build.sh | tail -n 1)
rm -f "$build"/kestrune-*-win64.zip
(cd "$build" && cpack -G ZIP >&2)
ls "$build"/kestrune-*-win64.zip
