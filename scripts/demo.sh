#!/usr/bin/env bash
# The main job: builds the three plug-in binaries and shows what they are,
# then gates a synthesised drum loop and pad through the Linux library with
# hushwarden-render (the pad's gate following a muted drum instance's) and
# lists the files and the plot it wrote.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" -DHW_TESTS=OFF -DHW_BENCH=OFF
for f in build/linux/hushwarden.so build/win32/hushwarden.dll build/win64/hushwarden.dll; do
  echo "$f: $(file -b "$root/$f" | cut -d, -f1-2), $(stat -c %s "$root/$f") bytes"
done
echo "Linux exports: $(nm -D --defined-only "$root/build/linux/hushwarden.so" | awk '{print $3}' | xargs)"
echo
"$root/build/linux/hushwarden-render" --demo "$root/build/demo"
echo
echo "Written into build/demo:"
for f in "$root"/build/demo/*; do
  echo "  $(basename "$f"): $(file -b "$f" | cut -d, -f1-3)"
done
