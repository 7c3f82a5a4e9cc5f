#!/usr/bin/env bash
# Formats the tree's C++ files with clang-format, in the style of .clang-format
# (written for clang-format 14, which scripts/setup.sh installs).
# usage: format.sh [--check] [FILE...]
#   --check  change nothing: show how each file would change and fail when
#            any would
#   FILE     only these files (default: every tracked .cpp, .h and .inc file)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
check=""
if [ "${1:-}" = --check ]; then
  check=1
  shift
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.inc')
fi
if [ -z "$check" ]; then
  clang-format -i --style=file "${files[@]}"
  exit 0
fi
unformatted=0
for f in "${files[@]}"; do
  if ! clang-format --style=file "$f" | diff -u --label "$f" --label "$f (formatted)" "$f" -; then
    unformatted=$((unformatted + 1))
  fi
done
if [ $unformatted -gt 0 ]; then
  echo "format.sh: $unformatted of ${#files[@]} files are not formatted; scripts/format.sh formats them" >&2
  exit 1
fi
echo "format.sh: all ${#files[@]} files formatted"
