#!/usr/bin/python3
"""The Windows program under Wine in an Xvfb of our own, driven by real X input, on the
rules it keeps wherever it runs:
  - input that comes with the answer to a prompt or the error display (Return and a click
    on Add sent together) is dropped: the next window is the one the answer leads to, and no
    second add starts;
  - the main window's scroll bars are its own: no window lies under it, after a dialog was
    used and a computer put beyond its right edge;
  - the session's end closes the program with exit status 0 and nothing said;
  - a screen reader (MSAA, from a process of its own) reads the toolbar's buttons by their
    captions, presses one, and is told of a computer added: created, named, placed;
  - with no font at all, the program says so once on standard error and runs on;
  - when its display goes, the program ends, never with a crash.

Usage: win32_rules.py PROGRAM WINDOW_PROBE ACCESSIBILITY_PROBE PICTURES PREFIX
PREFIX is a prefix tests/windows/wine-prefix.sh made; each row runs in a copy of its own.
Names of rows after PREFIX run only those. The rows' files (and the screenshots taken along
the way) are left in the temporary folder named when a row fails, or when
CLASSROOM_KEEP_FILES is set."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import traceback

sys.dont_write_bytecode = True  # nothing written into the source folder
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktops"))

import desktops  # noqa: E402
import screen  # noqa: E402
from screen import Pictures, wait_for  # noqa: E402

ADD = (36, 33)
FIRST = (75, 75)          # where the X and Y prompts' defaults put a computer
NO_FONT_LINE = "no font can draw the program's texts"


class Row:
    def __init__(self, name, program, probe, reader, pictures, template, work):
        self.name = name
        self.program_file = program
        self.probe_file = probe
        self.reader_file = reader
        self.pictures_dir = pictures
        self.pictures = Pictures(pictures)
        self.work = tempfile.mkdtemp(prefix=f"{name}-", dir=work)
        self.prefix = f"{self.work}/wine-prefix"
        self.template = template
        self.desktop = desktops.XServer(self.work)
        self.program = None
        self.env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        self.env.update(WINEPREFIX=self.prefix, WINEDEBUG=desktops.PROGRAM_WINEDEBUG,
                        WINEDLLOVERRIDES="mscoree,mshtml=", LOCPATH=f"{self.template}.locales",
                        LANG="zh_TW.UTF-8", LC_ALL="zh_TW.UTF-8")

    # --- set-up
    def start(self, no_fonts=False):
        copy_prefix(self.template, self.prefix)
        drive = f"{self.work}/d"
        os.makedirs(f"{drive}/Project/icon")
        shutil.copy(f"{self.pictures_dir}/AddPc.bmp", f"{drive}/Project/icon/AddPc.bmp")
        os.symlink(drive, f"{self.prefix}/dosdevices/d:")
        if no_fonts:
            # Neither the prefix's fonts nor any the system's font configuration names.
            fonts = f"{self.prefix}/drive_c/windows/Fonts"
            for f in os.listdir(fonts):
                os.remove(f"{fonts}/{f}")
            forget_the_systems_fonts(self.prefix)
            with open(f"{self.work}/fonts.conf", "w") as conf:
                conf.write('<?xml version="1.0"?><fontconfig></fontconfig>\n')
            self.env["FONTCONFIG_FILE"] = f"{self.work}/fonts.conf"
        self.desktop.start_server()
        self.env["DISPLAY"] = self.desktop.display_name
        self.stdout = open(f"{self.work}/stdout", "wb")
        self.stderr = open(f"{self.work}/stderr", "wb")
        self.program = subprocess.Popen(["wine", self.program_file], env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=self.stdout, stderr=self.stderr, start_new_session=True)
        self.window = wait_for(lambda: screen.find_map(self.desktop.screenshot(), self.pictures),
                               "the main window shows the map")

    def stop(self):
        if self.program and self.program.poll() is None:
            os.killpg(self.program.pid, signal.SIGKILL)
            self.program.wait()
        if os.path.isdir(self.prefix):
            subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL)
        self.desktop.stop()

    # --- what Windows knows of the program's windows
    def probe(self, what):
        result = subprocess.run(["wine", self.probe_file, what], env=self.env, stdin=subprocess.DEVNULL,
                                capture_output=True)
        return result.returncode, result.stdout.decode("utf-8", "replace")

    def screen_reader(self, *argv):
        """What the accessibility probe reads of the main window (or does to it), run to its end."""
        result = subprocess.run(["wine", self.reader_file, *argv], env=self.env, stdin=subprocess.DEVNULL,
                                capture_output=True)
        return result.returncode, result.stdout.decode("utf-8", "replace")

    def listening_screen_reader(self):
        """The accessibility probe listening for the main window's events, once its hook is in;
        the list the lines it hears are added to as they come."""
        listener = subprocess.Popen(["wine", self.reader_file, "--events"], env=self.env, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, encoding="utf-8")
        first = listener.stdout.readline().strip()
        assert first == "listening", f"the screen reader does not listen: {first!r}"
        heard = []
        threading.Thread(target=lambda: heard.extend(line.rstrip("\n") for line in listener.stdout),
                         daemon=True).start()
        return listener, heard

    def shown_windows(self):
        """(class, caption) of each of the program's shown top-level windows."""
        _, out = self.probe("windows")
        return [tuple((line.split("\t") + [""])[:2]) for line in out.splitlines() if line]

    def dialogs(self):
        return [w for w in self.shown_windows() if w[0] in ("ClassroomMapPrompt", "#32770")]

    def wait_for_dialog(self, kind, caption):
        def shown():
            found = self.dialogs()
            return found if found and found[0][0] == kind else None
        found = wait_for(shown, f"a {kind} window ({caption}) opened")
        if found != [(kind, caption)]:
            raise AssertionError(f"expected only {kind} {caption!r} open, found {found}")

    # --- real input
    def click(self, point):
        self.desktop.move(self.window.screen(point))
        self.desktop.press()
        self.desktop.release()

    def type_answer(self, text):
        self.desktop.type(text)

    def return_and_click_add(self, answered):
        """Return, and a click on Add, as one piece of input; then waits until the box answered
        (kind, caption) is gone, so that what follows is input given after the answer."""
        self.desktop.key_and_click("Return", self.window.screen(ADD))
        wait_for(lambda: answered not in self.dialogs(), f"the {answered[1]} box answered")

    def icon_at(self, point):
        return screen.icon_shown(self.desktop.screenshot(), self.window, point, self.pictures)

    def drag(self, start, end):
        """Drags the computer whose top left is at start (in the window) to end; waits to see it
        there."""
        grab = (start[0] + 10, start[1] + 10)
        self.desktop.move(self.window.screen(grab))
        self.desktop.press()
        for step in range(1, 5):
            self.desktop.move(self.window.screen((grab[0] + (end[0] - start[0]) * step // 4,
                                                  grab[1] + (end[1] - start[1]) * step // 4)))
        self.desktop.release()
        wait_for(lambda: self.icon_at(end), f"the computer dragged to {end} shows there")

    def add(self, name, x, y):
        self.click(ADD)
        self.answer_add(name, x, y)

    def answer_add(self, name, x, y):
        """Answers an add's three prompts, the first of which is opening."""
        self.wait_for_dialog("ClassroomMapPrompt", "新增")
        self.type_answer(name)
        self.desktop.key("Return")
        self.wait_for_dialog("ClassroomMapPrompt", "X")
        self.desktop.key("BackSpace")
        self.type_answer(str(x))
        self.desktop.key("Return")
        self.wait_for_dialog("ClassroomMapPrompt", "Y")
        self.desktop.key("BackSpace")
        self.type_answer(str(y))
        self.desktop.key("Return")

    def no_add_started_after(self, placed, to):
        """A computer already placed is dragged: the main window takes input, so no prompt had
        opened (one would hold the main window's input, and the drag would not happen)."""
        try:
            self.drag(placed, to)
        except TimeoutError:
            raise AssertionError(f"the main window took no drag; windows shown: {self.dialogs()}") from None
        if self.dialogs():
            raise AssertionError(f"a window opened after the answer: {self.dialogs()}")

    def stderr_text(self):
        self.stderr.flush()
        with open(f"{self.work}/stderr", "rb") as f:
            return f.read().decode("utf-8", "replace")

    def end_session(self):
        code, out = self.probe("end-session")
        if code != 0:
            raise AssertionError(f"the session's end was not taken: {out}")
        code = self.program.wait(timeout=screen.PATIENCE)
        faults = [line for line in self.stderr_text().splitlines() if ":err:seh:" in line]
        assert not faults, f"faults Wine caught in the program: {faults}"
        return code


def copy_prefix(template, prefix):
    """A prefix of its own, as the desktop rows make theirs, without a D: drive the template
    may have."""
    desktops.copy_prefix(template, prefix)
    if os.path.lexists(f"{prefix}/dosdevices/d:"):
        os.remove(f"{prefix}/dosdevices/d:")


def forget_the_systems_fonts(prefix):
    """Takes out the fonts of this machine that Wine listed when the prefix was made: its own
    list of them, and the system's font lists where they are named by their place here (Z:)."""
    with open(f"{prefix}/user.reg", encoding="utf-8") as f:
        sections = f.read().split("\n\n")
    kept = [s for s in sections if not s.lstrip().startswith("[Software\\\\Wine\\\\Fonts\\\\External Fonts]")]
    with open(f"{prefix}/user.reg", "w", encoding="utf-8") as f:
        f.write("\n\n".join(kept))
    with open(f"{prefix}/system.reg", encoding="utf-8") as f:
        lines = f.read().split("\n")
    kept, listing = [], False
    for line in lines:
        if line.startswith("["):
            listing = line.split("]")[0].endswith("\\\\Fonts")
        if not (listing and '"Z:' in line):
            kept.append(line)
    with open(f"{prefix}/system.reg", "w", encoding="utf-8") as f:
        f.write("\n".join(kept))


# --- the rows
def answers_drop_the_input_that_came_with_them(row):
    row.start()
    row.add("a1", *FIRST)
    wait_for(lambda: row.icon_at(FIRST), "the first computer shows")
    # Each prompt answered with a click on Add in the same batch: the next window is the one
    # the answer leads to.
    row.click(ADD)
    row.wait_for_dialog("ClassroomMapPrompt", "新增")
    row.type_answer("b2")
    row.return_and_click_add(("ClassroomMapPrompt", "新增"))
    row.wait_for_dialog("ClassroomMapPrompt", "X")
    row.return_and_click_add(("ClassroomMapPrompt", "X"))
    row.wait_for_dialog("ClassroomMapPrompt", "Y")
    row.return_and_click_add(("ClassroomMapPrompt", "Y"))
    # The second computer lands on the first one's place: the first is moved away to see both.
    moved = (FIRST[0] + 120, FIRST[1] + 40)
    row.no_add_started_after(FIRST, moved)
    # The error display answered with a click on Add in the same batch.
    row.click(ADD)
    row.wait_for_dialog("ClassroomMapPrompt", "新增")
    row.type_answer("c3")
    row.desktop.key("Return")
    row.wait_for_dialog("ClassroomMapPrompt", "X")
    row.type_answer("x")
    row.desktop.key("Return")
    row.wait_for_dialog("#32770", "classroom-map")
    row.return_and_click_add(("#32770", "classroom-map"))
    row.no_add_started_after(moved, (moved[0] + 80, moved[1] + 60))
    code = row.end_session()
    assert code == 0, f"exit status {code}"


def scroll_bars_are_the_main_windows_own(row):
    row.start()
    # A dialog used, and a computer put beyond the right edge.
    row.add("far", 700, 100)
    wait_for(lambda: "horizontal" in row.probe("children")[1], "the horizontal scroll bar shows")
    row.desktop.screenshot().save(f"{row.work}/beyond-the-right-edge.png")
    code, out = row.probe("children")
    assert code == 0, f"windows under the main window: {out}"
    row.end_session()


def the_session_end_closes_the_program(row):
    row.start()
    row.add("a1", *FIRST)
    wait_for(lambda: row.icon_at(FIRST), "the computer shows")
    # The session ends with a prompt open, as well.
    row.click(ADD)
    row.wait_for_dialog("ClassroomMapPrompt", "新增")
    code = row.end_session()
    assert code == 0, f"exit status {code}"
    assert row.stderr_text() == "", f"said on standard error: {row.stderr_text()!r}"


def a_screen_reader_reads_presses_and_hears(row):
    row.start()
    code, tree = row.screen_reader()
    assert code == 0, f"the screen reader read nothing: {tree!r}"
    names = [line.split("\t")[2] for line in tree.splitlines() if len(line.split("\t")) > 2]
    for caption in ("新增", "移除", "全部重置", "儲存"):
        assert caption in names, f"no button named {caption} in {tree!r}"
    listener, heard = row.listening_screen_reader()
    # Pressed as a screen reader's user presses it: the add begins.
    code, _ = row.screen_reader("--press", "新增")
    assert code == 0, "the screen reader could not press 新增"
    row.answer_add("pc1", 100, 150)

    # The probe prints each event with the object it leads to: its role, its name and its
    # description (a computer's place).
    def told(event, *parts):
        return any(line.startswith(event + "\t") and all(p in line.split("\t") for p in parts)
                   for line in list(heard))
    wait_for(lambda: told("location", "pc1", "x 100, y 150"), "the screen reader told of pc1 at (100, 150)")
    assert told("create", "pc1"), f"not told pc1 was created: {heard}"
    lost = [line for line in list(heard) if "no object" in line]
    assert not lost, f"events that led the screen reader to no object: {lost}"
    code = row.end_session()
    assert code == 0, f"exit status {code}"
    listener.wait(timeout=screen.PATIENCE)


def no_font_is_said_once(row):
    row.start(no_fonts=True)
    # It runs on: an add opens its prompt.
    row.click(ADD)
    row.wait_for_dialog("ClassroomMapPrompt", "新增")
    row.desktop.screenshot().save(f"{row.work}/prompt-without-fonts.png")
    code = row.end_session()
    assert code == 0, f"exit status {code}"
    lines = [line for line in row.stderr_text().splitlines() if NO_FONT_LINE in line]
    assert lines == ["classroom-map.exe: " + NO_FONT_LINE], f"standard error: {row.stderr_text()!r}"


def fonts_are_found_and_nothing_said(row):
    row.start()
    code = row.end_session()
    assert code == 0, f"exit status {code}"
    assert NO_FONT_LINE not in row.stderr_text(), f"standard error: {row.stderr_text()!r}"


def display_lost_with_a_prompt_open(row):
    row.start()
    row.click(ADD)
    row.wait_for_dialog("ClassroomMapPrompt", "新增")
    row.desktop.xvfb.kill()
    code = row.program.wait(timeout=screen.PATIENCE)
    # Wine's display driver ends the process itself; what the program must not do is crash.
    assert code == 1, f"exit status {code}, standard error {row.stderr_text()!r}"


ROWS = [
    ("answers-drop-the-input-that-came-with-them", answers_drop_the_input_that_came_with_them),
    ("scroll-bars-are-the-main-windows-own", scroll_bars_are_the_main_windows_own),
    ("the-session-end-closes-the-program", the_session_end_closes_the_program),
    ("a-screen-reader-reads-presses-and-hears", a_screen_reader_reads_presses_and_hears),
    ("no-font-is-said-once", no_font_is_said_once),
    ("fonts-are-found-and-nothing-said", fonts_are_found_and_nothing_said),
    ("display-lost-with-a-prompt-open", display_lost_with_a_prompt_open),
]


def main(argv):
    if len(argv) < 6:
        print(__doc__, file=sys.stderr)
        return 2
    program, probe, reader, pictures, template = (os.path.abspath(a) for a in argv[1:6])
    only = argv[6:]
    work = tempfile.mkdtemp(prefix="classroom-map-win32-rules-")
    failed = []
    for name, check in ROWS:
        if only and name not in only:
            continue
        row = Row(name, program, probe, reader, pictures, template, work)
        try:
            check(row)
            print(f"ok: {name}")
        except Exception:
            failed.append(name)
            print(f"FAILED: {name} (files in {row.work})")
            traceback.print_exc()
            try:
                row.desktop.screenshot().save(f"{row.work}/failed.png")
            except Exception:
                pass
        finally:
            row.stop()
    if failed or os.environ.get("CLASSROOM_KEEP_FILES"):
        print(f"files in {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
