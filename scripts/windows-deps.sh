#!/usr/bin/env bash
# Builds what cross-building Kestrune for Windows needs and Debian does not package, into a
# cache outside the clone. Each piece is kept in a folder named by its version and a key of
# its build recipe, and is used as it is once there:
#   qt-6.4.2-<key>        qtbase for MinGW-w64: Core, Gui, Widgets, Test, the Windows platform
#   openssl-<version>-<key>  OpenSSL 3's libcrypto for MinGW-w64, as a DLL (libcrypto-3-x64.dll)
#   libyaml-<version>-<key>  libyaml for MinGW-w64, as a static library
#
# Qt comes from the ready copy in ../shared/windows-qt beside the clone when that copy was
# made by the same recipe as below (a few seconds); otherwise it is built from Debian's own
# source of the host's Qt version, 45-60 minutes on two cores. OpenSSL is built from Debian's
# source (about 11 minutes), libyaml too (under a minute). Run this ahead of CI to warm the
# cache.
#
# Cache folder: $KESTRUNE_WINDOWS_CACHE, by default ~/.cache/kestrune-windows.
# The last three lines printed are the three folders, as KESTRUNE_WINDOWS_QT=...,
# KESTRUNE_WINDOWS_OPENSSL=... and KESTRUNE_WINDOWS_YAML=...
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD

bash scripts/setup-debian.sh --windows-deps

cache=${KESTRUNE_WINDOWS_CACHE:-$HOME/.cache/kestrune-windows}
mkdir -p "$cache"
toolchain=$project/cmake/mingw64-toolchain.cmake
seed=${KESTRUNE_WINDOWS_QT_SEED:-$project/../shared/windows-qt}
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

log() { echo "windows-deps: $*" >&2; }
# What a toolchain file does, without its comments.
toolchain_settings() { grep -v '^[[:space:]]*\(#\|$\)' "$1"; }
key_of() { sha256sum | cut -c1-12; }

# apt with a private list of source entries for the mirrors this machine already uses, so
# that the system's own apt settings stay as they are. Run in the work folder.
source_apt() {
  local apt=$PWD/apt
  local tool=$1
  shift
  "$tool" -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/parts" \
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Debug::NoLocking=1 "$@"
}
source_apt_update() {
  local apt=$PWD/apt file
  mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -e "$file" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/parts/$(basename "$file")"
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$file" ] || continue
    sed -n 's/^deb \(.*\)/deb-src \1/p' "$file" >>"$apt/parts/system.list"
  done
  source_apt apt-get update >&2
}
# Versions of a source package the mirrors list, newest first.
source_versions() {
  source_apt apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -rV -u
}
# Fetches and unpacks <package>=<version>; prints the unpacked folder.
fetch_source() {
  source_apt apt-get source "$1=$2" >&2 || return 1
  find . -mindepth 1 -maxdepth 1 -type d ! -name apt | head -n 1
}

# --- Qt ----------------------------------------------------------------------------------------
# The host's moc, rcc and uic serve the cross build, so the Windows Qt is the host's version.
qt_version=6.4.2
qt_debian_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
case $qt_debian_version in
  "$qt_version"+*) ;;
  *) log "the host's Qt is $qt_debian_version, not $qt_version"; exit 1 ;;
esac
# Sql, Network, D-Bus and PrintSupport are not used. Debian's source lacks the wintab header
# (tablet events). OpenGL stays on: without it 6.4.2's Windows platform plugin does not build.
qt_options=(
  -DCMAKE_BUILD_TYPE=Release
  -DQT_HOST_PATH=/usr "-DQT_HOST_PATH_CMAKE_DIR=/usr/lib/$multiarch/cmake"
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DBUILD_SHARED_LIBS=ON
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_testlib=ON -DFEATURE_dbus=OFF
  -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
  -DFEATURE_tabletevent=OFF -DFEATURE_opengl=ON -DINPUT_opengl=desktop
)
qt_key=$({ echo "qt6-base $qt_debian_version"; printf '%s\n' "${qt_options[@]}"
  toolchain_settings "$toolchain"; } | key_of)
