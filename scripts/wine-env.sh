# Sourced: the environment for running the Windows builds under Wine, in a
# prefix of the project's own (created on first use, about ten seconds).
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEDEBUG=-all
export WINEARCH=win64
export WINEPREFIX=${HW_WINEPREFIX:-$root/build/wineprefix}
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  timeout 240 xvfb-run -a wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
