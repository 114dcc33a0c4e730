#!/usr/bin/env bash
# Cross-builds Kestrune for Windows on Debian, with its tests, in build-windows/: kestrune.exe,
# the test programs and the stand-ins they run. Qt, OpenSSL and libyaml for Windows come from the
# cache that scripts/windows-deps.sh fills. Prints the build folder on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

deps=$(bash scripts/windows-deps.sh)
qt=$(sed -n 's/^KESTRUNE_WINDOWS_QT=//p' <<<"$deps")
openssl=$(sed -n 's/^KESTRUNE_WINDOWS_OPENSSL=//p' <<<"$deps")
yaml=$(sed -n 's/^KESTRUNE_WINDOWS_YAML=//p' <<<"$deps")
# Wine runs the tests; its Windows system DLLs also tell the zip which DLLs Windows brings.
bash scripts/setup-debian.sh --wine

build="build-windows"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/windows-cross.cmake" \
  -DKESTRUNE_WINDOWS_QT="$qt" -DKESTRUNE_WINDOWS_OPENSSL="$openssl" \
  -DKESTRUNE_WINDOWS_YAML="$yaml" \
  -DCMAKE_PREFIX_PATH="$qt;$yaml" -DOPENSSL_ROOT_DIR="$openssl" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" >&2
cmake --build "$build" -j2 >&2
echo "$PWD/$build"