qt_dir=$cache/qt-$qt_version-$qt_key

# The ready copy is taken only when its README names the same source package, the same
# options (apart from the install prefix and the toolchain file) and the same toolchain.
seed_matches() {
  [ -f "$seed/README.md" ] && [ -f "$seed/mingw64-toolchain.cmake" ] &&
    [ -f "$seed/qt-$qt_version-mingw64-prefix.tar.xz" ] || return 1
  grep -qF "qt6-base_$qt_debian_version " "$seed/README.md" || {
    log "the ready Qt in $seed is not from qt6-base $qt_debian_version"; return 1; }
  diff <(grep -o -- '-D[A-Za-z_]*=[^ ]*' "$seed/README.md" |
    grep -v -e '^-DCMAKE_TOOLCHAIN_FILE=' -e '^-DCMAKE_INSTALL_PREFIX=' | sort -u) \
    <(printf '%s\n' "${qt_options[@]}" | sort -u) >&2 || {
    log "the ready Qt in $seed was built with other options"; return 1; }
  diff <(toolchain_settings "$seed/mingw64-toolchain.cmake") <(toolchain_settings "$toolchain") >&2 || {
    log "the ready Qt in $seed was built with another toolchain"; return 1; }
}

if [ -f "$qt_dir/lib/cmake/Qt6/Qt6Config.cmake" ]; then
  log "Qt $qt_version: cached in $qt_dir"
