#!/usr/bin/env bash
# Started where no display can be reached, the program says so in one line on standard
# error, naming the display it tried, and exits with status 1 (it never ran).
# Usage: no-display.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A display number no X server serves here.
number=97
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done

# name | environment | the line expected on standard error
cases=(
  "display_not_set|-u DISPLAY|cannot connect to a display: DISPLAY is not set"
  "display_nobody_serves|DISPLAY=:$number|cannot connect to the display ':$number'"
  "x11_asked_for_by_name|DISPLAY=:$number QT_QPA_PLATFORM=xcb|cannot connect to the display ':$number'"
)
for row in "${cases[@]}"; do
  IFS='|' read -r name environment expected <<<"$row"
  status=0
  # shellcheck disable=SC2086 # the environment is a list of words
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE $environment \
    HOME="$work" XDG_RUNTIME_DIR="$work" timeout 60 "$program" >"$work/out" 2>"$work/err" </dev/null || status=$?
  want="$(basename "$program"): $expected"
  if [ "$status" -ne 1 ]; then
    echo "FAIL $name: exit status $status, expected 1"; failures=$((failures + 1))
  elif [ "$(cat "$work/err")" != "$want" ]; then
    echo "FAIL $name: standard error was:"; cat "$work/err"; echo "expected the one line: $want"
    failures=$((failures + 1))
  elif [ -s "$work/out" ]; then
    echo "FAIL $name: wrote to standard output"; failures=$((failures + 1))
  else
    echo "ok $name: $want"
  fi
done
exit $((failures > 0))
