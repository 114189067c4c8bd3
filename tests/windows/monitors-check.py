#!/usr/bin/env python3
"""The Windows program under Wine on two monitors side by side, driven by real input:
  - a screen reader listening from its own process (accessibility-probe --events) hears a
    computer added by typing: created, named, placed;
  - with the main window dragged by its title bar onto the second monitor, the error display
    opens in the middle of that monitor, over the program;
  - told it has moved to a monitor of another density (dpi-change), the main window takes the
    place suggested and draws its inside exactly as one opened at that density does, at 125,
    150 and 200 %.
The two monitors are outputs of Xorg's dummy driver (Xvfb has one monitor a screen); the rest
runs in Xvfb, on one monitor large enough for the main window at 200 %. Wine 8
itself has one density for every monitor: the density a window opens at is the prefix's
LogPixels, set here for each start and put back to 96 at the end.

It is run by hand, not by the test command (about a minute, and a real X server the test set
does not install); Xorg and its dummy driver come with
`bash scripts/install-deps.sh --windows xserver-xorg-core xserver-xorg-video-dummy`.

Usage: monitors-check.py BUILD PREFIX [OUT]
  BUILD   the Windows build folder (classroom-map.exe, tests/windows/*.exe)
  PREFIX  a prefix made by tests/windows/wine-prefix.sh, used by nothing else meanwhile (its
          D: drive is the build's zip's while the check runs)
  OUT     where the screenshots are saved (default BUILD/monitors-check)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from PIL import Image, ImageChops
from Xlib import X, display

SCREEN = (1920, 1440)  # one monitor with room for the main window at 200 %
MONITOR = (1024, 768)  # each of the two side by side
SECOND = MONITOR[0]  # the second monitor's left edge
MAIN_SIZE = (648, 562)  # the main window's frame at 96 dpi under Wine
ADD = (36, 33)  # the Add button in the main window's inside, at 100 %
FRAME = (4, 23)  # the main window's inside in its frame, Wine's frame at 96 dpi
DEADLINE = 60

XORG_CONF = """Section "ServerFlags"
  Option "AutoAddDevices" "false"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1024x768"
    Virtual 2048 768
  EndSubSection
