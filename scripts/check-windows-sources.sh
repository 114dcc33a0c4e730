#!/usr/bin/env bash
# What can be checked of the Windows build on Debian, where there is no Qt for Windows:
#  - every source a Windows build compiles (the list CMake writes when it configures, with the
#    Windows half of each platform pair) compiles with MinGW-w64 (syntax and warnings only,
#    against the system's Qt headers), so the Windows-only code is never left uncompiled;
#  - the resource scripts (icon and version of each program) compile with windres.
# Linking, windeployqt and running the program need Windows and a Qt for Windows; see README.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-debian.sh --windows-sources

# Configuring makes the generated headers, the resource script and the lists of the sources
# and include folders of a Windows build; nothing is built.
build=build-windows-check
cmake -S . -B "$build" -DKESTRUNE_BUILD_TESTS=OFF >/dev/null
mapfile -t sources <"$build/windows-sources.txt"
[ "${#sources[@]}" -gt 1 ] || { echo "check-windows-sources: CMake listed no sources" >&2; exit 1; }
includes=()
while read -r folder; do [ -n "$folder" ] && includes+=("-I$folder"); done <"$build/windows-includes.txt"

multiarch=/usr/include/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
qt=$multiarch/qt6
# OpenSSL's headers without the rest of /usr/include, which would shadow MinGW's C library.
openssl="$build/openssl-headers"
rm -rf "$openssl" && mkdir -p "$openssl/openssl"
cp /usr/include/openssl/*.h "$multiarch"/openssl/*.h "$openssl/openssl/"
# libyaml's likewise, as the static library the Windows build links.
yaml="$build/libyaml-headers"
rm -rf "$yaml" && mkdir -p "$yaml" && cp /usr/include/yaml.h "$yaml/"
# kestrune-check is told its version on the compiler's command line, as its CMakeLists.txt does.
version=$(sed -n 's/^project(Kestrune VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
status=0
for source in "${sources[@]}"; do
  [ -n "$source" ] || continue
  # -Wno-attributes: the Linux headers' export markers do not match a Windows Qt's.
  if ! x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall -Wextra -Werror -Wno-attributes \
    -DUNICODE -D_UNICODE -I"$qt" -I"$qt/QtCore" -I"$qt/QtGui" -I"$qt/QtWidgets" -isystem "$openssl" \
    -isystem "$yaml" -DYAML_DECLARE_STATIC -DKESTRUNE_VERSION="\"$version\"" "${includes[@]}" \
    "$source"; then
    echo "check-windows-sources: $source does not compile for Windows" >&2
    status=1
  fi
done

for program in kestrune kestrune-check; do
  x86_64-w64-mingw32-windres "$build/packaging/$program.rc" -O coff -o "$build/$program.res.o" ||
    { echo "check-windows-sources: the resource script of $program does not compile" >&2; status=1; }
done

[ $status -eq 0 ] && echo "check-windows-sources: every source and the resource scripts compile for Windows"
exit $status
