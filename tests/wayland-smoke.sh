#!/usr/bin/env bash
# Runs Classroom Map as a Wayland client of a headless weston: it must start, paint the
# classroom map (read back from a screenshot of the compositor's output), and end with
# exit status 0 when asked to (SIGTERM, as a desktop session ending sends it).
# Usage: wayland-smoke.sh PROGRAM
# Exits 77 (skipped) when weston, its screenshooter or python3 is missing.
set -euo pipefail
program=$(realpath "$1")
for tool in weston weston-screenshooter python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done

work=$(mktemp -d)
weston_pid=
program_pid=
cleanup() {
  if [ -n "$program_pid" ]; then kill -KILL "$program_pid" 2>/dev/null || true; fi
  if [ -n "$weston_pid" ] && kill -TERM "$weston_pid" 2>/dev/null; then wait "$weston_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/weston.log" ] && tail -20 "$work/weston.log"; exit 1; }

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR" "$work/shots"
socket=classroom-map-$$
# The pixman renderer keeps real pixels, which the screenshooter reads; --debug lets a
# client take screenshots at all.
weston --backend=headless-backend.so --use-pixman --shell=desktop-shell.so --debug --idle-time=0 \
  --width=1024 --height=768 --socket="$socket" >"$work/weston.log" 2>&1 &
weston_pid=$!
# Generous waits throughout: a loaded machine is slow, and a passing run never waits this long.
for _ in $(seq 600); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || fail "weston did not start"
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston's socket never appeared"

# No X display: the program must reach the compositor through Wayland alone.
env -u DISPLAY WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland XDG_DATA_HOME="$work/data" \
  "$program" >"$work/program.log" 2>&1 &
program_pid=$!

# Pixels of the map's green floor, RGB (9,142,37) give or take the JPEG's rounding, in a
# screenshot. Most of the 640x430 map is floor: 100000 of them mean it is on the screen.
count_floor() {
  python3 - "$1" <<'EOF'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat, width, height, ctype = 8, b'', 0, 0, 0
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b'IHDR':
        width, height, depth, ctype = struct.unpack('>IIBB', body[:10])
    elif kind == b'IDAT':
        idat += body
    pos += 12 + length
bpp = {2: 3, 6: 4}[ctype]
raw, stride = zlib.decompress(idat), width * bpp
prev, rows, i = bytearray(stride), [], 0
for _ in range(height):
    f, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
    i += 1 + stride
    for x in range(stride):
        a = line[x - bpp] if x >= bpp else 0
        b = prev[x]
        c = prev[x - bpp] if x >= bpp else 0
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
print(sum(1 for line in rows for x in range(0, stride, bpp)
          if abs(line[x] - 9) <= 3 and abs(line[x + 1] - 142) <= 3 and abs(line[x + 2] - 37) <= 3))
EOF
}

# Screenshots until the map shows, for at most 90 seconds.
floor=0
deadline=$((SECONDS + 90))
while [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$program_pid" 2>/dev/null || { cat "$work/program.log"; fail "the program ended by itself"; }
  rm -f "$work"/shots/*.png
  (cd "$work/shots" && WAYLAND_DISPLAY="$socket" timeout 60 weston-screenshooter) || fail "no screenshot"
  shot=$(find "$work/shots" -name '*.png' | head -1)
  [ -n "$shot" ] || fail "the screenshooter wrote no file"
  floor=$(count_floor "$shot")
  [ "$floor" -ge 100000 ] && break
  sleep 0.25
done
[ "$floor" -ge 100000 ] || { cat "$work/program.log"; fail "the map never showed ($floor floor pixels)"; }
echo "map on the screen: $floor floor pixels"

kill -TERM "$program_pid"
status=0
for _ in $(seq 600); do
  kill -0 "$program_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after SIGTERM"
wait "$program_pid" || status=$?
program_pid=
[ "$status" -eq 0 ] || { cat "$work/program.log"; fail "exit status $status"; }
echo "wayland smoke ok"
