#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine (run as root,
# or with sudo available): compilers, the MinGW-w64 cross compilers, Wine for
# 32- and 64-bit Windows programs, a virtual X display, GoogleTest, Google
# Benchmark, libsndfile and cairo for the offline renderer, libpng for the
# editor tests, FreeType and the Liberation fonts for the editor's and the
# plot's text, clang with its sanitizer and libFuzzer runtimes for the
# fuzz targets, clang-format for scripts/format.sh, xcb for the Linux editor
# (with XTest and X-Resource for its tests), Python for turning the Windows
# editor picture into a PNG (scripts/editor-win32-picture.sh) and, with
# mpmath, for the check of the generated exact-math tables
# (tools/exact-math-tables.py); for the speed figures
# (bench/engine-figures.sh) sox, the plain file copy the renderer is timed
# against, and LSP's VST 2 plug-ins, whose stereo gate is the peer the engine
# is timed against; the LV2 headers, the format's own tools (lv2_validate,
# lv2ls, lv2info, lv2apply) and lilv for the LV2 tests, Ardour with a JACK
# server (its dummy driver) for the LV2 plug-in in a real host, jalv (its Gtk
# 3 front end) for the LV2 UI in the reference host, and dpkg-dev
# with lintian and man for the Debian package. Does nothing for packages
# already installed.
set -euo pipefail
packages=(
  cmake make g++ binutils pkg-config file
  googletest libgtest-dev libbenchmark-dev
  libsndfile1-dev libpng-dev zlib1g-dev libcairo2-dev
  libfreetype-dev fonts-liberation
  clang libclang-rt-14-dev clang-format
  g++-mingw-w64-i686 g++-mingw-w64-x86-64
  wine wine32:i386 wine64
  xvfb xauth python3 python3-mpmath
  sox lsp-plugins-vst
  libxcb1-dev libxcb-xtest0-dev libxcb-res0-dev
  lv2-dev sordi lilv-utils liblilv-dev ardour jackd2 jalv
  dpkg-dev lintian man-db
)
sudo=""
if [ "$(id -u)" != 0 ]; then
  command -v sudo >/dev/null || { echo "setup.sh: run as root or install sudo" >&2; exit 1; }
  sudo=sudo
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  added_arch=1
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ] || [ -n "${added_arch:-}" ]; then
  echo "setup.sh: installing ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
