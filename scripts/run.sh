#!/usr/bin/env bash
# Builds Kestrune and opens it: only the program, with what building and running it need, in
# a build folder of its own (build-run), so none of the test tools is installed or built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh --run
cmake -S . -B build-run -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRUNE_BUILD_TESTS=OFF
cmake --build build-run --target kestrune -j2
exec build-run/app/kestrune
