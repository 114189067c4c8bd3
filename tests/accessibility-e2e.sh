#!/usr/bin/env bash
# Uses Classroom Map the way a screen reader user does, through AT-SPI: the program runs on
# a private Xvfb with its own session bus and accessibility bus, and an AT-SPI client
# (pyatspi) finds the four toolbar buttons by name, presses "新增" through its action,
# answers the three prompts by typing, finds the new computer by its name with its place,
# then carries it across the map and reads its new place.
# Usage: accessibility-e2e.sh PROGRAM SAMPLE_ICON
# Exits 77 (skipped) when a tool it needs is missing.
set -euo pipefail
if [ "${1:-}" != --inside ]; then
  for tool in Xvfb dbus-run-session dbus-send dbus-monitor xdotool /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
  done
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "SKIP: no pyatspi"; exit 77; }
  exec dbus-run-session -- bash "$0" --inside "$(realpath "$1")" "$(realpath "$2")"
fi
program=$2
icon=$3

work=$(mktemp -d)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  for log in xvfb atspi program events; do
    [ -s "$work/$log.log" ] && { echo "--- $log output:"; cat "$work/$log.log"; }
  done
  echo "--- X sockets:"; ls -la /tmp/.X11-unix/ /tmp/.X*-lock 2>&1 || true
  exit 1
}

# The program and the tools see only this test's display, home and folders, whatever
# the machine's own session has set.
unset XAUTHORITY WAYLAND_DISPLAY SESSION_MANAGER
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/home/config \
  XDG_CACHE_HOME=$work/home/cache XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -p "$HOME" && mkdir -m 700 "$XDG_RUNTIME_DIR"

# Xvfb picks a free display number itself and writes it to the given descriptor. It does
# not reset when its last client leaves (the bus launcher connects only for a moment), so
# the program never meets a display in the middle of a reset.
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
# A loaded machine (a sanitizer build beside it) can take a while to start Xvfb.
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -1 "$work/display")
# The display must take a client before anything else is started on it.
for _ in $(seq 300); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "no client can connect to Xvfb on $DISPLAY"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
# What the program tells the accessibility bus, to check that a screen reader hears of a
# new computer and of its moves, not only finds them when it looks.
a11y_bus=
for _ in $(seq 100); do
  a11y_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ') && [ -n "$a11y_bus" ] && break
  sleep 0.1
done
[ -n "$a11y_bus" ] || fail "the accessibility bus did not start"
dbus-monitor --address "$a11y_bus" "type='signal',interface='org.a11y.atspi.Event.Object'" \
  >"$work/events.log" 2>&1 &
pids+=($!)

install -D -m 644 "$icon" "$XDG_DATA_HOME/classroom-map/drives/d/Project/icon/AddPc.bmp"
# Once, on a build machine, the program could not reach an Xvfb that had just said it
# was ready (and that other clients reached). That is the test machine's trouble, not
# the program's: such a start is reported and tried again, twice at most.
for attempt in 1 2 3; do
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/program.log" 2>&1 &
  program_pid=$!
  pids+=($program_pid)
  for _ in $(seq 30); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program_pid" 2>/dev/null && break
  grep -q "could not connect to display" "$work/program.log" || break
  echo "attempt $attempt: the program could not connect to $DISPLAY:"
  cat "$work/program.log"
  xdotool getdisplaygeometry >/dev/null 2>&1 && echo "(xdotool still reaches $DISPLAY)"
  sleep 1
done

status=0
EVENTS=$work/events.log PROGRAM_PID=$program_pid timeout 150 /usr/bin/python3 - <<'EOF' || status=$?
import os, subprocess, sys, time
import pyatspi

