#!/usr/bin/env bash
# The engine's speed figures as one table: the Figure_ cases of
# hushwarden_bench (bench/EngineFigures.cpp), repeated with their
# repetitions interleaved at random, and the renderer against a file copy
# (bench/render-figure.sh). Everything runs pinned to one processor, so that
# other work on a shared machine disturbs it less; the table gives each
# figure's median over the repetitions and its range.
#
#   bench/engine-figures.sh [BUILD_DIR] [REPETITIONS]
# HW_BENCH_CPU picks the processor (default: the last one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/linux}
repetitions=${2:-9}
cpu=${HW_BENCH_CPU:-$(($(nproc) - 1))}
bench=$build/hushwarden_bench
[ -x "$bench" ] || { echo "engine-figures.sh: no $bench (configure with -DHW_BENCH=ON and build)" >&2; exit 1; }

json=$(mktemp /tmp/hw-engine-figures.XXXXXX.json)
log=$json.log
trap 'rm -f "$json" "$log"' EXIT
echo "$(nproc) processors ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')), pinned to processor $cpu"
taskset -c "$cpu" "$bench" --benchmark_filter='^Figure_' --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_min_time=0.1 \
    --benchmark_out="$json" --benchmark_out_format=json >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
python3 - "$json" <<'PY'
import json, statistics, sys
rows = [
    ("Figure_AllCyclesPerFrame", 'filter "all", cycles per frame', "<= 6"),
    ("Figure_PeerOverOurs", 'peer stereo gate / ours, filter "all"', ">= 15"),
    ("Figure_LogOverLinearRelease", "logarithmic release / linear", "<= 1.2"),
    ("Figure_SoftOverLinearRelease", "soft release / linear", "<= 1.1"),
    ("Figure_SubnormalOverNormal", "subnormal input / normal drum input", "<= 1.05"),
    ("Figure_Synced16OverOne", "16 on one sync channel / one, per instance", "<= 1.05"),
    ("Figure_OneFrameCallCycles", "one 1-frame call, cycles", "<= 40"),
    ("Figure_Block32Over512", "32-frame blocks / 512, per frame", "<= 1.1"),
    ("Figure_MidOverRecurrence", 'filter "mid" / bare band-pass recurrence', "<= 1.05"),
    ("Figure_AllOverGainCopy", 'filter "all" / plain gain copy', ""),
]
runs = json.load(open(sys.argv[1]))["benchmarks"]
values, errors = {}, {}
for r in runs:
    if r.get("run_type") != "iteration":
        continue
    if r.get("error_occurred"):
        errors[r["run_name"]] = r.get("error_message", "failed")
    elif "figure" in r:
        values.setdefault(r["run_name"], []).append(r["figure"])
print(f"| {'figure':46} | {'median':>7} | {'range':>15} | goal    |")
print(f"|{'-' * 48}|{'-' * 9}|{'-' * 17}|---------|")
for name, text, goal in rows:
    v = values.get(name)
    if v:
        print(f"| {text:46} | {statistics.median(v):7.2f} | {min(v):6.2f} .. {max(v):6.2f} | {goal:7} |")
    else:
        print(f"| {text:46} | {'-':>7} | {errors.get(name, 'not run')[:60]} | {goal:7} |")
PY
taskset -c "$cpu" "$root/bench/render-figure.sh" "$build" "$repetitions" | tail -1
