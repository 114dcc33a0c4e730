#!/usr/bin/env bash
# Builds the installable package in build-package/: kestrune_<version>_<arch>.deb on Debian.
# Prints the package's path on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh

# Debian's own compiler and linker flags for packages, with every hardening feature.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

build=build-package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_BUILD_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j2
rm -f "$build"/kestrune_*.deb
(cd "$build" && cpack -G DEB >&2)
ls "$PWD/$build"/kestrune_*.deb
