#!/usr/bin/env bash
# Builds every target and runs every test: the native tests, the Windows
# DLLs under Wine against the Linux library's output bits, the native tests
# again under AddressSanitizer with UndefinedBehaviorSanitizer and under
# ThreadSanitizer, and each fuzz target for a minute (scripts/fuzz.sh); and
# checks that the C++ files are in the style of .clang-format
# (scripts/format.sh --check; scripts/format.sh formats them).
#
# After the three plug-in builds, the parts that need not wait for each other
# run side by side: the native tests (the Wine ones among them, each in a
# prefix and on a display of its own) from the start, and the fuzz targets and
# each sanitizer's tests as soon as their tree is built; the trees are built
# one after another, each with every core. A part's output is kept in
# build/test-logs/PART.log and shown whole when the part ends. The command
# fails when any part fails, once every part has ended.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
logs=$root/build/test-logs
started=$SECONDS
rm -rf "$logs"
mkdir -p "$logs"

# part NAME COMMAND...: runs COMMAND into $logs/NAME.log, then shows the log
# whole, under a lock so that parts ending together do not mix their lines.
part() {
  local name=$1 began=$SECONDS status=0
  shift
  "$@" >"$logs/$name.log" 2>&1 || status=$?
  local verdict=passed
  [ $status = 0 ] || verdict="FAILED (exit status $status)"
  local line="$name: $verdict in $((SECONDS - began)) s, done at $((SECONDS - started)) s"
  {
    flock 9
    echo "==== $name"
    cat "$logs/$name.log"
    echo "==== $line"
    echo "$line" >>"$logs/summary"
  } 9>"$logs/print.lock"
  return $status
}

sanitizer_build() {
  local dir=$root/build/san-${1%%,*}
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHW_SANITIZE="$1" -DHW_BENCH=OFF >/dev/null
  cmake --build "$dir" -j "$jobs"
}

failed=0
waiting=()

"$root/scripts/build.sh" -DHW_TESTS=ON -DHW_BENCH=ON

# The style check needs no build; it runs beside the tests, not the build,
# so that its report comes after the build's output.
part format "$root/scripts/format.sh" --check &
waiting+=($!)
part native-tests ctest --test-dir "$root/build/linux" --output-on-failure -j "$jobs" &
waiting+=($!)
# The fuzz tree builds fastest and its targets run longest: first.
if part fuzz-build "$root/scripts/fuzz.sh" --build-only; then
  part fuzz "$root/scripts/fuzz.sh" "${HW_FUZZ_SECONDS:-60}" &
  waiting+=($!)
else
  failed=1
fi
# ThreadSanitizer's tests take longer than the others: its tree next.
for san in thread address,undefined; do
  name=san-${san%%,*}
  if part "$name-build" sanitizer_build "$san"; then
    part "$name-tests" ctest --test-dir "$root/build/$name" --output-on-failure -j "$jobs" -E '^(wine_|package_)' &
    waiting+=($!)
  else
    failed=1
  fi
done
for pid in "${waiting[@]}"; do
  wait "$pid" || failed=1
done

echo "==== all parts, in the order they ended ($jobs cores, $((SECONDS - started)) s in all):"
cat "$logs/summary"
exit $failed
