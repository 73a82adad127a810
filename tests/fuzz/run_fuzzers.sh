#!/usr/bin/env bash
# Builds the fuzz targets of this folder with clang (libFuzzer + ASan + UBSan) in the folder
# given (default: build/fuzz) and runs each one bounded: QUILLIX_FUZZ_RUNS inputs (20000) or
# QUILLIX_FUZZ_SECONDS (10), whichever comes first. The seeds are copied, so the fuzzers'
# new inputs stay in the build folder. Exits non-zero when a build or a fuzzer fails (the
# failing input is kept in the build folder and named in the output).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../../build/fuzz}
mkdir -p "$out"
out=$(cd "$out" && pwd)
runs=${QUILLIX_FUZZ_RUNS:-20000}
seconds=${QUILLIX_FUZZ_SECONDS:-10}
if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing (scripts/deps.txt lists clang and libclang-rt-14-dev)"
  exit 1
fi
cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$out/configure.log" 2>&1 ||
  { cat "$out/configure.log"; exit 1; }
cmake --build "$out" -j "${QUILLIX_FUZZ_JOBS:-2}"

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp"
passed=0
failed=0
for target in json_getters json_file aes_decrypt privateinfo; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus" "$out/crashes"
  cp "$here/corpus/$target"/* "$corpus"/
  dict=()
  [[ $target == json_* ]] && dict=(-dict="$here/json.dict")
  [[ $target == privateinfo ]] && dict=(-dict="$here/privateinfo.dict")
  log="$out/$target.log"
  if (cd "$out/crashes" && "$out/${target}_fuzz" -runs="$runs" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" "$corpus") >"$log" 2>&1; then
    echo "ok   $target: $(grep -Eo 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$') inputs"
    passed=$((passed + 1))
  else
    echo "FAIL $target (log $log):"
    tail -n 40 "$log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
