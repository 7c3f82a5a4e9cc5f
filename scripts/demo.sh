#!/usr/bin/env bash
# The main job: builds the three plug-in binaries and shows what they are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" -DHW_TESTS=OFF -DHW_BENCH=OFF
for f in build/linux/hushwarden.so build/win32/hushwarden.dll build/win64/hushwarden.dll; do
  echo "$f: $(file -b "$root/$f" | cut -d, -f1-2), $(stat -c %s "$root/$f") bytes"
done
echo "Linux exports: $(nm -D --defined-only "$root/build/linux/hushwarden.so" | awk '{print $3}' | xargs)"
