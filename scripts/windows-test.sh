#!/usr/bin/env bash
# Cross-builds Kestrune for Windows with its tests (scripts/windows-build.sh) and runs them
# under Wine, headless, in a Wine prefix of the build's own.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(bash scripts/windows-build.sh | tail -n 1)
ctest --test-dir "$build" --output-on-failure
