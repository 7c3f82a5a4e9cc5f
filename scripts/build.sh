#!/usr/bin/env bash
# Builds the plug-in for Linux (build/linux) and for 32- and 64-bit Windows
# (build/win32, build/win64), then the packages: the Debian package and the
# Windows zip. Extra arguments go to the native configure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
cmake -S "$root" -B "$root/build/linux" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build "$root/build/linux" -j "$jobs"
for target in 32:i686 64:x86_64; do
  bits=${target%%:*} arch=${target##*:}
  cmake -S "$root" -B "$root/build/win$bits" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" >/dev/null
  cmake --build "$root/build/win$bits" -j "$jobs"
done
# The Debian package and the Windows zip, from the builds above.
cmake --build "$root/build/linux" --target packages
