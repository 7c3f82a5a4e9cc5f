# Sourced: the environment for running the Windows builds under Wine, in a
# prefix of the project's own, build/wineprefix (created on first use, about
# ten seconds; runs that start together wait for the one that makes it).
#
# HW_WINE_RUN=NAME gives the run a prefix of its own instead, made afresh as a
# copy of that one in build/wine-runs/NAME, so that runs side by side share no
# registry, no settings and no wine server. The system folders (1.3 GB of
# DLLs that nothing here writes) are hard links; the rest, about 20 MB with
# the registry, is copied.
# HW_WINEPREFIX=DIR names another prefix to use as it is.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX=${HW_WINEPREFIX:-$root/build/wineprefix}
mkdir -p "$root/build"
(
  flock 9
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    timeout 240 "$root/scripts/with-display.sh" wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
  fi
) 9>"$root/build/wineprefix.lock"
if [ -n "${HW_WINE_RUN:-}" ]; then
  run_prefix=$root/build/wine-runs/$HW_WINE_RUN
  rm -rf "$run_prefix"
  mkdir -p "$root/build/wine-runs"
  cp -al "$WINEPREFIX" "$run_prefix"
  windows=$run_prefix/drive_c/windows
  find "$run_prefix" -type f ! -path "$windows/system32/*" ! -path "$windows/syswow64/*" ! -path "$windows/winsxs/*" \
    -exec sh -c 'for f; do cp -p "$f" "$f.own" && mv -f "$f.own" "$f"; done' sh {} +
  export WINEPREFIX=$run_prefix
fi
