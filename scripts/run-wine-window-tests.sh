#!/usr/bin/env bash
# Runs the Win32 window tests of one Windows build under Wine, on a private
# true-colour virtual display large enough for the help window
# (scripts/with-display.sh).
# usage: run-wine-window-tests.sh BITS WIN_BUILD_DIR [ARG...]
#   ARG  to the test program (--handle-reuse: only the handle reuse check)
set -euo pipefail
bits=$1 dir=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
case $bits in 32|64) ;; *) echo "bits must be 32 or 64" >&2; exit 2 ;; esac
for f in hushwarden.dll win32_window_tests.exe; do
  if [ ! -f "$dir/$f" ]; then
    echo "missing $dir/$f: build the Windows targets first (scripts/test.sh does)" >&2
    exit 1
  fi
done
source "$root/scripts/wine-env.sh"
cd "$dir"
timeout 300 "$root/scripts/with-display.sh" \
  sh -c 'wine win32_window_tests.exe "$@"; status=$?; wineserver -w; exit $status' sh "$@" \
  2>&1 | tr -d '\r'
exit "${PIPESTATUS[0]}"
