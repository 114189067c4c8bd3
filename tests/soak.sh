#!/usr/bin/env bash
# Runs the whole test suite of a finished build many times in a row under `ctest -j2` while
# a busy process keeps every core of the machine busy, the way a loaded build machine runs
# it. Builds nothing. Stops at the first failing run and prints that run's output (the
# end-to-end tests also leave screenshots of what was on the screen, named in it).
# Usage: tests/soak.sh [BUILD_DIR [RUNS]]   (defaults: build, 20)
set -euo pipefail
build=${1:-build}
runs=${2:-20}
[ -f "$build/CTestTestfile.cmake" ] ||
  { echo "no tests in '$build': configure it with -DCLASSROOM_TESTS=ON and build it first" >&2; exit 2; }

log=$(mktemp)
load=()
cleanup() {
  for pid in "${load[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -f "$log"
}
trap cleanup EXIT

# One endless writer per core, at the tests' own priority.
cores=$(nproc)
for ((i = 0; i < cores; i++)); do
  yes >/dev/null &
  load+=($!)
done
echo "load: $cores busy processes; $(uptime)"

started=$SECONDS
for ((run = 1; run <= runs; run++)); do
  begun=$SECONDS
  if ctest --test-dir "$build" -j2 --output-on-failure >"$log" 2>&1; then
    echo "run $run/$runs passed in $((SECONDS - begun)) s ($(grep -m1 'tests passed' "$log"))"
  else
    echo "run $run/$runs FAILED after $((SECONDS - begun)) s; its output:"
    cat "$log"
    exit 1
  fi
done
echo "all $runs runs passed in $((SECONDS - started)) s under load"