else
  work=$(mktemp -d "$cache/work-qt.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  if seed_matches; then
    log "Qt $qt_version: unpacking the ready copy from $seed"
    tar -C "$work" -xJf "$seed/qt-$qt_version-mingw64-prefix.tar.xz"
  else
    log "Qt $qt_version: building from Debian's source (45-60 minutes on two cores)"
    source_dir=$(cd "$work" && source_apt_update && fetch_source qt6-base "$qt_debian_version")
    cmake -S "$work/$source_dir" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_INSTALL_PREFIX="$work/prefix" "${qt_options[@]}" >&2
    cmake --build "$work/build" --parallel 2 >&2
    cmake --install "$work/build" >&2
  fi
  rm -rf "$qt_dir"
  mv "$work/prefix" "$qt_dir"
  rm -rf "$work"
  trap - EXIT
fi

# --- OpenSSL -----------------------------------------------------------------------------------
# The newest version Debian's mirrors serve, built from its source with Debian's patches. The
# key covers the options and the compiler; the version is in the folder's name, and any cached
# version is used (the newest), so a warm cache needs no network.
openssl_options=(mingw64 --cross-compile-prefix=x86_64-w64-mingw32- no-tests shared --libdir=lib)
openssl_prefix="C:/Program Files/OpenSSL"
# Relative to the prefix: Configure, running on Linux, takes "C:/..." for a relative path too.
openssl_configdir="../Common Files/SSL"
openssl_key=$({ printf '%s\n' "${openssl_options[@]}" "$openssl_prefix" "$openssl_configdir"
  x86_64-w64-mingw32-gcc --version | head -n 1; } |
  key_of)
openssl_dir=$(find "$cache" -mindepth 1 -maxdepth 1 -type d -name "openssl-*-$openssl_key" |
  sort -rV | head -n 1)

if [ -n "$openssl_dir" ] && [ -f "$openssl_dir/include/openssl/opensslv.h" ]; then
  log "OpenSSL: cached in $openssl_dir"
else
  work=$(mktemp -d "$cache/work-openssl.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  source_apt_update
  # A mirror may list a version whose files it does not have yet: take the next one.
  source_dir=""
  for version in $(source_versions openssl); do
    case $version in 3.*) ;; *) continue ;; esac
    if source_dir=$(fetch_source openssl "$version"); then
      break
    fi
    log "OpenSSL $version could not be fetched; trying an older one"
    source_dir=""
  done
  [ -n "$source_dir" ] || { log "no OpenSSL 3 source could be fetched"; exit 1; }
  log "OpenSSL $version: building from Debian's source"
  # Only libcrypto, which is what Kestrune links, as a DLL with its import library and the
  # headers. (The "shared" build would compile every file twice, for the static library
  # too, and "no-docs" came only with OpenSSL 3.2: so the targets are named here.)
  # The folders compiled into the library are OpenSSL's own for Windows, which only an
  # administrator can write to: libcrypto reads its configuration file (which can load code)
  # from there.
  (cd "$source_dir" &&
    ./Configure "${openssl_options[@]}" --prefix="$openssl_prefix" \
      --openssldir="$openssl_configdir" >&2 &&
    make -j2 build_generated >&2 &&
    make -j2 libcrypto.dll.a >&2)
  mkdir -p "$work/prefix/include/openssl" "$work/prefix/lib" "$work/prefix/bin"
  cp "$source_dir"/include/openssl/*.h "$work/prefix/include/openssl/"
  cp "$source_dir/libcrypto.dll.a" "$work/prefix/lib/"
  cp "$source_dir"/libcrypto-*.dll "$work/prefix/bin/"
  cd "$project"
  openssl_dir=$cache/openssl-${version%%-*}-$openssl_key
  rm -rf "$openssl_dir"
  mv "$work/prefix" "$openssl_dir"
  rm -rf "$work"
  trap - EXIT
fi

# --- libyaml ------------------------------------------------------------------------------------
# The configuration check's YAML parser: the version Debian's mirrors serve, built from its
# source with Debian's patches, as a static library so that no further DLL ships. Its few C
# files are compiled directly (no configure run for Windows). As for OpenSSL, any cached
# version is used (the newest).
yaml_cflags=(-O2 -DYAML_DECLARE_STATIC)
yaml_key=$({ printf '%s\n' "${yaml_cflags[@]}"; x86_64-w64-mingw32-gcc-posix --version | head -n 1; } |
  key_of)
yaml_dir=$(find "$cache" -mindepth 1 -maxdepth 1 -type d -name "libyaml-*-$yaml_key" |
  sort -rV | head -n 1)

if [ -n "$yaml_dir" ] && [ -f "$yaml_dir/include/yaml.h" ] && [ -f "$yaml_dir/lib/libyaml.a" ]; then
  log "libyaml: cached in $yaml_dir"
else
  work=$(mktemp -d "$cache/work-libyaml.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  source_apt_update
  source_dir=""
  for version in $(source_versions libyaml); do
    if source_dir=$(fetch_source libyaml "$version"); then
      break
    fi
    log "libyaml $version could not be fetched; trying an older one"
    source_dir=""
  done
  [ -n "$source_dir" ] || { log "no libyaml source could be fetched"; exit 1; }
  upstream=${version%%[-+]*}
  upstream=${upstream#*:}
  IFS=. read -r major minor patch <<<"$upstream"
  log "libyaml $upstream: building from Debian's source"
  mkdir -p "$work/objects" "$work/prefix/include" "$work/prefix/lib"
  for file in "$source_dir"/src/*.c; do
    x86_64-w64-mingw32-gcc-posix "${yaml_cflags[@]}" -I"$source_dir/include" \
      -DYAML_VERSION_MAJOR="$major" -DYAML_VERSION_MINOR="$minor" -DYAML_VERSION_PATCH="$patch" \
      -DYAML_VERSION_STRING="\"$upstream\"" -c "$file" -o "$work/objects/$(basename "$file" .c).o" >&2
  done
  x86_64-w64-mingw32-ar rcs "$work/prefix/lib/libyaml.a" "$work"/objects/*.o
  cp "$source_dir/include/yaml.h" "$work/prefix/include/"
  cd "$project"
  yaml_dir=$cache/libyaml-$upstream-$yaml_key
  rm -rf "$yaml_dir"
  mv "$work/prefix" "$yaml_dir"
  rm -rf "$work"
  trap - EXIT
fi

echo "KESTRUNE_WINDOWS_QT=$qt_dir"
echo "KESTRUNE_WINDOWS_OPENSSL=$openssl_dir"
echo "KESTRUNE_WINDOWS_YAML=$yaml_dir"
