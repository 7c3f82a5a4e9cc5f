#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz) and runs each for a
# bounded time from the seeds in tests/fuzz/seeds, growing a corpus in
# build/fuzz/corpus. The targets run side by side, as many at once as there
# are cores, each for its whole time. Fails when any target finds anything;
# the input that shows it is left in build/fuzz/findings.
#
# usage: fuzz.sh [SECONDS] [TARGET...]
#        fuzz.sh --build-only [TARGET...]
#   SECONDS  per target (default 60); 0 for no time limit
#   TARGET   host_calls settings editor command_line lv2_calls (default: all five)
# HW_FUZZ_RUNS=N stops each target after N executions instead (or as well).
# HW_FUZZ_JOBS=N runs N processes per target side by side (default 1).
#
# A long run, each target for two hours or ten million executions:
#   HW_FUZZ_RUNS=10000000 scripts/fuzz.sh 7200
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=""
if [ "${1:-}" = --build-only ]; then
  build_only=1
  shift
fi
seconds=60
if [ -z "$build_only" ] && [ $# -gt 0 ]; then
  seconds=$1
  shift
fi
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(host_calls settings editor command_line lv2_calls)
dir="$root/build/fuzz"

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_FUZZ=ON \
  -DHW_TESTS=OFF -DHW_BENCH=OFF >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"
[ -z "$build_only" ] || exit 0

# Longest input per target: room for blocks of samples in the host calls,
# past the settings reader's 4096-byte limit for the settings.
max_len() {
  case $1 in
    host_calls) echo 8192 ;; settings) echo 5000 ;; editor) echo 1024 ;; *) echo 2048 ;;
  esac
}

# Runs one target; its report goes to $dir/$t.report, and a fault found makes
# $dir/$t.found.
run_target() {
  local t=$1
  local corpus="$dir/corpus/$t" log="$dir/$t.log"
  mkdir -p "$corpus"
  local args=(-max_len="$(max_len "$t")" -timeout=20 -rss_limit_mb=3072 -print_final_stats=1
              -artifact_prefix="$dir/findings/$t-")
  [ "$seconds" = 0 ] || args+=(-max_total_time="$seconds")
  [ -z "${HW_FUZZ_RUNS:-}" ] || args+=(-runs="$HW_FUZZ_RUNS")
  if [ "${HW_FUZZ_JOBS:-1}" -gt 1 ]; then
    args+=(-fork="$HW_FUZZ_JOBS")
  fi
  if (cd "$dir" && "$dir/fuzz/fuzz_$t" "${args[@]}" "$corpus" "$root/tests/fuzz/seeds/$t") >"$log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "fuzz_$t: no finding in ${runs:-?} executions, corpus $(ls "$corpus" | wc -l) inputs" >"$dir/$t.report"
  else
    {
      echo "fuzz_$t: FOUND A FAULT; the input is in $dir/findings, the log in $log"
      grep -E 'ERROR|SUMMARY|runtime error|deadly signal|Test unit written' "$log" | head -20 || true
    } >"$dir/$t.report"
    touch "$dir/$t.found"
  fi
}

mkdir -p "$dir/findings"
at_once=$(nproc)
for t in "${targets[@]}"; do
  rm -f "$dir/$t.report" "$dir/$t.found"
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n || true; done
  echo "fuzz_$t: ${seconds}s${HW_FUZZ_RUNS:+, at most $HW_FUZZ_RUNS executions}"
  run_target "$t" &
done
wait
status=0
for t in "${targets[@]}"; do
  if [ ! -f "$dir/$t.report" ]; then
    echo "fuzz_$t: did not run to its end" >&2
    status=1
  elif [ -f "$dir/$t.found" ]; then
    cat "$dir/$t.report" >&2
    status=1
  else
    cat "$dir/$t.report"
  fi
done
exit $status
