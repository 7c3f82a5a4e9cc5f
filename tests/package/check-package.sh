#!/usr/bin/env bash
# The Debian package as a user gets it: lintian reports no error, the files
# sit where hosts and man look for them, and from a scratch root (dpkg -x)
# the installed renderer finds the installed plug-in library and gates the
# demo, lv2ls and lv2info find the installed LV2 bundle, and man shows the
# page. With "zip": the Windows users' zip holds both DLLs with the README.
# usage: check-package.sh deb BUILD_DIR VERSION | check-package.sh zip BUILD_DIR VERSION
set -euo pipefail
what=$1 build=$2 version=$3
fail() { echo "check-package: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if [ "$what" = zip ]; then
  zip=$build/hushwarden-$version-windows.zip
  [ -f "$zip" ] || fail "$zip is missing"
  listing=$(cmake -E tar tf "$zip")
  for f in hushwarden/32-bit/hushwarden.dll hushwarden/64-bit/hushwarden.dll hushwarden/README.md hushwarden/LICENSE; do
    grep -qx "$f" <<<"$listing" || fail "the zip lacks $f"
  done
  (cd "$scratch" && cmake -E tar xf "$zip")
  file "$scratch/hushwarden/32-bit/hushwarden.dll" | grep -q "PE32 executable (DLL).*Intel 80386" || fail "32-bit/ holds no 32-bit DLL"
  file "$scratch/hushwarden/64-bit/hushwarden.dll" | grep -q "PE32+ executable (DLL).*x86-64" || fail "64-bit/ holds no 64-bit DLL"
  echo "the zip holds both DLLs, the README and the licence"
  exit 0
fi

for tool in lintian lv2ls lv2info dpkg-deb man; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done
deb=$build/hushwarden_${version}_amd64.deb
[ -f "$deb" ] || fail "$deb is missing"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsndfile1 libcairo2 libxcb1 libfreetype6; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/lib/lv2/hushwarden.lv2/hushwarden.so ./usr/lib/lv2/hushwarden.lv2/manifest.ttl \
         ./usr/lib/lv2/hushwarden.lv2/hushwarden.ttl ./usr/lib/lv2/hushwarden.lv2/presets.ttl \
         ./usr/lib/vst/hushwarden.so ./usr/bin/hushwarden-render ./usr/share/man/man1/hushwarden-render.1.gz \
         ./usr/share/doc/hushwarden/README.md ./usr/share/doc/hushwarden/copyright; do
  grep -qx "$f" <<<"$listing" || fail "the package lacks $f"
done

# lintian refuses nothing as root, but says so on standard error.
report=$(lintian --no-tag-display-limit "$deb" 2>/dev/null || true)
if grep -q '^E:' <<<"$report"; then
  fail "lintian reports errors:"$'\n'"$report"
fi

dpkg -x "$deb" "$scratch/root"
root=$scratch/root
[ "$("$root/usr/bin/hushwarden-render" --version)" = "hushwarden-render $version" ] || fail "the renderer's version is wrong"
# The installed renderer finds the installed VST 2 library by itself.
XDG_CONFIG_HOME=$scratch/config "$root/usr/bin/hushwarden-render" --demo "$scratch/demo" -q \
  || fail "the installed renderer could not gate its demo"
ls "$scratch/demo"/*.wav >/dev/null 2>&1 || fail "the demo wrote no file"
plugins=$(LV2_PATH=$root/usr/lib/lv2 lv2ls)
grep -qx "urn:tavro:hushwarden" <<<"$plugins" || fail "lv2ls does not find the installed bundle: $plugins"
# Whole outputs first: grep -q would end a pipe early and fail it.
info=$(LV2_PATH=$root/usr/lib/lv2 lv2info urn:tavro:hushwarden)
grep -q "Binary:.*$root/usr/lib/lv2/hushwarden.lv2/hushwarden.so" <<<"$info" \
  || fail "lv2info does not show the installed binary: $info"
page=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/hushwarden-render.1.gz" 2>/dev/null)
grep -q -- "--look-ahead" <<<"$page" || fail "the manual page does not show"
echo "the package installs, its renderer and its LV2 bundle work from a scratch root, lintian reports no error"
