#!/usr/bin/env bash
# What the computer icon file costs the real program: for each kind of file, the program is
# started under an X server of its own with that file as its icon, and ADDS computers are added
# through the Add button and its prompts with real key and pointer input (xdotool). For each
# add it prints how long the program took from the Return on the Y prompt until it showed the
# error display or took the next Add (opening its first prompt), and its resident memory then;
# at the end, its peak.
#
#   bash bench/icon-file.sh PROGRAM [ADDS (default 5)] [KIND ...]
#
# Kinds: sample (the build's sample icon, 3,126 bytes), sparse-3g (3 GB of nothing),
# sample-then-3g (the sample, then a hole up to 3 GB), rle-8192 (1,080 bytes: an 8-bit RLE
# bitmap whose header says 8192 x 8192 and whose data end at once). PROGRAM is a built
# classroom-map; the sample is taken from the pictures folder beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "$1")
adds=${2:-5}
shift 2 || shift $#
kinds=("$@")
((${#kinds[@]})) || kinds=(sample sparse-3g sample-then-3g rle-8192)
sample=$(dirname "$program")/pictures/AddPc.bmp
[ -f "$sample" ] || { echo "no sample icon at $sample" >&2; exit 2; }

work=$(mktemp -d /tmp/classroom-icon-file-XXXXXX)
. bench/xvfb.sh
start_xvfb "$work"
export DISPLAY=":$display"
trap '[ -z "${pid:-}" ] || kill "$pid" 2>/dev/null || true; kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT

# The 1,080-byte bomb: file header, 40-byte info header (8192 x 8192, 8 bits, RLE8), 256
# colours, then the end-of-bitmap marker.
write_rle_8192() {
  {
    printf 'BM'; printf '\x38\x04\x00\x00'; printf '\x00\x00\x00\x00'; printf '\x36\x04\x00\x00'
    printf '\x28\x00\x00\x00'; printf '\x00\x20\x00\x00'; printf '\x00\x20\x00\x00'
    printf '\x01\x00\x08\x00'; printf '\x01\x00\x00\x00'; printf '\x02\x00\x00\x00'
    printf '\x00\x00\x00\x00%.0s' 1 2 3 4
    head -c 1024 /dev/zero
    printf '\x00\x01'
  } >"$1"
}

make_icon() {  # kind file
  rm -f "$2"
  case $1 in
    sample) cp "$sample" "$2" ;;
    sparse-3g) truncate -s 3G "$2" ;;
    sample-then-3g) cp "$sample" "$2"; truncate -s 3G "$2" ;;
    rle-8192) write_rle_8192 "$2" ;;
    *) echo "unknown kind $1" >&2; exit 2 ;;
  esac
}

now() { date +%s.%N; }
kib() { awk -v f="$1" '$1 == f":" { print $2 }' "/proc/$pid/status"; }
# The program's visible top-level window with this title, once there is one.
wait_window() {
  local id
  for _ in $(seq 3000); do
    id=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || { echo "the program ended" >&2; return 1; }
    sleep 0.01
  done
  echo "no window \"$1\"" >&2
  return 1
}
wait_gone() {
  for _ in $(seq 3000); do
    xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.01
  done
  echo "window \"$1\" stayed" >&2
  return 1
}
# Add is the first toolbar button, at (36, 33) in the main window.
click_add() { xdotool mousemove --window "$main" 36 33 click 1; }
# The first prompt, or the error display (captioned with the program's name, as its main
# window may be), whichever the program shows.
wait_prompt_or_error() {
  for _ in $(seq 6000); do
    xdotool search --all --onlyvisible --pid "$pid" --name '^新增$' >/dev/null 2>&1 && { echo prompt; return 0; }
    xdotool search --all --onlyvisible --pid "$pid" --name '^classroom-map$' 2>/dev/null | grep -qvx "$main" &&
      { echo error; return 0; }
    kill -0 "$pid" 2>/dev/null || { echo "the program ended" >&2; return 1; }
    sleep 0.005
  done
  echo "neither a prompt nor the error display" >&2
  return 1
}

icon=$work/data/classroom-map/drives/d/Project/icon/AddPc.bmp
mkdir -p "$(dirname "$icon")" "$work/home"
for kind in "${kinds[@]}"; do
  make_icon "$kind" "$icon"
  HOME=$work/home XDG_DATA_HOME=$work/data XDG_DATA_DIRS=$work/none QT_QPA_PLATFORM=xcb \
    "$program" >"$work/program.log" 2>&1 &
  pid=$!
  main=
  for _ in $(seq 3000); do
    main=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1) || true
    [ -n "$main" ] && break
    sleep 0.01
  done
  [ -n "$main" ] || { echo "no main window" >&2; exit 1; }
  printf '%s (%s bytes), start: %s MB resident\n' "$kind" "$(stat -c %s "$icon")" "$(($(kib VmRSS) / 1024))"
  click_add
  [ "$(wait_prompt_or_error)" = prompt ]
  for i in $(seq "$adds"); do
    xdotool type "PC$i"; xdotool key Return; wait_window X >/dev/null
    xdotool key Return; wait_window Y >/dev/null
    start=$(now)
    xdotool key Return
    wait_gone Y
    click_add
    seen=$(wait_prompt_or_error)
    took=$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')
    printf '  add %d: %s s, %s MB resident%s\n' "$i" "$took" "$(($(kib VmRSS) / 1024))" \
      "$([ "$seen" = error ] && echo ', error display')"
    if [ "$seen" = error ]; then
      xdotool key Return
      while xdotool search --all --onlyvisible --pid "$pid" --name '^classroom-map$' 2>/dev/null | grep -qvx "$main"; do
        sleep 0.01
      done
      click_add
      [ "$(wait_prompt_or_error)" = prompt ]
    fi
  done
  printf '  peak: %s MB\n' "$(($(kib VmHWM) / 1024))"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  pid=
done