# Generous: a loaded machine is slow, and a passing walk never waits this long.
def wait_for(what, find, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = find()
        if found:
            return found
        try:
            os.kill(int(os.environ['PROGRAM_PID']), 0)
        except ProcessLookupError:
            sys.exit(f"FAIL: the program ended while waiting for {what}")
        time.sleep(0.1)
    sys.exit(f"FAIL: {what} never appeared")

# Roles are compared as roles, not by their names: Debian 13's AT-SPI calls a push button
# "button".
def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)

def program():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == 'classroom-map':
            return app

def find(role, name):
    app = program()
    if app:
        for node in walk(app):
            if node.getRole() == role and node.name == name:
                return node

app = wait_for("the program", program)
window = wait_for("the main window", lambda: next((w for w in program() if w.getRole() == pyatspi.ROLE_FRAME), None))
print("main window:", window.name)
if not window.name:
    sys.exit("FAIL: the main window has no name")

buttons = [n.name for n in walk(window) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
print("buttons:", buttons)
if buttons != ['新增', '移除', '全部重置', '儲存']:
    sys.exit(f"FAIL: the toolbar buttons are {buttons}")
images = [n for n in walk(window) if n.getRole() == pyatspi.ROLE_IMAGE]
def size(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.width, e.height)
if (640, 430) not in [size(n) for n in images]:
    sys.exit("FAIL: no 640x430 picture: the classroom map is not told")

# "新增" through its press action, then the three prompts answered by typing.
add = find(pyatspi.ROLE_PUSH_BUTTON, '新增')
action = add.queryAction()
names = [action.getName(i) for i in range(action.nActions)]
print("actions of 新增:", names)
if not names:
    sys.exit("FAIL: the Add button has no action")
# A listener makes the program send its events (Qt sends none while nobody listens).
pyatspi.Registry.registerEventListener(lambda event: None, 'object:children-changed', 'object:property-change')
def events():
    with open(os.environ['EVENTS'], encoding='utf-8', errors='replace') as f:
        return f.read()
before = len(events())
action.doAction(0)
for caption, text in (('新增', 'PC01'), ('X', '120'), ('Y', '160')):
    # The prompt is told to the screen reader when it is made, which can be before the
    # window system has given it the keyboard: the keys are typed once it is active.
    wait_for(f"the prompt '{caption}' to take the keyboard",
             lambda: next((w for w in program() if w.getRole() == pyatspi.ROLE_DIALOG and w.name == caption
                           and w.getState().contains(pyatspi.STATE_ACTIVE)), None))
    subprocess.run(['xdotool', 'key', 'ctrl+a'], check=True)
    subprocess.run(['xdotool', 'type', text], check=True)
    subprocess.run(['xdotool', 'key', 'Return'], check=True)

computer = wait_for("the computer PC01", lambda: find(pyatspi.ROLE_IMAGE, 'PC01'))
wait_for("the program telling that a child was added",
         lambda: 'member=ChildrenChanged\n   string "add"' in events()[before:] or None)
print("computer:", computer.name, "|", computer.description)
if computer.description != 'x 120, y 160':
    sys.exit(f"FAIL: the new computer says it is at '{computer.description}'")
wait_for("the name label PC01", lambda: find(pyatspi.ROLE_LABEL, 'PC01'))

# Carried 40 right and 30 down with the mouse: the description follows.
moving = len(events())
e = computer.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
x, y = e.x, e.y
subprocess.run(['xdotool', 'mousemove', str(x + 10), str(y + 10), 'mousedown', '1',
                'mousemove', str(x + 30), str(y + 25), 'mousemove', str(x + 50), str(y + 40), 'mouseup', '1'], check=True)
wait_for("the new place of PC01", lambda: find(pyatspi.ROLE_IMAGE, 'PC01').description == 'x 160, y 190' or None)
print("moved:", find(pyatspi.ROLE_IMAGE, 'PC01').description)
wait_for("the program telling that a description changed",
         lambda: 'string "accessible-description"' in events()[moving:] or None)
EOF
[ "$status" -eq 0 ] || fail "the screen reader's walk through the program failed (status $status)"
echo "accessibility ok"
