#!/usr/bin/python3
"""One visit to Classroom Map on a real desktop, the same on every desktop: add a computer by
typing into the prompts, drag it, give a bad X and meet the error display, click on the main
window while a dialog is open, put a computer beyond the right edge, and close the window.
Everything is checked on the screen (and on X11 also on the program's windows), and every
wait is for a state, never for a time.

Usage: scenario.py DESKTOP PROGRAM PICTURES OUTPUT [VIRTUAL_POINTER]
DESKTOP is one of: xfwm4 openbox mutter-x11 kwin-x11 mutter-wayland kwin-wayland weston
weston-early-crossing sway, or wine-zh-TW and wine-en (PROGRAM is then the Windows build,
CLASSROOM_WINE_PREFIX the prefix to copy)."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import traceback

sys.dont_write_bytecode = True  # nothing written into the source folder

from Xlib import Xatom  # noqa: E402

import desktops  # noqa: E402
import screen  # noqa: E402
from screen import ICON_SIZE, Pictures, centre, wait_for  # noqa: E402

ADD = (36, 33)
MAIN_FRAME_AT = (208, 71)
AWAY_ON_MAP = (24, 490)     # bottom-left of the map: no dialog is drawn there
PROGRAM_TITLE = "classroom-map"


class Failure(Exception):
    pass


class Visit:
    def __init__(self, desktop, program, pictures, output):
        self.desktop = desktop
        self.program_file = program
        self.pictures_dir = pictures
        self.pictures = Pictures(pictures)
        self.output = output
        self.failures = []
        self.pointer_points = []
        self.program = None
        self.closed_with_dialog_open = None     # the dialog that was open when the window was closed

    # --- reporting
    def expect(self, condition, what, detail=""):
        print(("ok    " if condition else "FAIL  ") + what + (f" ({detail})" if detail else ""), flush=True)
        if not condition and what not in self.failures:
            self.failures.append(what)
        return condition

    def require(self, condition, what):
        if not self.expect(condition, what):
            raise Failure(what)

    def expect_nothing_said(self):
        """The program, ended, said nothing on standard error (Wine's word on a fault it caught
        included, for the Windows program)."""
        with open(self.stderr_path, "rb") as err:
            said = err.read()
        self.expect(said == b"", "nothing on standard error", said.decode(errors="replace"))

    def save(self, name, shot=None):
        shot = shot or self.desktop.screenshot()
        path = os.path.join(self.output, f"{self.desktop.name}-{name}.png")
        shot.save(path)
        return shot

    def waited(self, condition, what):
        """Waits for the state; a state that never comes is a failure of the scenario."""
        def reached():
            # Once the main window was closed with a dialog open, the program must run on.
            if self.closed_with_dialog_open and self.program.poll() is not None:
                self.save("timeout")
                raise Failure(f"the program ended when its window was closed with {self.closed_with_dialog_open} open")
            return condition()
        try:
            value = wait_for(reached, what)
        except TimeoutError:
            self.save("timeout")
            raise Failure(f"timed out waiting: {what}")
        print(f"ok    {what}", flush=True)
        return value

    # --- input in client coordinates
    def move(self, point):
        self.desktop.move(self.window.screen(point))
        self.pointer_points.append(self.window.screen(point))

    def click(self, point):
        self.move(point)
        self.desktop.press()
        self.desktop.release()

    def take_reference(self):
        """A picture of the screen to find dialogs against; the pointer is drawn where it is
        now, or where it goes from here."""
        self.pointer_points = self.pointer_points[-1:]
        self.reference = self.desktop.screenshot()
        return self.reference

    def settled(self):
        """The window manager has acted on all input sent so far (moved the keyboard focus
        after a click, say): keys sent next reach whoever it gave them to. A compositor takes
        its input in order anyway."""
        self.desktop.barrier()

    def screen_as_before(self, reference):
        """The whole screen shows what the reference shows, but for where the pointer was drawn:
        no dialog left anywhere, nothing new on the map."""
        now = screen.without(self.desktop.screenshot(), self.desktop.pointer_boxes(self.pointer_points), reference)
        return screen.mismatches(now, reference, 12) <= 8

    # --- dialogs, found on the screen against a picture from before they opened
    def dialog(self, before, is_error=None):
        """The dialog on the screen: (its face's screen box, the screenshot), or None."""
        shot = self.desktop.screenshot()
        clean = screen.without(shot, self.desktop.pointer_boxes(self.pointer_points), before)
        box = screen.dialog_box(before, clean)
        if not box:
            return None
        face = shot.crop(box)
        if is_error is not None:
            # The error display shows the critical icon's red; a prompt shows none, but its
            # white field (once it is painted).
            red = screen.red_pixels(face) >= 30
            if red != is_error or (not is_error and screen.white_pixels(face) < 2000):
                return None
        return box, shot

    def x11_dialog(self, title, after_click=False):
        """The program's mapped X window with this title other than the main window, with the
        keyboard focus (after a click on the main window, where X's focus says where the keys
        go on this desktop; else the keys typed next, seen in the dialog, show it). Under Wine
        the X focus is not where Windows sends the keys, so it is not asked there."""
        needs_focus = not self.desktop.draws_own_frames and (
            not after_click or self.desktop.focus_follows_keyboard_after_click)
        for w in self.desktop.windows_of(self.program.pid):
            if w.id == self.x11_main.id:
                continue
            name = self.desktop.property(w, "_NET_WM_NAME") or self.desktop.property(w, "WM_NAME")
            name = name.decode() if isinstance(name, bytes) else name
            if name == title and (not needs_focus or self.desktop.focused(w)):
                return w
        return None

    def answer(self, before, text, key="Return", title=None, after_click=False):
        """Waits for a prompt that differs from the last one seen, types the text (seen going
        in) and presses the key. Returns the prompt's picture, to tell the next one from it."""
        prompt = self.waited(lambda: self.new_dialog(before, title, after_click), f"a prompt ({title}) opened")
        box, shot = prompt
        if self.desktop.draws_own_frames and self.x11_main is not None and title == "新增":
            self.check_caption_in_characters(self.x11_dialog(title))
        if self.desktop.wayland:
            self.check_drawn_inside(box, shot, "prompt")
        if text:
            self.desktop.type(text)
            self.waited(lambda: screen.mismatches(self.desktop.screenshot().crop(box), shot.crop(box), 24) > 30,
                        f"typed {text!r} shows in the prompt")
        typed = self.desktop.screenshot()
        self.desktop.key(key)
        return typed, box

    def new_dialog(self, before, title, after_click=False):
        """A prompt whose face differs from the picture of the last prompt (before)."""
        reference, last_box = before
        if self.x11_main is not None and title is not None and not self.x11_dialog(title, after_click):
            return None
        found = self.dialog(self.reference, is_error=False)
        if not found:
            return None
        box, shot = found
        if last_box and screen.mismatches(shot.crop(last_box), reference.crop(last_box), 24) < 30:
            return None
        return found

    def check_caption_in_characters(self, w):
        """The caption 新增 in the title bar that Windows draws (dark on its blue) is written in
        characters: drawn as boxes, with no face for them, its shapes would all be alike."""
        left, top, right, _ = self.desktop.bounds(w)

        def caption_shapes():
            shot = self.desktop.screenshot()
            # The title bar: the rows of the frame's top that are the active caption's blue.
            rows = [y for y in range(top, top + 40) if shot.getpixel((left + 4, y))[2] > 180 and
                    shot.getpixel((left + 4, y))[0] < 120]
            if not rows:
                return None
            bar = shot.crop((left + 4, rows[0], right - 24, rows[-1] + 1))   # the close box left out
            width, height = bar.size
            ink = [tuple(max(bar.getpixel((x, y))) < 80 for y in range(height)) for x in range(width)]
            shapes, shape = [], []
            for column in ink + [(False,) * height]:
                if any(column):
                    shape.append(column)
                elif shape:
                    shapes.append(shape)
                    shape = []
            return shapes or None
        shapes = self.waited(caption_shapes, "the prompt's title bar shows its caption")
        alike = len(shapes) >= 2 and all(s == shapes[0] for s in shapes)
        self.expect(not alike, "the prompt's caption 新增 is written in characters, not boxes",
                    f"{len(shapes)} shapes{', all alike' if alike else ''}")

    def check_drawn_inside(self, box, shot, what):
        """A dialog drawn inside the main window, over a veil that darkens all of the rest of
        its client area."""
        self.expect(self.inside_main(box), f"the {what} is drawn inside the main window",
                    f"{box} in {self.window.rect()}")
        left, top, right, bottom = self.window.rect()
        veiled = [screen.darker(shot.getpixel((x, y)), self.reference.getpixel((x, y)))
                  for x in range(left + 4, right - 4, 24) for y in range(top + 4, bottom - 4, 24)
                  if not (box[0] - 40 <= x < box[2] + 40 and box[1] - 40 <= y < box[3] + 40)]
        self.expect(sum(veiled) >= 0.95 * len(veiled), f"a veil darkens the main window around the {what}",
                    f"{sum(veiled)} of {len(veiled)} points darker")

    def expect_one_window(self, what):
        """Where the desktop can list the program's windows: only the main window is left."""
        count = self.desktop.window_count(self.program)
        if count is not None:
            self.expect(count == 1, f"{what}: the program shows one window", f"{count}")

    def inside_main(self, box):
        left, top, right, bottom = self.window.rect()
        return left <= box[0] and top <= box[1] and box[2] <= right and box[3] <= bottom

    # --- X11: what a dialog window says of itself
    def check_x11_dialog(self, w, what, centred_on):
        d = self.desktop
        transient = w.get_wm_transient_for()
        self.expect(transient is not None and transient.id == self.x11_main.id,
                    f"{what}: WM_TRANSIENT_FOR is the main window")
        types = d.property(w, "_NET_WM_WINDOW_TYPE", Xatom.ATOM)
        self.expect(types is not None and d.atom("_NET_WM_WINDOW_TYPE_DIALOG") in types,
                    f"{what}: window type dialog")
        states = d.property(w, "_NET_WM_STATE", Xatom.ATOM)
        self.expect(states is not None and d.atom("_NET_WM_STATE_MODAL") in states, f"{what}: modal")
        hints = w.get_wm_normal_hints()
        geometry = w.get_geometry()
        fixed = hints is not None and hints.flags & 16 and hints.flags & 32 and \
            (hints.min_width, hints.min_height) == (hints.max_width, hints.max_height) == \
            (geometry.width, geometry.height)
        self.expect(bool(fixed), f"{what}: fixed size (WM_NORMAL_HINTS minimum = maximum = its size)")
        motif = d.property(w, "_MOTIF_WM_HINTS")
        self.expect(motif is not None and not motif_allows(motif, minimise=True) and
                    not motif_allows(motif, maximise=True), f"{what}: _MOTIF_WM_HINTS offer no minimise or maximise")
        # Centred: the middle of its frame, or of its inside, within a few pixels of the
        # middle of the target.
        frame, inside, target = self.frame(w), d.bounds(w), centre(centred_on[1])
        self.expect(any(abs(centre(r)[0] - target[0]) <= 8 and abs(centre(r)[1] - target[1]) <= 8
                        for r in (frame, inside)),
                    f"{what}: centred on {centred_on[0]}", f"its frame {frame}, inside {inside}; {centred_on[1]}")

    def frame(self, w):
        """A window with the window manager's frame around it, on the screen."""
        extents = self.desktop.frame_extents(w) or (0, 0, 0, 0)
        left, top, right, bottom = self.desktop.bounds(w)
        return (left - extents[0], top - extents[2], right + extents[1], bottom + extents[3])

    def check_cannot_be_minimised(self, w):
        """Once the window manager has acted on a request to minimise the prompt, the prompt
        is on the screen with the keyboard (xfwm4 hides it for an instant and shows it again;
        that counts as not minimised, where staying hidden does not)."""
        d = self.desktop
        d.iconify(w)
        self.settled()

        def shown_with_keyboard():
            state = d.property(w, "WM_STATE")
            return d.viewable(w) and state is not None and state[0] == 1 and \
                (d.focused(w) or not d.focus_follows_keyboard_after_click)
        self.waited(shown_with_keyboard, "asked to minimise, the prompt is still shown and keeps the keyboard")

    def close_while_dialog_open(self, what):
        """The desktop's own close of the main window while a dialog is open: the window
        waits for its dialog (the keys typed next, seen in the dialog, show that the program
        took the close and runs on with the dialog open)."""
        if not self.desktop.closes_while_dialog_open:
            return
        self.desktop.close(self.program)
        self.settled()
        self.closed_with_dialog_open = what
        print(f"      closed the main window with {what} open", flush=True)

    # --- the visit
    def run(self):
        d = self.desktop
        d.start_server()
        home = tempfile.mkdtemp(prefix="home-", dir=d.work)
        icon = os.path.join(home, "data/classroom-map/drives/d/Project/icon/AddPc.bmp")
        os.makedirs(os.path.dirname(icon))
        shutil.copyfile(os.path.join(self.pictures_dir, "AddPc.bmp"), icon)
        self.stdout_path = os.path.join(d.work, "program.out")
        self.stderr_path = os.path.join(d.work, "program.err")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.program = d.start_program(self.program_file, home, out, err)
        try:
            self.steps()
        finally:
            if self.program.poll() is None:
                self.program.kill()
                self.program.wait()

    def steps(self):
        d = self.desktop
        # Started: the main window shows the whole map.
        self.x11_main = None
        if isinstance(d, desktops.XServer) and not d.wayland:
            windows = self.waited(lambda: d.windows_of(self.program.pid) or self.program.poll() is not None,
                                  "the main window was mapped")
            self.require(self.program.poll() is None, "the program is running")
            self.x11_main = d.main_window = windows[0]
        self.window = self.waited(lambda: screen.find_map(d.screenshot(), self.pictures),
                                  "the main window shows the classroom map")
        print(f"      client area at {self.window.rect()}")
        d.client_area = self.window
        d.bring_pointer_in()
        title = d.title_shown(self.program, self.window)
        if title is not None:
            self.expect(title.strip() == "", "the main window's title bar shows no title", repr(title))
        if self.x11_main is not None and d.draws_own_frames:
            frame = d.bounds(self.x11_main)[:2]
            self.expect(frame == MAIN_FRAME_AT, f"the main window's frame opens at {MAIN_FRAME_AT}", f"at {frame}")
        elif self.x11_main is not None:
            self.expect(d.bounds(self.x11_main)[:2] == (self.window.x, self.window.y),
                        "the map is where the main window's inside is")
        if d.window_manager:
            extents = self.waited(lambda: d.frame_extents(self.x11_main), "the window manager framed the main window")
            frame = (self.window.x - extents[0], self.window.y - extents[2])
            self.expect(frame == MAIN_FRAME_AT, f"the main window's frame opens at {MAIN_FRAME_AT}", f"at {frame}")
        self.save("1-started")

        # Add pc1 at (100, 150), typing every answer.
        self.take_reference()
        self.click(ADD)
        last = (self.reference, None)
        for title, text in (("新增", "pc1"), ("X", "100"), ("Y", "150")):
            last = self.answer(last, text, title=title)
        self.waited(lambda: screen.icon_shown(d.screenshot(), self.window, (100, 150), self.pictures),
                    "pc1's icon shows at (100, 150)")
        self.save("2-pc1-added")

        # Drag it with the left button to (300, 250).
        # As a hand does, each step waits to see the last: the sunken frame that carries a
        # computer shows around it once it is picked up, and goes once it is put down.
        def frame_shown(at):
            strip = (at[0] - 2, at[1], at[0], at[1] + ICON_SIZE + 8)   # the frame's left edge
            return not screen.map_shown(d.screenshot(), self.window, strip, self.pictures)
        grab = (100 + ICON_SIZE // 2, 150 + ICON_SIZE // 2)
        self.move(grab)
        d.press()
        self.waited(lambda: frame_shown((100, 150)), "pc1 picked up: its frame shows")
        for step in range(1, 17):
            self.move((grab[0] + 200 * step // 16, grab[1] + 100 * step // 16))
        self.waited(lambda: frame_shown((300, 250)), "pc1 carried: its frame shows at (300, 250)")
        d.release()
        self.waited(lambda: not frame_shown((300, 250)), "pc1 put down: its frame is gone")
        # The hand leaves the icon, whose picture some desktops cover with their pointer.
        self.move(AWAY_ON_MAP)
        self.waited(lambda: screen.icon_shown(d.screenshot(), self.window, (300, 250), self.pictures),
                    "pc1's icon shows at (300, 250) after the drag")
        shot = d.screenshot()
        self.expect(screen.map_shown(shot, self.window, (100, 150, 100 + ICON_SIZE, 150 + ICON_SIZE + 13),
                                     self.pictures), "the old place (100, 150) shows the bare map again")
        self.save("3-dragged", shot)

        # Add pc2 with X "abc": the error display, over the main window.
        self.move(AWAY_ON_MAP)
        before = self.take_reference()
        self.click(ADD)
        last = self.answer((before, None), "pc2", title="新增")
        self.answer(last, "abc", title="X")
        box, shot = self.waited(lambda: self.dialog(before, is_error=True), "the error display opened")
        self.save("4-error-display", shot)
        self.expect(self.window.contains(centre(box)), "the error display's centre lies in the main window",
                    f"{centre(box)} in {self.window.rect()}")
        if d.wayland:
            self.check_drawn_inside(box, shot, "error display")
        if self.x11_main is not None:
            box_window = self.waited(lambda: self.x11_dialog(PROGRAM_TITLE),
                                     f"the error display is captioned {PROGRAM_TITLE!r}" if d.draws_own_frames
                                     else "the error display has the keyboard")
            if not d.draws_own_frames:
                self.check_x11_dialog(box_window, "error display", ("the main window", self.frame(self.x11_main)))
        self.close_while_dialog_open("the error display")
        # A click on the map, away from it, then Return: it closes, and no pc2 was added.
        self.click(AWAY_ON_MAP)
        self.settled()
        if d.draws_own_frames:
            # No window manager hands the keyboard round: the program's windows keep their
            # order and the box its keyboard (Return, below, reaches it).
            self.waited(lambda: self.dialog(before, is_error=True), "after the click, the error display still shows")
        elif self.x11_main is not None:
            # The click gives the main window the keyboard for an instant, until the window
            # manager or the program hands it back to the dialog: a hand types after that.
            self.waited(lambda: self.x11_dialog(PROGRAM_TITLE, after_click=True),
                        "after the click, the error display has the keyboard")
        self.save("5-error-display-after-click")
        d.key("Return")
        self.waited(lambda: self.screen_as_before(before),
                    "Return after a click on the main window closed the error display: the screen is as before "
                    "(no pc2 icon)")
        self.expect_one_window("the error display closed")
        self.save("6-error-display-closed")

        # Add again; a click on the main window while the name prompt is open; the prompt
        # keeps the keyboard (and, on X11, cannot be minimised).
        before = self.take_reference()
        self.click(ADD)
        box, shot = self.waited(lambda: self.new_dialog((before, None), "新增"), "the name prompt opened")
        self.close_while_dialog_open("the name prompt")
        self.click(AWAY_ON_MAP)
        self.settled()
        if self.x11_main is not None:
            prompt = self.waited(lambda: self.x11_dialog("新增", after_click=True),
                                 "after the click, the name prompt is open" if d.draws_own_frames
                                 else "after the click, the name prompt has the keyboard")
            if not d.draws_own_frames:
                self.check_x11_dialog(prompt, "prompt", ("the screen", (0, 0) + desktops.SCREEN))
                self.check_cannot_be_minimised(prompt)
        last = self.answer((before, None), "pc3", title="新增", after_click=True)
        self.save("7-pc3-typed-after-click", last[0])
        if self.closed_with_dialog_open:
            self.require(self.program.poll() is None,
                         "the program runs on after its window was closed with a dialog open")
            self.closed_with_dialog_open = None
        last = self.answer(last, "", key="Escape", title="X")
        self.answer(last, "", key="Escape", title="Y")
        # Esc answered X and Y with their defaults: pc3 stands at (75, 75).
        self.waited(lambda: screen.icon_shown(d.screenshot(), self.window, (75, 75), self.pictures),
                    "pc3 (typed after the click) shows at the default place (75, 75)")
        self.save("8-pc3-added")
        self.expect_one_window("every prompt closed")

        # pc4 beyond the right edge (X 700 of a 640 wide window): the horizontal scroll bar
        # comes, along the bottom of the window's inside, where the form's bare ground was. Its
        # grey is close to the ground's, so the strip is compared finely: before, it matched.
        self.move(AWAY_ON_MAP)
        before = self.take_reference()
        self.click(ADD)
        last = self.answer((before, None), "pc4", title="新增")
        last = self.answer(last, "700", title="X")
        self.answer(last, "100", title="Y")
        left, _, right, bottom = self.window.rect()
        strip = (left, bottom - 12, right - 24, bottom)
        strip_area = (strip[2] - strip[0]) * (strip[3] - strip[1])

        def scroll_bar_shown():
            return screen.mismatches(d.screenshot().crop(strip), before.crop(strip), 6) > strip_area // 4
        self.waited(scroll_bar_shown, "pc4 at X 700 brings the horizontal scroll bar")
        self.save("9-pc4-scroll-bar")

        # Close the main window: the program ends with 0 and says nothing on standard error.
        # Where the close is the session ending, it comes while a prompt is open: the
        # program's own ending does not wait for its dialogs.
        if d.close_is_session_end:
            before = self.take_reference()
            self.click(ADD)
            self.waited(lambda: self.new_dialog((before, None), "新增"),
                        "the name prompt opened, for the session to end")
        d.close(self.program)
        try:
            code = self.program.wait(screen.PATIENCE)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end when its window was closed")
        self.expect(code == 0, "exit code 0 when closed", f"got {code}")
        self.expect_nothing_said()


def motif_allows(hints, minimise=False, maximise=False):
    """Whether _MOTIF_WM_HINTS leaves the window manager free to offer minimise or maximise."""
    flags, functions, decorations = hints[0], hints[1], hints[2]
    bit_function, bit_decoration = (8, 32) if minimise else (16, 64)
    allowed = True
    if flags & 1:   # functions given: with "all" set, the bits listed are the ones taken away
        allowed = not (functions & bit_function) if functions & 1 else bool(functions & bit_function)
    if allowed and flags & 2:
        allowed = not (decorations & bit_decoration) if decorations & 1 else bool(decorations & bit_decoration)
    return allowed


def main(argv):
    if len(argv) not in (5, 6):
        print(__doc__)
        return 2
    name, program, pictures, output = argv[1:5]
    os.makedirs(output, exist_ok=True)
    for old in os.listdir(output):
        if old.startswith(name + "-"):
            os.remove(os.path.join(output, old))
    # A time-out of the test runner ends us with SIGTERM: the desktop is still taken down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))
    work = tempfile.mkdtemp(prefix=f"classroom-map-{name}-")
    desktop = desktops.make(name, work, argv[5] if len(argv) == 6 else None)
    visit = Visit(desktop, os.path.abspath(program), pictures, output)
    try:
        visit.run()
    except Failure as failure:
        visit.failures.append(str(failure))
        print(f"FAIL  {failure}")
    except Exception:
        traceback.print_exc()
        visit.failures.append("the scenario broke off")
    finally:
        desktop.stop()
        for log in ("program.err", "program.out", "wm.log", "compositor.log", "sway.log"):
            path = os.path.join(work, log)
            if visit.failures and os.path.exists(path) and os.path.getsize(path):
                with open(path, errors="replace") as f:
                    print(f"--- {log}\n{f.read()[-3000:]}")
        shutil.rmtree(work, ignore_errors=True)
    print(f"{name}: {len(visit.failures)} failed" + (": " + "; ".join(visit.failures) if visit.failures else ""))
    print(f"screenshots in {output}")
    return 1 if visit.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