EndSection
"""


class Failure(Exception):
    pass


def wait_for(condition, what):
    """Polls until `condition` gives a true value, which it returns; fails after DEADLINE s."""
    end = time.monotonic() + DEADLINE
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure(f"not seen in {DEADLINE} s: {what}")
        time.sleep(0.1)


class Session:
    def __init__(self, build, prefix, out, shown):
        self.build, self.prefix, self.out, self.shown = build, prefix, out, shown
        self.d = display.Display(shown)
        self.root = self.d.screen().root
        self.env = dict(os.environ, DISPLAY=shown, WINEPREFIX=prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", LOCPATH=prefix + ".locales")
        self.program = None

    def wine(self, *args, **kw):
        return subprocess.run(["wine", *args], env=self.env, **kw)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True)

    def screenshot(self):
        g = self.root.get_geometry()
        reply = self.root.get_image(0, 0, g.width, g.height, X.ZPixmap, 0xFFFFFFFF)
        return Image.frombytes("RGB", (g.width, g.height), reply.data, "raw", "BGRX")

    def save(self, name, shot=None):
        (shot or self.screenshot()).save(os.path.join(self.out, name + ".png"))

    def windows(self):
        """The program's windows shown: (X id, x, y, width, height) each, Wine's windows being
        the root's own children without a window manager; not the application window, of no
        size."""
        found = []
        for w in self.root.query_tree().children:
            try:
                if w.get_attributes().map_state != X.IsViewable:
                    continue
                g = w.get_geometry()
            except Exception:  # gone meanwhile
                continue
            if g.width > 1:
                found.append((w.id, g.x, g.y, g.width, g.height))
        return found

    def main_window(self):
        """The main window's frame (x, y, width, height): the one window of its size or larger."""
        big = [w[1:] for w in self.windows() if w[3] >= MAIN_SIZE[0]]
        return big[0] if len(big) == 1 else None

    def dialog(self):
        """The one window shown beside the main window (a prompt, the error display), or None."""
        small = [w for w in self.windows() if w[3] < MAIN_SIZE[0]]
        return small[0] if len(small) == 1 else None

    def start(self, dpi):
        self.wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                  "/d", str(dpi), "/f", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        subprocess.run(["wineserver", "-w"], env=self.env, check=True)
        self.program = subprocess.Popen(["wine", os.path.join(self.build, "classroom-map.exe")], env=self.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return wait_for(self.main_window, f"the main window opened at {dpi} dpi")

    def close(self):
        main = wait_for(self.main_window, "the main window, to close")
        # The close box: at the frame's top-right corner, Wine's frame being at 96 dpi.
        x, y, w, _ = main
        self.xdotool("mousemove", x + w - 12, y + 12, "click", 1)
        code = self.program.wait(timeout=DEADLINE)
        if code != 0:
            raise Failure(f"the program exited with {code}")
        subprocess.run(["wineserver", "-w"], env=self.env, check=True)

    def answer(self, text):
        """Waits for a prompt, types the text (seen going in), presses Return and waits for
        the prompt to go."""
        box = wait_for(self.dialog, "a prompt")
        before = self.screenshot().crop(box_area(box))
        self.xdotool("type", "--delay", 50, text)
        wait_for(lambda: ImageChops.difference(before, self.screenshot().crop(box_area(box))).getbbox(),
                 f"{text!r} typed into the prompt")
        self.xdotool("key", "Return")
        wait_for(lambda: (self.dialog() or (None,))[0] != box[0], "the prompt answered")

    def add(self, main, name, x, y, last_prompt=True):
        self.xdotool("mousemove", main[0] + FRAME[0] + ADD[0], main[1] + FRAME[1] + ADD[1], "click", 1)
        self.answer(name)
        self.answer(str(x))
        if last_prompt:
            self.answer(str(y))


def box_area(w):
    return (w[1], w[2], w[1] + w[3], w[2] + w[4])


def check_screen_reader(s):
    main = s.start(96)
    probe = subprocess.Popen(["wine", os.path.join(s.build, "tests/windows/accessibility-probe.exe"), "--events"],
                             env=s.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    if probe.stdout.readline().strip() != "listening":
        raise Failure("the probe does not listen")
    heard = []
    threading.Thread(target=lambda: heard.extend(line.rstrip("\n") for line in probe.stdout), daemon=True).start()
    s.add(main, "pc1", 100, 150)

    def told(line):
        return any(h.startswith(line) for h in list(heard))
    wait_for(lambda: told("create\tgraphic\tpc1") and told("location\tgraphic\tpc1\tx 100, y 150"),
             "the screen reader told of pc1: created, a picture named pc1, placed at (100, 150)")
    s.save("1-screen-reader")
    s.close()
    probe.wait(timeout=DEADLINE)
    print("screen reader: " + "; ".join(sorted(set(heard))))


def check_error_display(s):
    main = s.start(96)
    # Dragged by its title bar onto the second monitor, as a hand does, step by step.
    grab = (main[0] + 300, main[1] + 11)
    s.xdotool("mousemove", *grab, "mousedown", 1)
    for step in range(1, 21):
        s.xdotool("mousemove", grab[0] + SECOND * step // 20, grab[1])
        at = main[0] + SECOND * step // 20
        wait_for(lambda: (s.main_window() or (None,))[0] == at, f"the main window carried to x {at}")
    s.xdotool("mouseup", 1)
    main = wait_for(lambda: (m := s.main_window()) and m[0] >= SECOND and m, "the main window on the second monitor")
    s.add(main, "pc2", "abc", 0, last_prompt=False)
    box = wait_for(s.dialog, "the error display")
    s.save("2-error-display")
    middle = (box[1] + box[3] // 2, box[2] + box[4] // 2)
    expected = (SECOND + MONITOR[0] // 2, MONITOR[1] // 2)
    if abs(middle[0] - expected[0]) > 2 or abs(middle[1] - expected[1]) > 2:
        raise Failure(f"the error display's middle is at {middle}, not at the second monitor's {expected}")
    s.xdotool("key", "Return")
    wait_for(lambda: not s.dialog(), "the error display answered")
    s.close()
    print(f"error display: in the middle of the second monitor, at {box_area(box)}")


def check_density(s):
    for dpi in (120, 144, 192):
        main = s.start(96)
        subprocess.run(["wine", os.path.join(s.build, "tests/windows/dpi-change.exe"), "ClassroomMapForm", "96",
                        str(dpi)], env=s.env, check=True)
        # The frame scaled, rounded as Windows' MulDiv rounds.
        want = (main[0], main[1], (MAIN_SIZE[0] * dpi + 48) // 96, (MAIN_SIZE[1] * dpi + 48) // 96)
        wait_for(lambda: s.main_window() == want, f"the main window moved to {want}")
        changed_shot = wait_for(lambda: settled(s), "the main window drawn at the new density")
        s.save(f"3-changed-to-{dpi}", changed_shot)
        # What both windows have of their inside: the toolbar and the map, 640x500 at 100 %,
        # below Wine's frame, which Wine draws at the density the program opened at.
        size = (640 * dpi // 96, 500 * dpi // 96)
        left, top = main[0] + FRAME[0], main[1] + FRAME[1]
        changed = changed_shot.crop((left, top, left + size[0], top + size[1]))
        s.close()
        opened = s.start(dpi)
        opened_shot = wait_for(lambda: settled(s), f"the main window drawn at {dpi} dpi")
        s.save(f"3-opened-at-{dpi}", opened_shot)
        s.close()
        # Its inside lies below a frame of that density: where the same pixels begin, if
        # anywhere near the frame's corner.
        for dx in range(0, 12):
            for dy in range(FRAME[1], 3 * FRAME[1]):
                corner = (opened[0] + dx, opened[1] + dy)
                fresh = opened_shot.crop((*corner, corner[0] + size[0], corner[1] + size[1]))
                if ImageChops.difference(changed, fresh).getbbox() is None:
                    break
            else:
                continue
            break
        else:
            raise Failure(f"at {dpi} dpi the window moved there draws its inside otherwise than one opened there")
        print(f"density {dpi}: moved there, drawn as one opened there (its inside at {dx}, {dy} in the frame)")


def settled(s):
    """A screenshot once two taken one after the other are alike (the window fully drawn)."""
    a = s.screenshot()
    b = s.screenshot()
    return b if ImageChops.difference(a, b).getbbox() is None else None


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    build, prefix = (os.path.realpath(p) for p in sys.argv[1:3])
    out = os.path.realpath(sys.argv[3] if len(sys.argv) == 4 else os.path.join(build, "monitors-check"))
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="monitors-check-")
    conf = os.path.join(work, "xorg.conf")
    with open(conf, "w") as f:
        f.write(XORG_CONF)
    number = 90 + os.getpid() % 100
    servers = []
    s = None
    # The computers' icon at its real place: the D: drive of the zip the build made.
    drive = os.path.join(prefix, "dosdevices", "d:")
    if os.path.lexists(drive):
        os.remove(drive)
    os.symlink(os.path.join(build, "packaging", "windows", "zip", "drives", "d"), drive)
    try:
        servers.append(subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten",
                                         "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        s = wait_for(lambda: try_session(build, prefix, out, f":{number}"), "Xvfb")
        check_screen_reader(s)
        check_density(s)
        subprocess.run(["wineserver", "-k"], env=s.env)
        subprocess.run(["wineserver", "-w"], env=s.env)

        shown = f":{number + 1}"
        servers.append(subprocess.Popen(["Xorg", shown, "-config", conf, "-noreset", "-nolisten", "tcp",
                                         "-novtswitch", "-sharevts", "-logfile", os.path.join(work, "xorg.log")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        s = wait_for(lambda: try_session(build, prefix, out, shown), "Xorg")
        env = dict(os.environ, DISPLAY=shown)
        # The dummy driver's second output comes with no modes: the first one's 1024x768 is
        # given to it under a name of its own, and it is put to the right of the first.
        subprocess.run(["xrandr", "--newmode", "second", "63.50", "1024", "1072", "1176", "1328", "768", "771",
                        "775", "798", "-hsync", "+vsync"], env=env, check=True)
        subprocess.run(["xrandr", "--addmode", "DUMMY1", "second"], env=env, check=True)
        subprocess.run(["xrandr", "--output", "DUMMY1", "--mode", "second", "--right-of", "DUMMY0"], env=env,
                       check=True)
        wait_for(lambda: "Monitors: 2" in subprocess.run(["xrandr", "--listactivemonitors"], env=env, text=True,
                                                         capture_output=True).stdout, "the two monitors")
        check_error_display(s)
    except Failure as failure:
        if s:
            s.save("failure")
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        if s:
            subprocess.run(["wineserver", "-k"], env=s.env)
            s.wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", "96",
                   "/f", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=s.env)
        for server in servers:
            server.terminate()
            server.wait()
        os.remove(drive)
        shutil.rmtree(work, ignore_errors=True)
    print("monitors-check: passed; screenshots in " + out)
    return 0


def try_session(build, prefix, out, shown):
    try:
        return Session(build, prefix, out, shown)
    except Exception:
        return None


if __name__ == "__main__":
    sys.exit(main())
