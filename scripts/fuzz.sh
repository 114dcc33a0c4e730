#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs each for a while: 60 seconds, or the
# number of seconds given. Seeded from tests/fixtures/check and the inputs kept under
# tests/fixtures/fuzz-regressions/<target>/; what it finds is added to build-fuzz/corpus/,
# which later runs start from. A crash, a sanitizer report, an input that runs past 10 s
# and one that takes more than 2 GB count as failures: the input is left in
# build-fuzz/artifacts/<target>/, to be kept under tests/fixtures/fuzz-regressions/<target>/
# once fixed, so the ordinary suite replays it.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh --fuzz

seconds=${1:-60}
build=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUNE_FUZZ=ON -DKESTRUNE_SANITIZE=ON -DKESTRUNE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz_check_text fuzz_key_text

status=0
for target in check-text key-text; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  echo "fuzz: $target for $seconds s" >&2
  # -timeout and -rss_limit_mb make a slow or greedy input a failure, not a long wait. Inputs
  # are kept to 8 KiB, so that a minute runs thousands of them: the kept regressions are
  # longer (the suite replays them whole).
  if ! "$build/fuzz/fuzz_${target//-/_}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$corpus" tests/fixtures/check "tests/fixtures/fuzz-regressions/$target"; then
    echo "fuzz: $target failed; the input is in $artifacts/ (keep it under" \
      "tests/fixtures/fuzz-regressions/$target/ with the fix)" >&2
    status=1
  fi
done
exit $status
