#!/usr/bin/env bash
# The Windows build's figures, under Wine on Debian: its first frame and peak memory side by
# side with a bare Win32 window, and with the same window drawing the toolbar's captions
# (bench/wine_first_frame.py, ROUNDS rounds, default 20), and the sizes of what a user
# downloads. Builds DIR (default build-windows/) first where it is
# missing, with scripts/build-windows.sh.
#
#   bash bench/windows.sh [DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath -m "${1:-build-windows}")
ROUNDS=${ROUNDS:-20}
[ -f "$dir/classroom-map-setup.exe" ] || bash scripts/build-windows.sh "$dir" >&2
prefix=$dir/build/wine-prefix
bash tests/windows/wine-prefix.sh "$prefix" >&2

echo "First frame and peak memory under Wine ($ROUNDS rounds) ..." >&2
rows=$(CLASSROOM_WINE_PREFIX=$prefix /usr/bin/python3 bench/wine_first_frame.py "$ROUNDS" "$dir/classroom-map.exe" \
  "$dir/build/bench/windows/bare-window.exe" "$dir/build/bench/windows/bare-captions.exe")

exe=$(stat -c %s "$dir/classroom-map.exe")
setup=$(stat -c %s "$dir/classroom-map-setup.exe")
total=$((exe + setup))
budget=$((2 * 1024 * 1024))
echo
echo "Classroom Map for Windows under $(wine --version): $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| benchmark | figure | budget | verdict |"
echo "|---|---|---|---|"
echo "$rows"
echo "| classroom-map.exe + classroom-map-setup.exe | $((exe / 1024)) KiB + $((setup / 1024)) KiB = $((total / 1024)) KiB |" \
  "< 2,048 KiB | $([ "$total" -lt "$budget" ] && echo meets || echo misses) |"
