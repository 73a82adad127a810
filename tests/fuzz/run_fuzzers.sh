#!/usr/bin/env bash
# Builds the fuzz targets of this folder with clang (libFuzzer + ASan + UBSan) and runs them.
#
#   run_fuzzers.sh [--build-only | --no-build] [--seconds S] [--runs N] [OUT [TARGET...]]
#
# OUT is the build folder (default build/fuzz); TARGETs are names without _fuzz (default all).
# Each target runs bounded: N inputs (QUILLIX_FUZZ_RUNS, 20000) or S seconds
# (QUILLIX_FUZZ_SECONDS, 10), whichever comes first. The seeds are copied, so the fuzzers'
# new inputs stay in the build folder. Exits non-zero when a build or a fuzzer fails (the
# failing input is kept in OUT/crashes and named in the output). long_fuzz.sh runs them for
# minutes, in parallel.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/fuzz_targets.sh"
build=1
run=1
runs=${QUILLIX_FUZZ_RUNS:-20000}
seconds=${QUILLIX_FUZZ_SECONDS:-10}
while [ $# -gt 0 ]; do
  case $1 in
    --build-only) run=0 ;;
    --no-build) build=0 ;;
    --seconds) seconds=$2; shift ;;
    --runs) runs=$2; shift ;;
    --list) echo $all_targets; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
out=${1:-$here/../../build/fuzz}
[ $# -gt 0 ] && shift
targets=${*:-$all_targets}
mkdir -p "$out"
out=$(cd "$out" && pwd)
if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing (scripts/deps.txt lists clang and libclang-rt-14-dev)"
  exit 1
fi
if [ "$build" = 1 ]; then
  cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >"$out/configure.log" 2>&1 ||
    { cat "$out/configure.log"; exit 1; }
  cmake --build "$out" -j "${QUILLIX_FUZZ_JOBS:-2}"
fi
[ "$run" = 1 ] || exit 0

. "$here/fuzz_env.sh"
passed=0
failed=0
for target in $targets; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus" "$out/crashes"
  cp "$here/corpus/$target"/* "$corpus"/
  log="$out/$target.log"
  if (cd "$out/crashes" && "$out/${target}_fuzz" -runs="$runs" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 $(dict_of "$target") "$corpus") >"$log" 2>&1; then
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
