#!/usr/bin/python3
"""The Windows program's first frame and peak memory under Wine, side by side with the floors
of bench/windows/bare_window.cpp (the bare window; the bare window with the toolbar's
captions), in one Xvfb and one running Wine (so Wine's own start, the same for all, is left
out). The programs run in turn, A B C A B C ..., and each round gives one ratio against each
floor; the figures are the medians.

A run's first frame is the time from just before `wine PROGRAM` to the first moment the
middle of the program's window (inside its client area, for both) is drawn; its peak memory
is the program process's peak resident set (VmHWM) once it has settled.

Usage: wine_first_frame.py ROUNDS PROGRAM.exe FLOOR.exe [FLOOR.exe ...]
       (CLASSROOM_WINE_PREFIX: the prefix)"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "desktops"))

from Xlib import X, Xatom  # noqa: E402
from Xlib.error import XError  # noqa: E402

import desktops  # noqa: E402

FRAME_AT, FRAME_SIZE = (208, 71), (648, 562)
SETTLE = 0.3        # s a program is left running after its first frame, as a user sees it
PATIENCE = 30.0


def window_of(desktop, wm_class):
    for w in desktop.root.query_tree().children:
        try:
            geometry = w.get_geometry()
            if w.get_wm_class() and w.get_wm_class()[0] == wm_class and \
                    w.get_attributes().map_state == X.IsViewable and (geometry.width, geometry.height) == FRAME_SIZE:
                return w
        except XError:
            pass
    return None


def drawn(desktop, point):
    pixel = desktop.root.get_image(point[0], point[1], 1, 1, X.ZPixmap, 0xFFFFFFFF).data
    return pixel[:3] != b"\0\0\0"   # Xvfb's root is black where no window has drawn


def run(desktop, program):
    env = dict(os.environ, DISPLAY=desktop.display_name, **desktop.wine_environment())
    wm_class = os.path.basename(program).lower()
    middle = (FRAME_AT[0] + FRAME_SIZE[0] // 2, FRAME_AT[1] + FRAME_SIZE[1] // 2)
    started = time.monotonic()
    process = subprocess.Popen(["wine", program], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = started + PATIENCE
    window = None
    while time.monotonic() < deadline:
        window = window or window_of(desktop, wm_class)
        if window is not None and drawn(desktop, middle):
            break
        time.sleep(0.0005)
    else:
        raise RuntimeError(f"{program} showed no frame in {PATIENCE} s")
    frame = (time.monotonic() - started) * 1e3
    time.sleep(SETTLE)
    pid = window.get_full_property(desktop.atom("_NET_WM_PID"), Xatom.CARDINAL).value[0]
    with open(f"/proc/{pid}/status") as status:
        peak = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:")) / 1024
    os.kill(pid, signal.SIGKILL)
    process.wait()
    # The next run starts on a screen its window has left.
    while window_of(desktop, wm_class) is not None:
        time.sleep(0.001)
    return frame, peak


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    rounds, program = int(argv[1]), os.path.abspath(argv[2])
    floors = [os.path.abspath(f) for f in argv[3:]]
    work = tempfile.mkdtemp(prefix="classroom-map-wine-bench-")
    desktop = desktops.WineEnglish(work)
    desktop.start_server()
    env = dict(os.environ, **desktop.wine_environment())
    server = subprocess.Popen(["wineserver", "-f", "-p"], env=env)
    results = {p: [] for p in [program] + floors}
    try:
        for p in results:   # Wine's own start, and the files in the page cache
            run(desktop, p)
        for i in range(rounds):
            for p in results:
                results[p].append(run(desktop, p))
            print(f"round {i + 1:2d}: " + "   ".join(f"{os.path.basename(p)} {r[-1][0]:6.1f} ms {r[-1][1]:5.1f} MB"
                                                   for p, r in results.items()), file=sys.stderr)
    finally:
        subprocess.run(["wineserver", "-k"], env=env)
        server.wait()
        desktop.stop()
        subprocess.run(["rm", "-rf", work])

    def median(p, k):
        return statistics.median(r[k] for r in results[p])

    def verdict(ratio):
        return "meets" if ratio <= 1.2 else "misses"
    for floor in floors:
        name = os.path.splitext(os.path.basename(floor))[0]
        ratios = [statistics.median(a[k] / b[k] for a, b in zip(results[program], results[floor])) for k in (0, 1)]
        print(f"| Windows build's first frame under Wine ÷ {name} (median of {rounds} rounds) | {ratios[0]:.2f} "
              f"({median(program, 0):.1f} ms against {median(floor, 0):.1f}) | ≤ 1.20 | {verdict(ratios[0])} |")
        print(f"| Windows build's peak RSS under Wine ÷ {name} | {ratios[1]:.2f} "
              f"({median(program, 1):.1f} MB against {median(floor, 1):.1f}) | ≤ 1.20 | {verdict(ratios[1])} |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
