"""The desktops the scenario runs on. Each one starts its own display server (and window
manager or compositor), starts the program on it, takes screenshots and gives real pointer
and keyboard input. X11 desktops also answer questions about the program's windows."""
import glob
import io
import json
import os
import pwd
import shutil
import signal
import subprocess

from PIL import Image
from Xlib import X, XK, Xatom, display
from Xlib.error import XError
from Xlib.ext import xtest
from Xlib.protocol import event

from screen import PATIENCE, wait_for

SCREEN = (1280, 1024)
# The Windows program runs with Wine's word on a fault it caught and went on from (a window
# procedure that touched memory it had no right to, say), which reaches the program's
# standard error, where the rows look: on Windows such a fault is the program's crash.
PROGRAM_WINEDEBUG = "-all,err+seh"


def as_user(argv, user):
    """The command run as that user id and group id, with no other groups (or as we are)."""
    if user is None:
        return argv
    return ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups"] + argv


class Desktop:
    """What the scenario needs of a desktop."""
    wayland = False     # the program is a native Wayland client
    draws_own_frames = False  # X11, where the program's X windows carry its frames (Wine)
    window_manager = False  # X11 with a window manager that frames and places windows
    name = ""

    def __init__(self, work):
        self.work = work
        self.processes = []

    # --- set-up
    def start_server(self):
        raise NotImplementedError

    def program_environment(self):
        raise NotImplementedError

    def spawn(self, argv, env=None, log=None, user=None, **kwargs):
        """Starts a part of the desktop, in a process group of its own that stop() ends."""
        with open(log or os.devnull, "ab") as out:
            process = subprocess.Popen(as_user(argv, user), env=env, stdin=subprocess.DEVNULL, stdout=out,
                                       stderr=subprocess.STDOUT, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def start_program(self, program, home, stdout, stderr, user=None):
        return self.start_program_argv([program], home, stdout, stderr, user)

    def start_program_argv(self, argv, home, stdout, stderr, user=None):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "SESSION_MANAGER",
                            "DBUS_SESSION_BUS_ADDRESS")}
        env.update(HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_DATA_DIRS=f"{home}/system",
                   XDG_CONFIG_HOME=f"{home}/config", XDG_CACHE_HOME=f"{home}/cache")
        env.update(self.program_environment())
        return subprocess.Popen(as_user(argv, user), env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                                stderr=stderr)

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                    process.wait(5)
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    try:
                        os.killpg(process.pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                    process.wait()

    # --- what is on the screen, and real input in screen coordinates
    def screenshot(self):
        raise NotImplementedError

    def move(self, point):
        raise NotImplementedError

    def press(self):
        raise NotImplementedError

    def release(self):
        raise NotImplementedError

    def type(self, text):
        raise NotImplementedError

    def key(self, name):
        """Presses and releases one key by its X keysym name: Return, Escape."""
        raise NotImplementedError

    pointer_in_screenshots = False
    # close() is the desktop's own close of a window (its close button, a request to the
    # window manager or compositor), which may also be tried while a dialog is open.
    closes_while_dialog_open = True
    # close() ends the session (SIGTERM) rather than closing the window.
    close_is_session_end = False
    # After a click on the main window while a dialog is open, X's focus is where the keys go.
    focus_follows_keyboard_after_click = True

    def pointer_boxes(self, points):
        """Screen boxes where a screenshot may show the pointer, at the points it was put."""
        if not self.pointer_in_screenshots:
            return []
        return [(x - 16, y - 16, x + 40, y + 40) for x, y in points]

    def close(self, program):
        """Closes the main window as a user of this desktop would."""
        raise NotImplementedError

    def barrier(self):
        """Returns once the desktop has acted on all input sent so far."""

    def bring_pointer_in(self):
        """Called once the program's window is on the screen, before the first input: the
        pointer is brought onto the desktop as a hand brings it in."""

    def window_count(self, program):
        """How many windows the program shows, where the desktop can tell; else None."""
        return None

    def title_shown(self, program, window):
        """The main window's title as the desktop shows it, where the test can read it from
        the desktop (its client area is the window given); else None."""
        return None


class XServer(Desktop):
    """An Xvfb of our own, driven with XTest. Without a window manager the program's X
    windows sit where they ask to be; with one, it frames and places them."""
    server_size = SCREEN    # the X screen; the desktop is read from its SCREEN-sized top left

    def start_server(self):
        read, write = os.pipe()
        width, height = self.server_size
        self.xvfb = self.spawn(["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24",
                                "-nolisten", "tcp", "-noreset"], log=f"{self.work}/xvfb.log", pass_fds=(write,))
        os.close(write)
        # Xvfb writes the number and the newline apart: read up to the newline.
        number = b""
        with os.fdopen(read, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(16)
                if not chunk:
                    raise RuntimeError("Xvfb did not report a display")
                number += chunk
        self.display_name = ":" + number.decode().strip()
        self.d = display.Display(self.display_name)
        self.root = self.d.screen().root
        self.d.sync()

    def program_environment(self):
        return {"DISPLAY": self.display_name, "QT_QPA_PLATFORM": "xcb",
                "XDG_RUNTIME_DIR": self.runtime_dir()}

    def runtime_dir(self):
        path = f"{self.work}/runtime"
        os.makedirs(path, mode=0o700, exist_ok=True)
        return path

    def atom(self, name):
        return self.d.intern_atom(name)

    def screenshot(self):
        reply = self.root.get_image(0, 0, SCREEN[0], SCREEN[1], X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", SCREEN, reply.data, "raw", "BGRX")

    def move(self, point):
        xtest.fake_input(self.d, X.MotionNotify, x=point[0], y=point[1])
        self.d.sync()

    def press(self):
        xtest.fake_input(self.d, X.ButtonPress, 1)
        self.d.sync()

    def release(self):
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    def _keysym(self, keysym):
        code = self.d.keysym_to_keycode(keysym)
        if not code:
            raise RuntimeError(f"no key for keysym {keysym:#x}")
        # Capitals and punctuation need Shift where the unshifted key gives something else.
        shift = self.d.keycode_to_keysym(code, 0) != keysym
        shift_code = self.d.keysym_to_keycode(XK.XK_Shift_L)
        if shift:
            xtest.fake_input(self.d, X.KeyPress, shift_code)
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        if shift:
            xtest.fake_input(self.d, X.KeyRelease, shift_code)
        self.d.sync()

    def type(self, text):
        for character in text:
            self._keysym(ord(character))

    def key(self, name):
        self._keysym(XK.string_to_keysym(name))

    def key_and_click(self, name, point):
        """The key, then a click at the point, as one piece of input: the five events go to
        the server in one write (the requests wait in the connection until the sync), which
        it handles in one go, so the program reads them together."""
        code = self.d.keysym_to_keycode(XK.string_to_keysym(name))
        xtest.fake_input(self.d, X.KeyPress, code)
        xtest.fake_input(self.d, X.KeyRelease, code)
        xtest.fake_input(self.d, X.MotionNotify, x=point[0], y=point[1])
        xtest.fake_input(self.d, X.ButtonPress, 1)
        xtest.fake_input(self.d, X.ButtonRelease, 1)
        self.d.sync()

    # --- the program's windows
    def property(self, window, name, kind=X.AnyPropertyType):
        try:
            reply = window.get_full_property(self.atom(name), kind)
        except XError:
            return None
        return reply.value if reply else None

    def windows_of(self, pid):
        """The program's mapped top-level windows, as the window manager lists them (or, with
        none, as children of the root)."""
        listed = self.property(self.root, "_NET_CLIENT_LIST")
        candidates = [self.d.create_resource_object("window", w) for w in listed] if listed is not None \
            else self.root.query_tree().children
        found = []
        for w in candidates:
            owner = self.property(w, "_NET_WM_PID", Xatom.CARDINAL)
            try:
                if owner is not None and len(owner) and owner[0] == pid and \
                        w.get_attributes().map_state == X.IsViewable and not w.get_attributes().override_redirect:
                    found.append(w)
            except XError:
                pass
        return found

    def bounds(self, window):
        """The inside of a window on the screen: (left, top, right, bottom)."""
        geometry = window.get_geometry()
        origin = self.root.translate_coords(window, 0, 0)
        return (origin.x, origin.y, origin.x + geometry.width, origin.y + geometry.height)

    def viewable(self, window):
        try:
            return window.get_attributes().map_state == X.IsViewable
        except XError:
            return False

    def focused(self, window):
        """The keyboard focus is in this top-level window."""
        focus = self.d.get_input_focus().focus
        while isinstance(focus, type(self.root)) and focus.id not in (0, self.root.id):
            if focus.id == window.id:
                return True
            focus = focus.query_tree().parent
        return False

    def frame_extents(self, window):
        value = self.property(window, "_NET_FRAME_EXTENTS", Xatom.CARDINAL)
        return tuple(value) if value is not None and len(value) == 4 else None

    def send(self, window, message, data, target=None, mask=0):
        data = (list(data) + [0] * 5)[:5]
        message = event.ClientMessage(window=window, client_type=self.atom(message), data=(32, data))
        (target or window).send_event(message, event_mask=mask)
        self.d.flush()

    def window_count(self, program):
        return len(self.windows_of(program.pid))

    def iconify(self, window):
        """Asks for the window to be minimised, as a taskbar or xdotool windowminimize does."""
        self.send(window, "WM_CHANGE_STATE", [3], target=self.root,
                  mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)

    def close(self, program):
        # Asked of the window manager, as its close button or a taskbar does (source 2: a
        # pager); it sends the program WM_DELETE_WINDOW.
        self.send(self.main_window, "_NET_CLOSE_WINDOW", [X.CurrentTime, 2], target=self.root,
                  mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)


class XWithManager(XServer):
    """Xvfb with a real window manager."""
    window_manager = True
    compositing = False
    command = []

    def start_server(self):
        super().start_server()
        env = dict(os.environ, DISPLAY=self.display_name, XDG_RUNTIME_DIR=self.runtime_dir(),
                   HOME=f"{self.work}/wm-home")
        os.makedirs(env["HOME"], exist_ok=True)
        self.wm = self.spawn(self.command, env=env, log=f"{self.work}/wm.log")

        def managing():
            if self.wm.poll() is not None:
                raise RuntimeError(f"{self.command[0]} ended: see {self.work}/wm.log")
            check = self.property(self.root, "_NET_SUPPORTING_WM_CHECK", Xatom.WINDOW)
            if check is None or len(check) == 0:
                return False
            # A compositing manager draws the windows itself once it owns the screen's
            # compositing selection; a window mapped before that can stay undrawn.
            return not self.compositing or self.d.get_selection_owner(self.atom("_NET_WM_CM_S0")) != X.NONE
        wait_for(managing, f"{self.command[0]} took the screen")
        # An unmapped window of ours, whose frame extents the manager is asked for as a barrier.
        self.probe = self.root.create_window(0, 0, 10, 10, 0, X.CopyFromParent, event_mask=X.PropertyChangeMask)
        self.d.sync()
        # A manager that has taken the screen can still be starting: openbox claims it at the
        # start of its start-up and never manages a window mapped before its main loop runs
        # (the window stays unmapped). So the program starts once the manager answers; a
        # request sent while it starts can go unanswered, so it is asked again until it does.
        asked = [self.ask()]

        def answering():
            if self.wm.poll() is not None:
                raise RuntimeError(f"{self.command[0]} ended: see {self.work}/wm.log")
            if asked[0]():
                return True
            asked[0] = self.ask()
            return False
        wait_for(answering, f"{self.command[0]} answered its first request", poll=0.2)

    def ask(self):
        """Sends the manager a request it answers in order with the rest; returns whether it
        has answered. Asked for frame extents of the probe."""
        extents = self.atom("_NET_FRAME_EXTENTS")
        self.probe.delete_property(extents)
        self.d.sync()
        self.send(self.probe, "_NET_REQUEST_FRAME_EXTENTS", [], target=self.root,
                  mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        return lambda: self.frame_extents(self.probe) is not None

    def barrier(self):
        # A manager answers the messages sent to it in order: once it has answered this one, it
        # has acted on every click and request before it.
        wait_for(self.ask(), "the window manager answered")


class Xfwm4(XWithManager):
    name = "xfwm4"
    command = ["dbus-run-session", "--", "xfwm4", "--compositor=off", "--sm-client-disable"]


class Openbox(XWithManager):
    name = "openbox"

    @property
    def command(self):
        # Its own settings but one: a window it minimises goes at once, not at the end of an
        # animation, so that what it did can be read as soon as it has answered.
        config = f"{self.work}/openbox-rc.xml"
        with open("/etc/xdg/openbox/rc.xml") as f:
            settings = f.read()
        if "<animateIconify>yes</animateIconify>" not in settings:
            raise RuntimeError("openbox's settings have no iconify animation to turn off")
        with open(config, "w") as f:
            f.write(settings.replace("<animateIconify>yes</animateIconify>", "<animateIconify>no</animateIconify>"))
        return ["openbox", "--sm-disable", "--config-file", config]


class MutterX11(XWithManager):
    name = "mutter-x11"
    compositing = True
    command = ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"]

    def screenshot(self):
        # On a busy machine mutter's compositor (here on Xvfb's software GL) can miss the
        # damage of a window and go on showing an older picture of it, though X holds the
        # window's new picture: a window another client maps, or draws on, brings the
        # picture up to date at once. So each framed window is read from what X holds for
        # it, at its place, from the bottom of the stack up; the rest of the screen is
        # read as the compositor shows it.
        shot = super().screenshot()
        for listed in self.property(self.root, "_NET_CLIENT_LIST_STACKING") or []:
            client = self.d.create_resource_object("window", listed)
            frame = self.top_level(client)
            try:
                if frame is None or not self.viewable(frame):
                    continue
                # The frame as it is drawn: the inside and the frame's extents around it,
                # without the invisible borders and shadows mutter's frame window also holds.
                extents = self.frame_extents(client) or (0, 0, 0, 0)
                left, top, right, bottom = self.bounds(client)
                left, top = max(left - extents[0], 0), max(top - extents[2], 0)
                right, bottom = min(right + extents[1], SCREEN[0]), min(bottom + extents[3], SCREEN[1])
                origin = self.root.translate_coords(frame, 0, 0)
                held = frame.get_image(left - origin.x, top - origin.y, right - left, bottom - top, X.ZPixmap,
                                       0xFFFFFFFF)
            except XError:
                continue    # gone or changed since it was listed: the compositor's picture stays
            shot.paste(Image.frombytes("RGB", (right - left, bottom - top), held.data, "raw", "BGRX"), (left, top))
        return shot

    def top_level(self, window):
        """The child of the root that holds the window: its frame."""
        try:
            while True:
                parent = window.query_tree().parent
                if parent.id == self.root.id:
                    return window
                window = parent
        except XError:
            return None


class KWinX11(XWithManager):
    name = "kwin-x11"
    compositing = True
    command = ["dbus-run-session", "--", "kwin_x11", "--replace"]
    # KWin leaves X's focus on the main window after a click on it, while Qt still sends the
    # keys to the dialog: the keys typed next, seen in the dialog, show where they go.
    focus_follows_keyboard_after_click = False

    def ask(self):
        # KWin answers no request for frame extents: it is asked to change the number of
        # virtual desktops instead (between one and two; the program's windows stay on the
        # first), and has answered once the root window says so.
        count = self.property(self.root, "_NET_NUMBER_OF_DESKTOPS", Xatom.CARDINAL)
        wanted = 2 if count is None or len(count) == 0 or count[0] != 2 else 1
        self.send(self.root, "_NET_NUMBER_OF_DESKTOPS", [wanted],
                  mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)

        def answered():
            now = self.property(self.root, "_NET_NUMBER_OF_DESKTOPS", Xatom.CARDINAL)
            return now is not None and len(now) > 0 and now[0] == wanted
        return answered


class NestedCompositor(XServer):
    """A Wayland compositor in a window of our Xvfb, driven through it with XTest; the program
    is its native Wayland client.

    The compositor takes its pointer's place from the pointer's crossings into its window.
    A crossing that comes before the compositor has drawn can leave it with no place it can
    trust (weston 10 turns the point with a matrix it makes at its first repaint, and then
    moves its pointer by differences from a place that is not a number): so the X screen is
    taller than the compositor's window, the pointer rests below the window while the
    compositor starts, and it comes in only once the compositor has drawn."""
    wayland = True
    socket = "classroom-map-desktop"
    server_size = (SCREEN[0], SCREEN[1] + 64)
    OUTSIDE = (SCREEN[0] // 2, SCREEN[1] + 32)   # on the X screen, below the compositor's window

    # The pointer crosses into the compositor's window before it has drawn, as where it
    # rests there while the compositor starts: the desktop must come back from that.
    early_crossing = False

    def start_server(self):
        super().start_server()
        self.move(self.OUTSIDE)
        if self.early_crossing:
            self.root.change_attributes(event_mask=X.SubstructureNotifyMask)
            self.d.sync()
        env = dict(os.environ, DISPLAY=self.display_name, XDG_RUNTIME_DIR=self.runtime_dir(),
                   HOME=f"{self.work}/wm-home")
        env.pop("WAYLAND_DISPLAY", None)
        os.makedirs(env["HOME"], exist_ok=True)
        self.compositor = self.spawn(self.command(), env=env, log=f"{self.work}/compositor.log")

        def listening():
            if self.compositor.poll() is not None:
                raise RuntimeError(f"the compositor ended: see {self.work}/compositor.log")
            return os.path.exists(f"{self.runtime_dir()}/{self.socket}")
        if self.early_crossing:
            self.cross_early()
        wait_for(listening, "the compositor's socket appeared")

    def cross_early(self):
        """As the compositor maps its window, stops it and moves the pointer in: the crossing
        waits in its queue when it goes on, ahead of its first repaint."""
        def mapped():
            while self.d.pending_events():
                if self.d.next_event().type == X.MapNotify:
                    return True
            if self.compositor.poll() is not None:
                raise RuntimeError(f"the compositor ended: see {self.work}/compositor.log")
            self.d.sync()
            return False
        wait_for(mapped, "the compositor mapped its window", poll=0)
        os.killpg(self.compositor.pid, signal.SIGSTOP)
        self.move((SCREEN[0] // 2, SCREEN[1] // 2))
        os.killpg(self.compositor.pid, signal.SIGCONT)

    def bring_pointer_in(self):
        # The program's window on the screen shows that the compositor has drawn: the
        # pointer leaves the compositor's window, if it is in it, and comes back in.
        self.move(self.OUTSIDE)
        self.move((SCREEN[0] // 2, SCREEN[1] // 2))

    def program_environment(self):
        return {"WAYLAND_DISPLAY": self.socket, "QT_QPA_PLATFORM": "wayland", "XDG_RUNTIME_DIR": self.runtime_dir()}

    def window_count(self, program):
        return None     # its windows are the compositor's, not X windows

    # The compositor draws its own pointer into its window.
    pointer_in_screenshots = True

    # mutter and weston here offer no close to a client of their test session: the session
    # ending (SIGTERM) closes the window as the desktop does, dialog or not.
    closes_while_dialog_open = False
    close_is_session_end = True

    def close(self, program):
        program.send_signal(signal.SIGTERM)


class MutterWayland(NestedCompositor):
    name = "mutter-wayland"

    def command(self):
        return ["env", f"MUTTER_DEBUG_DUMMY_MODE_SPECS={SCREEN[0]}x{SCREEN[1]}", "dbus-run-session", "--",
                "mutter", "--wayland", "--nested", "--no-x11", f"--wayland-display={self.socket}"]


class Weston(NestedCompositor):
    name = "weston"

    def command(self):
        # No on-screen keyboard (weston starts one for every text field by default), no panel.
        config = f"{self.work}/weston.ini"
        with open(config, "w") as f:
            f.write("[input-method]\npath=\n[shell]\npanel-position=none\nbackground-color=0xff202020\n")
        return ["weston", f"--config={config}", "--backend=x11-backend.so", "--use-pixman",
                f"--socket={self.socket}", f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", "--idle-time=0",
                "--shell=desktop-shell.so"]


class Wine(XServer):
    """The Windows build under Wine in an Xvfb of our own, with no window manager: Wine
    frames and places the program's windows itself (its prefix says Managed=N), so they are
    override-redirect X windows, told apart by their class rather than by a process id (the
    program runs in a process the wine command starts). The program runs in a copy of the
    prefix tests/windows/wine-prefix.sh made ($CLASSROOM_WINE_PREFIX), as a Windows set to
    Traditional Chinese (Taiwan) or to English (United States); its D: is the drive folder
    the scenario fills."""
    draws_own_frames = True
    # A Windows user's close (Alt+F4, below) closes the window with the keyboard: with a
    # dialog open, the dialog (as Cancel) and not the main window, which is disabled.
    closes_while_dialog_open = False
    window_class = "classroom-map.exe"
    console_encoding = "cp437"   # what a console program of an English Windows writes

    def __init__(self, work, locale):
        super().__init__(work)
        self.locale = locale
        self.template = os.environ["CLASSROOM_WINE_PREFIX"]
        self.prefix = f"{work}/wine-prefix"

    def start_server(self):
        super().start_server()
        copy_prefix(self.template, self.prefix)

    def wine_environment(self):
        return {"WINEPREFIX": self.prefix, "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=",
                "LOCPATH": f"{self.template}.locales", "LANG": self.locale, "LC_ALL": self.locale}

    def program_environment(self):
        return {**super().program_environment(), **self.wine_environment(), "WINEDEBUG": PROGRAM_WINEDEBUG}

    def start_program(self, program, home, stdout, stderr, user=None):
        os.symlink(f"{home}/data/classroom-map/drives/d", f"{self.prefix}/dosdevices/d:")
        return super().start_program_argv(["wine", program], home, stdout, stderr)

    def wine(self, *argv, check=True):
        """Runs a Windows program of the prefix to its end (and every process it started)."""
        env = dict(os.environ, **self.wine_environment())
        env.pop("DISPLAY", None)
        result = subprocess.run(["wine", *argv], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                                encoding=self.console_encoding, errors="replace")
        subprocess.run(["wineserver", "-w"], env=env, check=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"wine {' '.join(argv)} exited with {result.returncode}: {result.stderr}")
        return result

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=dict(os.environ, **self.wine_environment()),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        super().stop()

    def windows_of(self, pid):
        found = []
        for w in self.root.query_tree().children:
            try:
                attributes = w.get_attributes()
                geometry = w.get_geometry()
                wm_class = w.get_wm_class()
            except XError:
                continue
            # Wine's one-pixel helper windows (the input method's among them) are not shown.
            if wm_class and wm_class[0] == self.window_class and attributes.map_state == X.IsViewable and \
                    geometry.width > 1 and geometry.height > 1:
                found.append(w)
        return found

    def window_count(self, program):
        # Not told by X: the X window of a closed message box was seen to stay mapped beneath
        # the main window, unseen. The screen, compared before and after, says what shows.
        return None

    def close(self, program):
        # As a Windows user closes the window that has the keyboard.
        alt, f4 = self.d.keysym_to_keycode(XK.XK_Alt_L), self.d.keysym_to_keycode(XK.XK_F4)
        xtest.fake_input(self.d, X.KeyPress, alt)
        xtest.fake_input(self.d, X.KeyPress, f4)
        xtest.fake_input(self.d, X.KeyRelease, f4)
        xtest.fake_input(self.d, X.KeyRelease, alt)
        self.d.sync()


class WineChinese(Wine):
    name = "wine-zh-TW"
    console_encoding = "cp950"   # what a console program of this Windows writes: Big5

    def __init__(self, work):
        super().__init__(work, "zh_TW.UTF-8")


class WineEnglish(Wine):
    name = "wine-en"

    def __init__(self, work):
        super().__init__(work, "C.UTF-8")


def copy_prefix(template, prefix):
    """A prefix of its own, made in a moment: Wine's files are shared with the template as
    hard links (Wine never writes them), the registry and the drive links copied."""
    subprocess.run(["cp", "-al", template, prefix], check=True)
    for name in ("system.reg", "user.reg", "userdef.reg"):
        os.remove(f"{prefix}/{name}")
        shutil.copy2(f"{template}/{name}", f"{prefix}/{name}")
    shutil.rmtree(f"{prefix}/dosdevices")
    shutil.copytree(f"{template}/dosdevices", f"{prefix}/dosdevices", symlinks=True)


def unused_uid():
    """A user id that names nobody on this machine."""
    for uid in range(47000, 48000):
        try:
            pwd.getpwuid(uid)
        except KeyError:
            return uid
    raise RuntimeError("no unused user id")


class Sway(Desktop):
    """sway on its headless backend, natively: no X server anywhere. It refuses to run as
    root, so it and the program run as an unused user id; with no input device its seat
    gets its pointer from our virtual-pointer client, and wtype types."""
    wayland = True
    name = "sway"
    pointer_in_screenshots = True

    def __init__(self, work, virtual_pointer):
        super().__init__(work)
        self.virtual_pointer = virtual_pointer
        self.user = unused_uid()

    def start_server(self):
        os.chmod(self.work, 0o755)
        self.runtime = f"{self.work}/runtime"
        os.makedirs(self.runtime, mode=0o700)
        os.chown(self.runtime, self.user, self.user)
        config = f"{self.work}/sway.config"
        with open(config, "w") as f:
            f.write(f"output HEADLESS-1 mode {SCREEN[0]}x{SCREEN[1]} position 0 0\n"
                    # The program's window keeps its own size, as on a floating desktop.
                    "for_window [app_id=\".*\"] floating enable\n"
                    "focus_follows_mouse no\n"
                    "xwayland disable\n")
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.runtime,
               "XDG_RUNTIME_DIR": self.runtime, "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_RENDERER": "pixman"}
        self.sway = self.spawn(["sway", "--config", config], env=env, log=f"{self.work}/sway.log", user=self.user)

        def ready():
            if self.sway.poll() is not None:
                raise RuntimeError(f"sway ended: see {self.work}/sway.log")
            sockets = glob.glob(f"{self.runtime}/sway-ipc.*.sock")
            displays = [p for p in glob.glob(f"{self.runtime}/wayland-*") if not p.endswith(".lock")]
            if not sockets or not displays:
                return False
            self.ipc, self.wayland_display = sockets[0], os.path.basename(displays[0])
            outputs = self.swaymsg("-t", "get_outputs", check=False)
            return outputs.returncode == 0 and f'"width": {SCREEN[0]}' in outputs.stdout
        wait_for(ready, "sway listened with its output at its mode")
        env = self.client_environment()
        self.pointer = subprocess.Popen([self.virtual_pointer, str(SCREEN[0]), str(SCREEN[1])], env=env,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                                        start_new_session=True)
        self.processes.append(self.pointer)

    def client_environment(self):
        return dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.wayland_display,
                    SWAYSOCK=self.ipc)

    def swaymsg(self, *args, check=True):
        return subprocess.run(["swaymsg", "-s", self.ipc] + list(args), env=self.client_environment(),
                              capture_output=True, text=True, check=check, timeout=PATIENCE)

    def program_environment(self):
        return {"WAYLAND_DISPLAY": self.wayland_display, "QT_QPA_PLATFORM": "wayland",
                "XDG_RUNTIME_DIR": self.runtime}

    def start_program(self, program, home, stdout, stderr, user=None):
        # A copy its user can surely reach (the build may lie in a home folder of root's).
        copy = f"{self.work}/classroom-map"
        shutil.copyfile(program, copy)
        os.chmod(copy, 0o755)
        program = copy
        shutil.chown(home, self.user, self.user)
        for folder, _, files in os.walk(home):
            shutil.chown(folder, self.user, self.user)
            for name in files:
                shutil.chown(os.path.join(folder, name), self.user, self.user)
        return super().start_program(program, home, stdout, stderr, user=self.user)

    def screenshot(self):
        shot = subprocess.run(["grim", "-t", "png", "-"], env=self.client_environment(), capture_output=True,
                              check=True, timeout=PATIENCE)
        return Image.open(io.BytesIO(shot.stdout)).convert("RGB")

    def _pointer(self, command):
        self.pointer.stdin.write(command + "\n")
        self.pointer.stdin.flush()
        if self.pointer.stdout.readline().strip() != "ok":
            raise RuntimeError("the virtual pointer went away")

    def move(self, point):
        self._pointer(f"move {point[0]} {point[1]}")

    def press(self):
        self._pointer("press")

    def release(self):
        self._pointer("release")

    def _wtype(self, *args):
        # Without the lead-in, the compositor can miss the first key of a new keyboard.
        subprocess.run(["wtype", "-s", "150"] + list(args), env=self.client_environment(), check=True,
                       timeout=PATIENCE)

    def type(self, text):
        self._wtype(text)

    def key(self, name):
        self._wtype("-k", name)

    def close(self, program):
        self.swaymsg(f"[pid={program.pid}]", "kill")

    def title_shown(self, program, window):
        def titles(node):
            own = [node.get("name") or ""] if node.get("pid") == program.pid else []
            return own + [t for child in node.get("nodes", []) + node.get("floating_nodes", [])
                          for t in titles(child)]
        found = titles(json.loads(self.swaymsg("-t", "get_tree").stdout))
        return found[0] if found else None

    def window_count(self, program):
        def windows(node):
            own = node.get("pid") == program.pid and node.get("type") in ("con", "floating_con")
            children = node.get("nodes", []) + node.get("floating_nodes", [])
            return int(own) + sum(windows(child) for child in children)
        return windows(json.loads(self.swaymsg("-t", "get_tree").stdout))


class KWinWayland(NestedCompositor):
    name = "kwin-wayland"

    def command(self):
        # The installed binary carries a file capability (to raise its own limits) that a
        # sandbox may refuse to start: a copy of it carries none.
        copy = f"{self.work}/kwin_wayland"
        shutil.copyfile(shutil.which("kwin_wayland"), copy)
        os.chmod(copy, 0o755)
        return ["dbus-run-session", "--", copy, f"--x11-display={self.display_name}", f"--socket={self.socket}",
                f"--width={SCREEN[0]}", f"--height={SCREEN[1]}", "--no-lockscreen", "--no-global-shortcuts",
                "--no-kactivities"]

    def title_shown(self, program, window):
        # KWin draws the title bar: above the client area, between the window's icon at its
        # left end and the buttons at its right, a title (centred) shows as pixels unlike the
        # bar's own colour.
        left, top, right, _ = window.rect()
        bar = self.screenshot().crop((left + 40, top - 26, right - 100, top - 6))
        colours = sorted(bar.getcolors(bar.width * bar.height), reverse=True)
        unlike = sum(n for n, _ in colours[1:])
        return "" if unlike <= 4 else f"{unlike} pixels of text"

    closes_while_dialog_open = True
    close_is_session_end = False

    def close(self, program):
        # KWin's close button, at the right end of the title bar it draws over the window.
        left, top, right, _ = self.client_area.rect()
        self.move((right - 20, top - 19))
        self.press()
        self.release()


class WestonEarlyCrossing(Weston):
    """weston, with the pointer's first crossing into its window made to come before its
    first repaint, the order that a fresh machine meets by chance."""
    name = "weston-early-crossing"
    early_crossing = True


ROWS = {
    "xfwm4": Xfwm4,
    "openbox": Openbox,
    "mutter-x11": MutterX11,
    "kwin-x11": KWinX11,
    "mutter-wayland": MutterWayland,
    "kwin-wayland": KWinWayland,
    "weston": Weston,
    "weston-early-crossing": WestonEarlyCrossing,
    "sway": Sway,
    "wine-zh-TW": WineChinese,
    "wine-en": WineEnglish,
}


def make(name, work, virtual_pointer=None):
    if name == "sway":
        return Sway(work, virtual_pointer)
    return ROWS[name](work)
