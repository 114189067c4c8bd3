#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks in build-bench/, runs every benchmark (those
# seen from outside the process each on an Xvfb of its own) and prints one table of the
# figures, with the budgets they are held to.
#
#   bash bench/run.sh
#
# PAIRS (first-frame pairs, default 20), RUNS (decode runs, default 60), REPS (passes
# over the in-process benchmarks, default 5; each figure is the median of the passes),
# MOVES (drag steps seen from outside per program, default 300, in ROUNDS turns, default 6)
# and PROMPTS (add-prompt pairs, default 20) change the counts. Each drag round starts the
# program with 10,000 computers afresh, and it puts them all on its map through the Add
# command's prompts first: that start takes minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
PAIRS=${PAIRS:-20}
RUNS=${RUNS:-60}
REPS=${REPS:-5}
MOVES=${MOVES:-300}
ROUNDS=${ROUNDS:-6}
PROMPTS=${PROMPTS:-20}
bash scripts/install-deps.sh --tests

echo "Building in build-bench/ ..." >&2
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DCLASSROOM_BENCH=ON -DCLASSROOM_TESTS=OFF >/dev/null
cmake --build build-bench -j2 >/dev/null
bin=build-bench/bench
logs=$(mktemp -d /tmp/classroom-bench-logs-XXXXXX)

# The runs seen from outside the process each get an X server of their own, the one the
# desktop rows start.
on_x() { /usr/bin/python3 tests/desktops/on_xvfb.py "$logs" env QT_QPA_PLATFORM=xcb "$@"; }

echo "In-process benchmarks (Qt offscreen) ..." >&2
QT_QPA_PLATFORM=offscreen "$bin/classroom-bench" --passes="$REPS" \
  --benchmark_min_time=0.2 >"$logs/in-process.txt" 2>"$logs/in-process.err"
echo "The map's decode against djpeg ($RUNS runs each) ..." >&2
"$bin/decode-vs-djpeg" build-bench/pictures/map.jpg "$bin/map-decode" "$RUNS" >"$logs/decode.txt"
echo "First frame under Xvfb ($PAIRS pairs) ..." >&2
on_x "$bin/first-frame" "$PAIRS" build-bench/classroom-map "$bin/bare-window" \
  >"$logs/first-frame.txt" 2>"$logs/first-frame.err"
echo "Drag steps under Xvfb ($MOVES moves per program) ..." >&2
on_x "$bin/drag-step" "$MOVES" "$ROUNDS" \
  "CLASSROOM_BENCH_COMPUTERS=10 LABEL=classroom-map/10 $bin/populated-map" \
  "CLASSROOM_BENCH_COMPUTERS=10000 LABEL=classroom-map/10000 $bin/populated-map" \
  "$bin/bare-drag" >"$logs/drag-step.txt" 2>"$logs/drag-step.err"
echo "Add's first prompt under Xvfb ($PROMPTS pairs) ..." >&2
# No computers: each would be put on the map through the Add command's prompts, and the
# prompt the click opens would no longer be the program's first.
on_x "$bin/add-prompt" "$PROMPTS" \
  "CLASSROOM_BENCH_COMPUTERS=0 LABEL=classroom-map $bin/populated-map" \
  "$bin/bare-prompt" >"$logs/add-prompt.txt" 2>"$logs/add-prompt.err"

echo
echo "Classroom Map benchmarks: $(nproc) cores, $(. /etc/os-release && echo "$PRETTY_NAME"),"\
  "Qt $(qtpaths6 --qt-version 2>/dev/null || echo 6), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| benchmark | figure | budget | verdict |"
echo "|---|---|---|---|"
grep -h '^| ' "$logs/in-process.txt" "$logs/decode.txt" "$logs/first-frame.txt" "$logs/drag-step.txt" \
  "$logs/add-prompt.txt"
echo
echo "Raw output: $logs" >&2
