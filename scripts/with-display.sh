#!/usr/bin/env bash
# Runs a command on a virtual X display of its own: a true-colour 1280x1024
# Xvfb that picks a free display number itself (-displayfd), so that runs side
# by side, in this tree or in others, never race for one. The display goes
# when the command ends; the command's exit status is kept.
# usage: with-display.sh COMMAND [ARG...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: with-display.sh COMMAND [ARG...]" >&2; exit 2; }
dir=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
server=$!
# Xvfb writes its display number once it takes connections; nothing (end of
# file) when it fails to start.
number=""
read -r -t 60 number <"$dir/display" || true
if [ -z "$number" ]; then
  echo "with-display.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
status=0
DISPLAY=:$number "$@" || status=$?
exit $status
