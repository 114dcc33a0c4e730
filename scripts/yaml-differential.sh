#!/usr/bin/env bash
# Reads generated YAML texts with our reader and with Spring Boot 2.7 and 3 themselves, and
# says how many ours reads as Spring does (tests/differential/). Builds what it needs in
# build/ (or $KESTRUNE_BUILD); the first texts that differ from Spring Boot 2.7 are left in
# <build>/yaml-differential/. Exits non-zero when any text differs from Spring Boot 2.7.
#   scripts/yaml-differential.sh [count] [seed]      (3000 texts, seed 1)
set -euo pipefail
cd "$(dirname "$0")/.."

count=${1:-3000}
seed=${2:-1}
build=${KESTRUNE_BUILD:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j2 --target yaml_differential >/dev/null
"$build/tests/yaml_differential" "$count" "$seed" "$build/yaml-differential"
