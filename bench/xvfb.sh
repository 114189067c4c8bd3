# Sourced by the benchmark scripts: start_xvfb LOGDIR starts an X server of their own on a
# free display, sets `display` to its number and stops it when the script exits.
# -noreset: a client that connects and leaves (a probe, a program run and ended) would
# otherwise reset the server, and the next client could fail to connect.
start_xvfb() {
  display=90
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$1/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill "$xvfb" 2>/dev/null || true' EXIT
  for _ in $(seq 200); do
    [ -e "/tmp/.X11-unix/X$display" ] && return 0
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  echo "Xvfb did not start on :$display (see $1/xvfb.log)" >&2
  exit 1
}
