#!/usr/bin/env bash
# The renderer against a plain file copy by sox, on a 10-minute stereo
# 16-bit WAV file: both run in turn (the order flipping each round), the
# wall-clock time of each is taken, and the ratio renderer / copy printed
# per round and as the median with its range. Runs on whatever processors
# it is given (taskset around it pins both, writer threads included).
#
#   bench/render-figure.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/linux}
rounds=${2:-7}
render=$build/hushwarden-render
command -v sox >/dev/null || { echo "render-figure.sh: sox is missing (scripts/setup.sh installs it)" >&2; exit 1; }
[ -x "$render" ] || { echo "render-figure.sh: no $render (build it first)" >&2; exit 1; }

dir=$(mktemp -d /tmp/hw-render-figure.XXXXXX)
trap 'rm -rf "$dir"' EXIT
# Noise pulsing three times a second: the gate opens and closes all along.
sox -q -n -r 44100 -b 16 -c 2 "$dir/in.wav" synth 600 whitenoise pinknoise tremolo 3 100 gain -8

seconds() {  # runs the command, prints its wall-clock seconds
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    local end=$EPOCHREALTIME
    echo "$start $end" | awk '{printf "%.4f", $2 - $1}'
}
renderOnce() { seconds "$render" "$dir/in.wav" -o "$dir/gated.wav"; }
copyOnce() { seconds sox "$dir/in.wav" "$dir/copy.wav"; }

renderOnce >/dev/null; copyOnce >/dev/null  # page cache, libraries
ratios=()
for ((k = 0; k < rounds; k++)); do
    if ((k % 2 == 0)); then r=$(renderOnce); c=$(copyOnce); else c=$(copyOnce); r=$(renderOnce); fi
    ratio=$(awk -v r="$r" -v c="$c" 'BEGIN {printf "%.3f", r / c}')
    ratios+=("$ratio")
    echo "round $((k + 1)): renderer $r s, sox copy $c s, ratio $ratio"
done
printf '%s\n' "${ratios[@]}" | sort -n | awk '{v[NR] = $1} END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "renderer / sox copy, 10-minute stereo file: median %.2f (%.2f .. %.2f over %d rounds)\n", m, v[1], v[NR], NR }'
