#!/usr/bin/env bash
# Builds every target and runs every test: the native tests, the Windows
# DLLs under Wine against the Linux library's output bits, and the native
# tests again under AddressSanitizer with UndefinedBehaviorSanitizer and
# under ThreadSanitizer, then each fuzz target for a minute (scripts/fuzz.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/build.sh" -DHW_TESTS=ON -DHW_BENCH=ON
ctest --test-dir "$root/build/linux" --output-on-failure -j "$jobs"

for san in address,undefined thread; do
  dir="$root/build/san-${san%%,*}"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_SANITIZE="$san" -DHW_BENCH=OFF >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" -E '^(wine_|package_)'
done

"$root/scripts/fuzz.sh" "${HW_FUZZ_SECONDS:-60}"
