#!/usr/bin/python3
"""The display goes while Classroom Map runs: its X server or its Wayland compositor is
killed, with the program idle after an add, with a prompt open, or with the error
display open. Each time the program must end at once with exit status 1 and one line
on standard error that names the display it lost, never with a crash.

Usage: display_loss.py PROGRAM PICTURES [VIRTUAL_POINTER]
Without VIRTUAL_POINTER (the sway row's pointer) the Wayland rows are left out."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import traceback

sys.dont_write_bytecode = True  # nothing written into the source folder

import desktops  # noqa: E402
import screen  # noqa: E402
from screen import PATIENCE, Pictures, wait_for  # noqa: E402

ADD = (36, 33)
PROGRAM_TITLE = "classroom-map"

# name | desktop | what is open when the display goes | the signal that ends the display
ROWS = [
    ("x11-idle-after-an-add", "x11", "idle", signal.SIGKILL),
    ("x11-idle-after-an-add-terminated", "x11", "idle", signal.SIGTERM),
    ("x11-prompt-open", "x11", "prompt", signal.SIGKILL),
    ("x11-error-display-open", "x11", "error", signal.SIGKILL),
    ("wayland-prompt-open", "sway", "prompt", signal.SIGKILL),
    ("wayland-prompt-open-terminated", "sway", "prompt", signal.SIGTERM),
]


class Row:
    def __init__(self, desktop, program, pictures):
        self.desktop = desktop
        self.program_file = program
        self.pictures_dir = pictures
        self.pictures = Pictures(pictures)

    def map_window(self):
        """The main window while it shows the whole map (no dialog over it), else None."""
        return screen.find_map(self.desktop.screenshot(), self.pictures)

    def x11_dialog(self, title):
        d = self.desktop
        for w in d.windows_of(self.program.pid):
            name = d.property(w, "_NET_WM_NAME") or d.property(w, "WM_NAME")
            name = name.decode() if isinstance(name, bytes) else name
            if name == title and d.focused(w):
                return w
        return None

    def bring_about(self, state):
        d = self.desktop
        window = wait_for(self.map_window, "the main window showed the map")
        d.move(window.screen(ADD))
        d.press()
        d.release()
        # A dialog over the map, a window of its own or a sheet inside the main window.
        wait_for(lambda: not self.map_window(), "the name prompt opened")
        # The rows past the first prompt are X11 rows: the dialogs are told apart by their titles.
        if state == "idle":
            # Each prompt cancelled keeps its default, and the add puts a computer there.
            for title in ("新增", "X", "Y"):
                wait_for(lambda: self.x11_dialog(title), f"the prompt {title} took the keyboard")
                d.key("Escape")
            wait_for(lambda: len(d.windows_of(self.program.pid)) == 1, "the last prompt went")
        elif state == "error":
            wait_for(lambda: self.x11_dialog("新增"), "the name prompt took the keyboard")
            d.type("pc1")
            d.key("Return")
            wait_for(lambda: self.x11_dialog("X"), "the X prompt took the keyboard")
            d.type("abc")
            d.key("Return")
            wait_for(lambda: self.x11_dialog(PROGRAM_TITLE), "the error display took the keyboard")

    def run(self, state, ending):
        d = self.desktop
        d.start_server()
        home = tempfile.mkdtemp(prefix="home-", dir=d.work)
        icon = os.path.join(home, "data/classroom-map/drives/d/Project/icon/AddPc.bmp")
        os.makedirs(os.path.dirname(icon))
        shutil.copyfile(os.path.join(self.pictures_dir, "AddPc.bmp"), icon)
        out_path, err_path = os.path.join(d.work, "program.out"), os.path.join(d.work, "program.err")
        with open(out_path, "wb") as out, open(err_path, "wb") as err:
            self.program = d.start_program(self.program_file, home, out, err)
        try:
            self.bring_about(state)
            server = d.sway if d.wayland else d.xvfb
            os.kill(server.pid, ending)
            server.wait(PATIENCE)
            try:
                status = self.program.wait(PATIENCE)
            except subprocess.TimeoutExpired:
                return ["the program did not end once its display was gone"]
        finally:
            if self.program.poll() is None:
                self.program.kill()
                self.program.wait()
        lost = f"the Wayland display '{d.wayland_display}'" if d.wayland else f"the display '{d.display_name}'"
        expected = f"{PROGRAM_TITLE}: lost the connection to {lost}\n"
        with open(err_path, errors="replace") as f:
            said = f.read()
        with open(out_path, errors="replace") as f:
            written = f.read()
        problems = []
        if status != 1:
            problems.append(f"exit status {status} (negative: ended by that signal), expected 1")
        if said != expected:
            problems.append(f"standard error was {said!r}, expected the one line {expected!r}")
        if written:
            problems.append(f"wrote to standard output: {written!r}")
        return problems


def make_desktop(kind, work, virtual_pointer):
    if kind == "sway":
        return desktops.Sway(work, virtual_pointer)
    return desktops.XServer(work)


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__)
        return 2
    program, pictures = os.path.abspath(argv[1]), argv[2]
    virtual_pointer = argv[3] if len(argv) == 4 else None
    # A time-out of the test runner ends us with SIGTERM: the desktops are still taken down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))
    failures = 0
    for name, kind, state, ending in ROWS:
        if kind == "sway" and not virtual_pointer:
            print(f"skip  {name}: no virtual pointer for sway")
            continue
        work = tempfile.mkdtemp(prefix=f"classroom-map-{name}-")
        desktop = make_desktop(kind, work, virtual_pointer)
        try:
            problems = Row(desktop, program, pictures).run(state, ending)
        except Exception:
            traceback.print_exc()
            problems = ["the row broke off"]
        finally:
            desktop.stop()
            shutil.rmtree(work, ignore_errors=True)
        for problem in problems:
            print(f"FAIL  {name}: {problem}", flush=True)
        if not problems:
            print(f"ok    {name}", flush=True)
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
