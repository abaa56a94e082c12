#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, then builds and runs every test: once as it ships, then the
# mission file fuzzer for a minute (clang's libFuzzer, from the committed seeds in
# tests/fuzz/corpus), and once more under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${TVN_JOBS:-$(nproc)}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTVN_FUZZ=ON -DTVN_BENCHMARKS=OFF
cmake --build build-fuzz -j"$jobs" --target mission_fuzzer
# The fuzzer works in a folder of its own: every path it is given is absolute. New inputs go to the
# scratch corpus, never into the committed seeds.
mkdir -p build-fuzz/corpus
if ! build-fuzz/tests/fuzz/mission_fuzzer -max_total_time=60 -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/" "$PWD/build-fuzz/corpus" "$PWD/tests/fuzz/corpus/mission" \
    > build-fuzz/fuzz.log 2>&1; then
  tail -n 80 build-fuzz/fuzz.log
  echo "mission_fuzzer failed; the input that broke it is in build-fuzz/"
  exit 1
fi
grep -E '^(#[0-9]+[[:space:]]+DONE|stat::)' build-fuzz/fuzz.log

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTVN_SANITIZE=ON -DTVN_BENCHMARKS=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
  ctest --test-dir build-asan -j"$jobs" --output-on-failure
