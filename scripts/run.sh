#!/usr/bin/env bash
# Builds Kestrune and opens it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target kestrune -j2
exec build/app/kestrune
