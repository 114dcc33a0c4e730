#!/usr/bin/env bash
# Installs the Debian 12 packages Kestrune needs for a purpose, if missing. Every list of
# packages the scripts install is here, one per purpose:
#   --run              build the program and run it (scripts/run.sh)
#   --test             build and run the test suite (scripts/test.sh)
#   --bench            build and run the benchmark (scripts/bench.sh)
#   --fuzz             build and run the fuzz targets (scripts/fuzz.sh)
#   --package          check the installable package (scripts/check-package.sh)
#   --windows-sources  compile every source for Windows (scripts/check-windows-sources.sh)
#   --windows-deps     build Qt and OpenSSL for Windows (scripts/windows-deps.sh)
#   --wine             run the Windows build under Wine (scripts/windows-build.sh)
#   --wine-window      start the Windows zip and look at its window (scripts/check-windows-zip.sh)
#   --nsis             make the Windows installer (scripts/windows-installer.sh)
# Without an option: --run and --test, what building, running and testing need.
set -euo pipefail

# Building the program.
build=(
  build-essential cmake                     # compiler and build
  qt6-base-dev qt6-base-dev-tools libgl-dev # Qt 6 Widgets
  libssl-dev                                # OpenSSL's libcrypto: checks the tool's values
  libyaml-dev                               # libyaml: reads YAML configurations on the 检查 page
  libxcb1-dev                               # X11 event types: a window destroyed from outside
  # (more libraries the program is built with go here)
)
# Running it, besides what it is built with.
run=(
  qt6-translations-l10n # Qt's own dialogs and menus in Chinese
  default-jre-headless  # Java: runs the pool's key tool
  fonts-noto-cjk        # Chinese text in the window
)
# The test suite, besides building and running.
test=(
  openjdk-17-jdk-headless                   # builds the tests' key tool double
  xvfb xdotool xclip x11-utils imagemagick  # real-window tests and screenshots
  libyaml-snake-java                        # SnakeYAML, Spring Boot's YAML parser, reads the YAML snippets
  maven                                     # fetches the real pool and Spring Boot for the tests
  dbus-daemon at-spi2-core libglib2.0-bin   # real-window tests: the accessibility bus
  openbox                                   # a window manager: minimising and stacking in the tests
)
bench=(
  libxcb-damage0-dev       # start-up: the window's first drawing, watched on the X server
  dbus-daemon at-spi2-core # a private session bus with the accessibility bus behind it
)
fuzz=(
  clang-14 libfuzzer-14-dev # clang with libFuzzer (-fsanitize=fuzzer)
  libclang-rt-14-dev        # its runtimes: libFuzzer's main, AddressSanitizer, UBSan
)
package=(lintian desktop-file-utils)
mingw=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev)
windows_deps=("${mingw[@]}" ninja-build cmake qt6-base-dev-tools dpkg-dev xz-utils make perl)
wine=(wine64 xvfb xauth)
wine_window=(wine64 xvfb xdotool x11-utils imagemagick)
nsis=(nsis) # makensis and its Modern UI with Chinese pages

[ $# -gt 0 ] || set -- --run --test
packages=()
for purpose in "$@"; do
  case $purpose in
  --run) packages+=("${build[@]}" "${run[@]}") ;;
  --test) packages+=("${build[@]}" "${run[@]}" "${test[@]}") ;;
  --bench) packages+=("${build[@]}" "${run[@]}" "${test[@]}" "${bench[@]}") ;;
  --fuzz) packages+=("${build[@]}" "${fuzz[@]}") ;;
  --package) packages+=("${package[@]}") ;;
  --windows-sources) packages+=("${mingw[@]}") ;;
  --windows-deps) packages+=("${windows_deps[@]}") ;;
  --wine) packages+=("${wine[@]}") ;;
  --wine-window) packages+=("${wine_window[@]}") ;;
  --nsis) packages+=("${nsis[@]}") ;;
  *)
    echo "setup-debian: unknown purpose $purpose (see the top of $0)" >&2
    exit 2
    ;;
  esac
done
bash "$(dirname "$0")/install-missing.sh" "${packages[@]}"
