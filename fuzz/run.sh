#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer,
# LeakSanitizer on) in build-fuzz/ and runs each one for a bounded time, starting from the
# seed corpus the build writes; as many run at once as the machine has cores (a target is one
# process, so each gets a core, as it would alone). Any crash, sanitizer report, leak, input
# slower than the timeout or memory blow-up fails the run; the input that caused it is kept
# in build-fuzz/fuzz/artifacts/<target>/ for reproducing (run the target with that file).
#
#   bash fuzz/run.sh [seconds per target (default 60)] [target ...]
#
# The corpus each target grows is kept in build-fuzz/fuzz/corpus/<target>/, so later runs
# go on from where earlier ones stopped. FUZZ_BUILD_DIR picks another build folder;
# FUZZ_RUNS stops each target after that many executions (or at the time limit, if first).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds == 0)); then
  echo "usage: bash fuzz/run.sh [seconds per target] [target ...]" >&2
  exit 2
fi
build=${FUZZ_BUILD_DIR:-build-fuzz}
runs=${FUZZ_RUNS:--1}
if ! [[ $runs =~ ^(-1|[0-9]+)$ ]]; then
  echo "fuzz/run.sh: FUZZ_RUNS must be a number of executions" >&2
  exit 2
fi

declare -A seeds=(
  [bitmap-reader-fuzz]=bitmap
  [strtoint-fuzz]=strtoint
  [jpeg-image-fuzz]=jpeg
  [description-parser-fuzz]=description
)
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(bitmap-reader-fuzz strtoint-fuzz jpeg-image-fuzz description-parser-fuzz)
fi
for target in "${targets[@]}"; do
  if [[ -z ${seeds[$target]:-} ]]; then
    echo "fuzz/run.sh: no fuzz target $target (known: ${!seeds[*]})" >&2
    exit 2
  fi
done

echo "== Building the fuzz targets with clang in $build"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCLASSROOM_FUZZ=ON -DCLASSROOM_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target fuzz-all

run_target() {  # target: runs it, and leaves its exit status beside its log
  local corpus=$build/fuzz/corpus/$1 artifacts=$build/fuzz/artifacts/$1 log=$build/fuzz/logs/$1.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  rm -f "$log.status"
  local status=0
  "$build/fuzz/$1" -max_total_time="$seconds" -runs="$runs" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" "$build/fuzz/seeds/${seeds[$1]}" >"$log" 2>&1 || status=$?
  echo "$status" >"$log.status"
}

cores=$(nproc)
running=0
for target in "${targets[@]}"; do
  if ((running == cores)); then
    wait -n
    running=$((running - 1))
  fi
  echo "== $target for ${seconds} s"
  run_target "$target" &
  running=$((running + 1))
done
wait

failed=()
for target in "${targets[@]}"; do
  log=$build/fuzz/logs/$target.log
  status=$(cat "$log.status")
  if ((status != 0)); then
    echo "!! $target failed (exit status $status); the end of $log:"
    tail -n 60 "$log"
    failed+=("$target")
  else
    echo "== $target:"
    grep -E '^(Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || tail -n 5 "$log"
  fi
done

if ((${#failed[@]} > 0)); then
  echo "fuzz/run.sh: failed: ${failed[*]}" >&2
  exit 1
fi
echo "== Every fuzz target ran ${seconds} s without a fault"
