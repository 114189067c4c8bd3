#!/usr/bin/python3
"""Uses Classroom Map the way a screen reader user does, through AT-SPI: the program runs on a
private Xvfb with the session bus it is started under and an accessibility bus of its own, and
an AT-SPI client (pyatspi) finds the four toolbar buttons by name, presses "新增" through its
action, answers the three prompts by typing, finds the new computer by its name with its
place, then carries it across the map and reads its new place. Every wait is for a state.

Usage: dbus-run-session -- accessibility.py PROGRAM SAMPLE_ICON
Exits 77 (skipped) when a tool it needs is missing."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source folder

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
for tool in ("Xvfb", "dbus-send", "dbus-monitor", BUS_LAUNCHER):
    if not shutil.which(tool):
        print(f"SKIP: no {tool}")
        sys.exit(77)
try:
    import pyatspi
except ImportError:
    print("SKIP: no pyatspi")
    sys.exit(77)

import desktops  # noqa: E402
from screen import wait_for  # noqa: E402

# Generous: a loaded machine is slow, and a passing walk never waits this long.
PATIENCE = 60


class Failure(Exception):
    pass


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


class ScreenReader:
    """The program as AT-SPI shows it, and what the program told the accessibility bus."""

    def __init__(self, program, events):
        self.program_process = program
        self.events_file = events

    def running(self, condition):
        """The condition, failing at once if the program has ended."""
        def check():
            if self.program_process.poll() is not None:
                raise Failure(f"the program ended (status {self.program_process.returncode})")
            return condition()
        return check

    def wait(self, condition, what):
        return wait_for(self.running(condition), what, PATIENCE)

    def program(self):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "classroom-map":
                return app
        return None

    def find(self, role, name):
        # Roles are compared as roles, not by their names: Debian 13's AT-SPI calls a push
        # button "button".
        app = self.program()
        if app:
            for node in walk(app):
                if node.getRole() == role and node.name == name:
                    return node
        return None

    def active_dialog(self, caption):
        app = self.program()
        return app and next((w for w in app if w.getRole() == pyatspi.ROLE_DIALOG and w.name == caption
                             and w.getState().contains(pyatspi.STATE_ACTIVE)), None)

    def events(self):
        with open(self.events_file, encoding="utf-8", errors="replace") as f:
            return f.read()


def extents_size(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (e.width, e.height)


def visit(x, reader):
    reader.wait(reader.program, "the program")
    window = reader.wait(lambda: next((w for w in reader.program() if w.getRole() == pyatspi.ROLE_FRAME), None),
                         "the main window")
    print("main window:", window.name)
    if not window.name:
        raise Failure("the main window has no name")

    buttons = [n.name for n in walk(window) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
    print("buttons:", buttons)
    if buttons != ["新增", "移除", "全部重置", "儲存"]:
        raise Failure(f"the toolbar buttons are {buttons}")
    images = [n for n in walk(window) if n.getRole() == pyatspi.ROLE_IMAGE]
    if (640, 430) not in [extents_size(n) for n in images]:
        raise Failure("no 640x430 picture: the classroom map is not told")

    # "新增" through its press action, then the three prompts answered by typing.
    action = reader.find(pyatspi.ROLE_PUSH_BUTTON, "新增").queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    print("actions of 新增:", names)
    if not names:
        raise Failure("the Add button has no action")
    # A listener makes the program send its events (Qt sends none while nobody listens).
    pyatspi.Registry.registerEventListener(lambda event: None, "object:children-changed", "object:property-change")
    before = len(reader.events())
    action.doAction(0)
    for caption, text in (("新增", "PC01"), ("X", "120"), ("Y", "160")):
        # The prompt is told to the screen reader when it is made, which can be before the
        # window system has given it the keyboard: the keys are typed once it is active. Its
        # default answer is selected, so the typing replaces it.
        reader.wait(lambda: reader.active_dialog(caption), f"the prompt '{caption}' to take the keyboard")
        x.type(text)
        x.key("Return")

    computer = reader.wait(lambda: reader.find(pyatspi.ROLE_IMAGE, "PC01"), "the computer PC01")
    reader.wait(lambda: 'member=ChildrenChanged\n   string "add"' in reader.events()[before:],
                "the program telling that a child was added")
    print("computer:", computer.name, "|", computer.description)
    if computer.description != "x 120, y 160":
        raise Failure(f"the new computer says it is at '{computer.description}'")
    reader.wait(lambda: reader.find(pyatspi.ROLE_LABEL, "PC01"), "the name label PC01")

    # Carried 40 right and 30 down with the mouse: the description follows.
    moving = len(reader.events())
    e = computer.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x.move((e.x + 10, e.y + 10))
    x.press()
    x.move((e.x + 30, e.y + 25))
    x.move((e.x + 50, e.y + 40))
    x.release()
    # While it is carried the icon lies in the drag frame, and for an instant in neither place.
    def put_down_at_its_new_place():
        icon = reader.find(pyatspi.ROLE_IMAGE, "PC01")
        return icon is not None and icon.description == "x 160, y 190"
    reader.wait(put_down_at_its_new_place, "the new place of PC01")
    print("moved:", reader.find(pyatspi.ROLE_IMAGE, "PC01").description)
    reader.wait(lambda: 'string "accessible-description"' in reader.events()[moving:],
                "the program telling that a description changed")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    program, icon = (os.path.realpath(a) for a in sys.argv[1:])
    if "DBUS_SESSION_BUS_ADDRESS" not in os.environ:
        sys.exit("run under a session bus of its own: dbus-run-session -- accessibility.py ...")
    work = tempfile.mkdtemp(prefix="classroom-accessibility-")
    x = desktops.XServer(work)
    status = 1
    try:
        x.start_server()
        # The program and the bus see only this test's display, home and folders, whatever
        # the machine's own session has set.
        home = f"{work}/home"
        env = {k: v for k, v in os.environ.items()
               if k not in ("XAUTHORITY", "WAYLAND_DISPLAY", "SESSION_MANAGER")}
        env.update(x.program_environment(), HOME=home, XDG_DATA_HOME=f"{home}/data",
                   XDG_CONFIG_HOME=f"{home}/config", XDG_CACHE_HOME=f"{home}/cache")
        os.makedirs(f"{home}/data/classroom-map/drives/d/Project/icon")
        shutil.copyfile(icon, f"{home}/data/classroom-map/drives/d/Project/icon/AddPc.bmp")
        # pyatspi, in this process, reaches the same display and accessibility bus.
        os.environ.update(DISPLAY=env["DISPLAY"])

        x.spawn([BUS_LAUNCHER, "--launch-immediately"], env=env, log=f"{work}/atspi.log")

        def bus_address():
            reply = subprocess.run(["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                                    "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=env, capture_output=True,
                                   text=True)
            return reply.returncode == 0 and reply.stdout.strip()
        bus = wait_for(bus_address, "the accessibility bus", PATIENCE)
        # What the program tells the accessibility bus, to check that a screen reader hears
        # of a new computer and of its moves, not only finds them when it looks.
        events = f"{work}/events.log"
        x.spawn(["dbus-monitor", "--address", bus, "type='signal',interface='org.a11y.atspi.Event.Object'"],
                env=env, log=events)
        wait_for(lambda: os.path.exists(events), "dbus-monitor", PATIENCE)

        with open(f"{work}/program.log", "wb") as log:
            program_process = subprocess.Popen([program], env=dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"),
                                               stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        try:
            visit(x, ScreenReader(program_process, events))
            status = 0
            print("accessibility ok")
        except (Failure, TimeoutError) as failure:
            print(f"FAIL: {failure}")
        finally:
            if program_process.poll() is None:
                program_process.terminate()
            program_process.wait()
        if status:
            for name in ("xvfb", "atspi", "program", "events"):
                path = f"{work}/{name}.log"
                if os.path.exists(path) and os.path.getsize(path):
                    print(f"--- {name} output:")
                    with open(path, encoding="utf-8", errors="replace") as f:
                        print(f.read())
    finally:
        x.stop()
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(status)


if __name__ == "__main__":
    main()
