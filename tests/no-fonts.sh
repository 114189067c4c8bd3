#!/usr/bin/env bash
# Started where no font can draw its texts (fontconfig configured with no font at all), the
# program says so once on standard error as it starts, and runs on to show its main window;
# where a font can draw them, it says nothing.
# Usage: no-fonts.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
xvfb_pid=
# shellcheck disable=SC2317  # run by the trap
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
failures=0

# Xvfb writes the display number on the descriptor once it takes clients.
exec 3< <(exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 1280x1024x24 2>"$work/xvfb.log")
xvfb_pid=$!
read -r -t 60 number <&3 || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

configuration() {  # the folders fontconfig is to search, as <dir> elements
  printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">\n'
  printf '<fontconfig>%s<cachedir>%s/cache</cachedir></fontconfig>\n' "$1" "$work"
}
configuration "" >"$work/none.conf"
configuration "<dir>/usr/share/fonts/truetype/dejavu</dir>" >"$work/latin.conf"

# name | fontconfig's configuration (empty: the system's) | what standard error says
cases=(
  "no_font_at_all|$work/none.conf|$(basename "$program"): no font can draw the program's texts"
  "a_latin_font_only|$work/latin.conf|"
  "the_systems_fonts||"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name config expected <<<"$row"
  mkdir -m 700 "$work/$name"
  env -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE -u FONTCONFIG_PATH ${config:+FONTCONFIG_FILE=$config} \
    DISPLAY=":$number" QT_QPA_PLATFORM=xcb HOME="$work/$name" XDG_RUNTIME_DIR="$work/$name" \
    "$program" >"$work/out" 2>"$work/err" </dev/null &
  pid=$!
  # Running once its main window is on the screen: whatever it says at start is said by then.
  shown=
  for _ in $(seq 1200); do
    if [ -n "$(DISPLAY=":$number" xdotool search --onlyvisible --pid "$pid" 2>/dev/null || true)" ]; then shown=1; break; fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ -z "$shown" ]; then
    echo "FAIL $name: the main window never showed"; cat "$work/err"
    failures=$((failures + 1))
  elif [ "$(cat "$work/err")" != "$expected" ]; then
    echo "FAIL $name: standard error was:"; cat "$work/err"; echo "expected: ${expected:-nothing}"
    failures=$((failures + 1))
  else
    echo "ok $name: ${expected:-nothing said}"
  fi
done
exit $((failures > 0))
