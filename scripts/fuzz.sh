#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs each for a while: 60 seconds, or the
# number of seconds given. Each target checks on a thread with the 检查 page's stack
# (CheckThreadStackSize), as the page does. Seeded from tests/fixtures/check (the deep texts'
# target from tests/fixtures/fuzz-seeds/check-deep, the edit's from tests/fixtures/edit too)
# and the inputs kept under
# tests/fixtures/fuzz-regressions/<target>/; what it finds is added to build-fuzz/corpus/,
# which later runs start from. A crash, a sanitizer report, an input that runs past 10 s (30 s in check-deep)
# and one that takes more than 2 GB count as failures: the input is left in
# build-fuzz/artifacts/<target>/, to be kept under tests/fixtures/fuzz-regressions/<target>/,
# so the ordinary suite replays it. Then the YAML reader is compared with Spring Boot over
# generated texts (scripts/yaml-differential.sh): any difference fails the run too.
#   scripts/fuzz.sh [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh --fuzz

seconds=${1:-60}
build=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUNE_FUZZ=ON -DKESTRUNE_SANITIZE=ON -DKESTRUNE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz_check_text fuzz_check_deep fuzz_key_text fuzz_config_edit

# The largest input of each, as large as the page takes: a configuration file of up to 1 MiB
# (a paste may be longer, but the readers' bounds are reached well below that), the two key
# fields of up to 32767 characters each. libFuzzer starts short and lets inputs grow as they
# stop finding anything, so a minute mostly runs small ones; the large and deep texts come
# from check-deep, whose input is a few bytes of choices that write a text of up to 1 MiB.
max_len() {
  case $1 in
  check-text | config-edit) echo 1048576 ;;
  check-deep) echo 4096 ;;
  key-text) echo 65536 ;;
  esac
}

# Seconds one input may take. check-deep writes its own texts, up to 1 MiB of deep
# indentation, and under the sanitizers writing one takes several times what the check of it
# does (one found: 8 s here, under 1 s in all without them); the others' inputs are the texts.
timeout_of() {
  case $1 in
  check-deep) echo 30 ;;
  *) echo 10 ;;
  esac
}

status=0
for target in check-text check-deep key-text config-edit; do
  corpus=$build/corpus/$target
  artifacts=$build/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  # check-deep's inputs are choices, not texts: it starts from its own.
  seeds=("tests/fixtures/fuzz-regressions/$target")
  if [ -d "tests/fixtures/fuzz-seeds/$target" ]; then
    seeds+=("tests/fixtures/fuzz-seeds/$target")
  elif [ "$target" = config-edit ]; then
    seeds+=(tests/fixtures/edit tests/fixtures/check)
  else
    seeds+=(tests/fixtures/check)
  fi
  echo "fuzz: $target for $seconds s" >&2
  # -timeout and -rss_limit_mb make a slow or greedy input a failure, not a long wait.
  if ! "$build/fuzz/fuzz_${target//-/_}" -max_total_time="$seconds" -timeout="$(timeout_of $target)" \
    -rss_limit_mb=2048 -max_len="$(max_len $target)" -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "${seeds[@]}"; then
    echo "fuzz: $target failed; the input is in $artifacts/ (keep it under" \
      "tests/fixtures/fuzz-regressions/$target/ with the fix)" >&2
    status=1
  fi
done

# The YAML reader against Spring Boot itself, over generated texts (two fixed seeds, so that a
# difference found is found again): needs the test build's Java reference, so the test set-up
# first.
bash scripts/setup-debian.sh --test
for seed in 1 2; do
  if ! bash scripts/yaml-differential.sh 3000 "$seed"; then
    echo "fuzz: the YAML reader reads texts of seed $seed otherwise than Spring Boot 2.7;" \
      "they are in build/yaml-differential/" >&2
    status=1
  fi
done
exit $status
