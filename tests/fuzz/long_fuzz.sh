#!/usr/bin/env bash
# Runs the fuzz targets for minutes, all at once, and prints per target the inputs run and
# the crashes, time-outs and out-of-memory cases found.
#
#   long_fuzz.sh [--minutes M] [--cores N] [--table] [OUT [TARGET...]]
#
# M minutes per target (default 10); the targets share N cores (default the smaller of 8 and
# the machine's), pinned with taskset. OUT is the build folder (default build/fuzz-long);
# TARGETs are names without _fuzz (default all). Each target runs in libFuzzer's fork mode,
# so that a failing input is counted and kept with the sanitizer's report (OUT/long/<target>/
# found/) and fuzzing goes on.
# --table only prints the table of the last run. Exits non-zero when anything was found.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/fuzz_targets.sh"
minutes=10
table_only=0
cores=$(nproc)
[ "$cores" -gt 8 ] && cores=8
while [ $# -gt 0 ]; do
  case $1 in
    --minutes) minutes=$2; shift ;;
    --cores) cores=$2; shift ;;
    --table) table_only=1 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
  shift
done
out=${1:-$here/../../build/fuzz-long}
[ $# -gt 0 ] && shift
targets=${*:-$all_targets}
[ "$table_only" = 1 ] || QUILLIX_FUZZ_JOBS=$cores bash "$here/run_fuzzers.sh" --build-only "$out"
out=$(cd "$out" && pwd)
if [ "$table_only" = 0 ]; then
. "$here/fuzz_env.sh"
seconds=$((minutes * 60))
echo "fuzzing $(echo $targets | wc -w) targets for $minutes min each on $cores cores"
pids=()
for target in $targets; do
  dir="$out/long/$target"
  rm -rf "$dir/found" # the findings of an earlier run; the corpus grows on
  mkdir -p "$dir/corpus" "$dir/found"
  cp "$here/corpus/$target"/* "$dir/corpus"/
  # The sanitizers' reports go to files of their own: fork mode keeps only the inputs.
  (cd "$dir" && ASAN_OPTIONS="log_path=$dir/found/report" UBSAN_OPTIONS="$UBSAN_OPTIONS:log_path=$dir/found/report" \
     exec taskset -c "0-$((cores - 1))" "$out/${target}_fuzz" -fork=1 -ignore_crashes=1 \
     -ignore_timeouts=1 -ignore_ooms=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -artifact_prefix="$dir/found/" $(dict_of "$target") "$dir/corpus") >"$dir/log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done
fi

found=0
printf '%-14s %12s %8s %9s %5s %7s\n' target executions crashes timeouts ooms corpus
for target in $targets; do
  dir="$out/long/$target"
  # The fork mode's status lines: "#<runs>: cov: ... oom/timeout/crash: O/T/C time: ...".
  last=$(grep -E '^#[0-9]+: cov' "$dir/log" | tail -n 1 || true)
  runs=$(echo "$last" | sed -nE 's/^#([0-9]+):.*/\1/p')
  counts=$(echo "$last" | sed -nE 's#.*oom/timeout/crash: ([0-9]+)/([0-9]+)/([0-9]+).*#\1 \2 \3#p')
  read -r ooms timeouts crashes <<<"${counts:-? ? ?}"
  # Failing inputs, and sanitizer reports of a failure (the others only list suppressions).
  files=$(find "$dir/found" -type f \( -name 'crash-*' -o -name 'oom-*' -o -name 'timeout-*' -o -name 'leak-*' \) | wc -l)
  reports=$( (grep -l -E 'ERROR|runtime error' "$dir"/found/report.* 2>/dev/null || true) | wc -l)
  files=$((files + reports))
  printf '%-14s %12s %8s %9s %5s %7s\n' "$target" "${runs:-?}" "$crashes" "$timeouts" "$ooms" \
    "$(find "$dir/corpus" -type f | wc -l)"
  if [ -z "$runs" ] || [ "$crashes$timeouts$ooms" != 000 ] || [ "$files" -ne 0 ]; then
    found=1
    echo "  see $dir/log and $dir/found/"
  fi
done
exit $found
