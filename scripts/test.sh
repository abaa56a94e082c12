#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, then builds and runs every test: once as it ships, then the
# data fuzzer (clang's libFuzzer) on every reader of the game's files for at most five minutes
# together, from the committed seeds in tests/fuzz/corpus, and once more under AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${TVN_JOBS:-$(nproc)}

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --output-on-failure

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTVN_FUZZ=ON -DTVN_BENCHMARKS=OFF
cmake --build build-fuzz -j"$jobs" --target data_fuzzer
# Every reader of the data fuzzer for a bounded time from its committed seeds, two at a time: at
# most five minutes together. The fuzzer works in a folder of its own, so every path it is given
# is absolute. New inputs go to a scratch corpus, never into the seeds; an input that crashes,
# leaks or hangs a reader is left in build-fuzz/ as <reader>-crash-..., -leak-... or -timeout-...
#   reader:seconds:largest input
readers=(mission:40:16384 tga:20:8192 font:25:65536 syms:15:4096 strings:20:8192 config:20:4096 checkfile:15:8192
  ui:30:32768 xml:20:4096 unit:20:4096 shop:15:4096 landscape:15:4096 maps:20:4096 campaign:20:4096 cabinet:20:4096)
fuzz_one() {
  local name=$1 seconds=$2 largest=$3
  mkdir -p "build-fuzz/corpus/$name"
  rm -f "build-fuzz/fuzz-$name.status"
  local status=0
  # libFuzzer bounds each input (-timeout); `timeout` bounds the rest, such as a reader's set-up.
  timeout -k 10 $((seconds + 120)) build-fuzz/tests/fuzz/data_fuzzer --reader="$name" -max_total_time="$seconds" -max_len="$largest" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/$name-" \
    "$PWD/build-fuzz/corpus/$name" "$PWD/tests/fuzz/corpus/$name" > "build-fuzz/fuzz-$name.log" 2>&1 || status=$?
  echo "$status" > "build-fuzz/fuzz-$name.status"
}
for spec in "${readers[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge 2 ]; do wait -n || true; done
  fuzz_one ${spec//:/ } &
done
wait
fuzz_failed=0
for spec in "${readers[@]}"; do
  name=${spec%%:*}
  if [ "$(cat "build-fuzz/fuzz-$name.status" 2>/dev/null)" != 0 ]; then
    tail -n 60 "build-fuzz/fuzz-$name.log"
    echo "data_fuzzer --reader=$name failed; the input that broke it is in build-fuzz/ (log: build-fuzz/fuzz-$name.log)"
    fuzz_failed=1
  else
    echo "$name: $(grep -E '^stat::number_of_executed_units' "build-fuzz/fuzz-$name.log")"
  fi
done
[ "$fuzz_failed" = 0 ] || exit 1

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTVN_SANITIZE=ON -DTVN_BENCHMARKS=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
  ctest --test-dir build-asan -j"$jobs" --output-on-failure
