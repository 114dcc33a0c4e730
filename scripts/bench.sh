#!/usr/bin/env bash
# Builds the benchmark (Release, in build-bench) and runs it on a private X server. It prints
# one table of ratios, each measured side by side in the same run; see bench/bench_main.cpp.
# Arguments go to the bench: --pairs N (default 11), --figures 1234567, --flood-bytes N, --samples,
# --check-program PATH (figure 7 with another kestrune-check, such as /usr/bin/kestrune-check).
set -euo pipefail
cd "$(dirname "$0")/.."
# The start-up figure watches the X server for the window's first drawing; figure 5 runs a
# private session bus with the accessibility bus behind it.
bash scripts/setup-debian.sh --bench

cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKESTRUNE_BUILD_TESTS=OFF \
  -DKESTRUNE_BUILD_BENCH=ON >/dev/null
cmake --build build-bench --target kestrune_bench -j2 >build-bench/build.log 2>&1 ||
  { cat build-bench/build.log; exit 1; }

# A private X server: the same screen for every run, no window manager, nothing on the
# user's desktop. The bench's own window gets a runtime folder too; each copy of Kestrune it
# starts gets a fresh one.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" \
  xvfb-run -a -s "-screen 0 1280x1024x24" build-bench/bench/kestrune_bench "$@"
