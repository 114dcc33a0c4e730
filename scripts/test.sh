#!/usr/bin/env bash
# Builds Kestrune with its tests and runs the whole suite.
#   --sanitize   build and run under AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh --test

build=build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_SANITIZE=OFF)
if [ "${1:-}" = "--sanitize" ]; then
  build=build-sanitize
  options=(-DCMAKE_BUILD_TYPE=Debug -DKESTRUNE_SANITIZE=ON)
fi

cmake -S . -B "$build" "${options[@]}"
cmake --build "$build" -j2
# Headless: the real-window tests start a private X server of their own.
ctest --test-dir "$build" --output-on-failure
