#!/usr/bin/env bash
# Checks one Windows build of the plug-in: its exports and imports, then the
# Windows-side test program under Wine, which compares the DLL's output bits
# with the Linux library's.
# usage: run-wine-tests.sh BITS WIN_BUILD_DIR SCENARIO_CHECKSUMS_TOOL LINUX_PLUGIN
set -euo pipefail
bits=$1 dir=$2 tool=$3 plugin=$4
root=$(cd "$(dirname "$0")/.." && pwd)
case $bits in 32) arch=i686 ;; 64) arch=x86_64 ;; *) echo "bits must be 32 or 64" >&2; exit 2 ;; esac

for f in hushwarden.dll wine_tests.exe; do
  if [ ! -f "$dir/$f" ]; then
    echo "missing $dir/$f: build the Windows targets first (scripts/test.sh does)" >&2
    exit 1
  fi
done

# Exactly one export, `main`, and no import beyond the system's DLLs.
dump=$("$arch-w64-mingw32-objdump" -p "$dir/hushwarden.dll")
exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -E '^\s+\[ *[0-9]+\] ' | sed 's/.*\] //' || true)
if [ "$exports" != "main" ]; then
  echo "hushwarden.dll ($bits-bit) exports [$exports], expected only main" >&2
  exit 1
fi
imports=$(printf '%s\n' "$dump" | sed -n 's/.*DLL Name: //p' | sort -u)
for dll in $imports; do
  case $(echo "$dll" | tr '[:upper:]' '[:lower:]') in
    kernel32.dll|user32.dll|gdi32.dll|advapi32.dll|comctl32.dll|msvcrt.dll|shell32.dll|ole32.dll|msimg32.dll) ;;
    *) echo "hushwarden.dll ($bits-bit) imports $dll, which is no system DLL" >&2; exit 1 ;;
  esac
done
echo "$bits-bit DLL: exports main only; imports $(echo $imports)"

"$tool" "$plugin" > "$dir/linux-checksums.txt"

source "$root/scripts/wine-env.sh"
cd "$dir"
# Wine writes its registry lazily: wait for the server inside the same
# virtual display, so nothing is cut off when the display goes.
timeout 300 "$root/scripts/with-display.sh" \
  sh -c 'wine wine_tests.exe linux-checksums.txt; status=$?; wineserver -w; exit $status' 2>&1 | tr -d '\r'
exit "${PIPESTATUS[0]}"
