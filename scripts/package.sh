#!/usr/bin/env bash
# Builds the installable package in build-package/: kestrune_<version>_<arch>.deb on Debian.
# Prints the package's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh

build=build-package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$build" -j2
rm -f "$build"/kestrune_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$PWD/$build"/kestrune_*.deb
