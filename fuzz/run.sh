#!/usr/bin/env bash
# fuzz/run.sh TIME_SECONDS: builds the fuzz preset (Clang, libFuzzer, ASan and UBSan) and
# runs every fuzz target for TIME_SECONDS, all at the same time, each starting from its
# seed corpus fuzz/corpus/NAME/ and its dictionary fuzz/NAME.dict when there is one.
# Inputs that find new paths are kept in build/fuzz/corpus/NAME/ for the next run; an
# input that breaks a property lands in build/fuzz/findings/NAME/ and the script exits 1.
# Such an input, once its bug is fixed, belongs in the seed corpus. JOBS=N builds with N jobs
# and runs at most N targets at a time (by default one a processor).
set -euo pipefail

if [ $# -ne 1 ] || ! [[ $1 =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: fuzz/run.sh TIME_SECONDS" >&2
  exit 64
fi
seconds=$1
cd "$(dirname "$0")/.."
. scripts/build-jobs.sh

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

build=build/fuzz
mapfile -t names < <(grep -E '^[a-z_]+$' fuzz/targets)

# The name of each running target by its process, and the exit status of each that ended.
declare -A running=()
declare -A statuses=()
cleanup() {
  for pid in "${!running[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
}
trap cleanup INT TERM

# Waits for one running target to end and keeps its status.
wait_for_one() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  statuses[${running[$pid]}]=$status
  unset "running[$pid]"
}

for name in "${names[@]}"; do
  while [ ${#running[@]} -ge "$jobs" ]; do
    wait_for_one
  done
  mkdir -p "$build/corpus/$name" "$build/findings/$name" "$build/logs"
  options=(
    -max_total_time="$seconds"
    -timeout=10
    -rss_limit_mb=2048
    -print_final_stats=1
    -artifact_prefix="$build/findings/$name/"
  )
  if [ -f "fuzz/$name.dict" ]; then
    options+=(-dict="fuzz/$name.dict")
  fi
  if [ "$name" = title_extraction ]; then
    # Past the first 4 KiB read of ExtractTitle.
    options+=(-max_len=8192)
  fi
  if [ "$name" = archive_reader ]; then
    # Past the first 4 KiB read before the reader starts, into several records and members.
    options+=(-max_len=300000)
  fi
  if [ "$name" = browser_title ]; then
    # Past the first 4 KiB and the 64 KiB blocks after them, into a page read anew.
    options+=(-max_len=300000)
  fi
  UBSAN_OPTIONS=print_stacktrace=1 "$build/fuzz/fuzz_$name" "${options[@]}" \
    "$build/corpus/$name" "fuzz/corpus/$name" >"$build/logs/$name.log" 2>&1 &
  running[$!]=$name
done
while [ ${#running[@]} -gt 0 ]; do
  wait_for_one
done

failed=0
for name in "${names[@]}"; do
  if [ "${statuses[$name]}" -eq 0 ]; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$name.log")
    echo "fuzz $name: ${runs:-?} inputs in ${seconds} s, no finding"
  else
    failed=1
    echo "fuzz $name: FAILED (log $build/logs/$name.log, input in $build/findings/$name/)"
    tail -n 40 "$build/logs/$name.log"
  fi
done
exit "$failed"
