#!/usr/bin/env bash
# Fuzzes the readers of hostile input: the scene-file reader, the settings reader, the
# preference reader, the headless player's script parser and the decoder of pictures from the
# web (with the link check), each for SECONDS (default 600),
# at most two at a time, under the address and undefined-behaviour sanitizers.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# With clang it is libFuzzer (coverage-guided, new inputs kept in build/fuzz/corpus/TARGET);
# without clang a small built-in mutation loop runs the same targets from the same seeds.
# Seeds are in tests/fuzz/seeds/TARGET. A finding is written to build/fuzz/findings/ and the
# script fails; each target's figures are in build/fuzz/TARGET.log.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(scene_file_fuzz settings_fuzz prefs_fuzz script_fuzz picture_fuzz)
jobs=${AT_JOBS:-$(nproc)}
parallel=${AT_FUZZ_JOBS:-2}

if command -v clang++ >/dev/null 2>&1; then
  compiler=(-DCMAKE_CXX_COMPILER=clang++)
else
  echo "fuzz: clang is not installed; the built-in mutation loop runs instead"
  compiler=()
fi
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAT_FUZZ=ON -DAT_BENCH=OFF "${compiler[@]}" >/dev/null
cmake --build build/fuzz -j "$jobs" --target "${targets[@]}"

mkdir -p build/fuzz/findings
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
run() {
  local t=$1 dict=tests/fuzz/json.dict
  [ "$t" = script_fuzz ] && dict=tests/fuzz/script.dict
  mkdir -p "build/fuzz/corpus/$t"
  if build/fuzz/"$t" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
      -dict="$dict" -artifact_prefix="build/fuzz/findings/$t-" \
      "build/fuzz/corpus/$t" "tests/fuzz/seeds/${t%_fuzz}" >"build/fuzz/$t.log" 2>&1; then
    echo "fuzz: $t: $(grep -E '^(stat::number_of_executed_units|stat::new_units_added)|^#[0-9]+.*DONE|fallback fuzzer:' "build/fuzz/$t.log" | tr '\n' ' ')"
  else
    echo "fuzz: $t FOUND A FAULT; see build/fuzz/$t.log and build/fuzz/findings/"
    tail -n 40 "build/fuzz/$t.log"
    return 1
  fi
}

status=0
pids=()
for t in "${targets[@]}"; do
  run "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
