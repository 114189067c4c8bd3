#!/usr/bin/python3
"""The Windows installer as a classroom's administrator uses it, under Wine: installed
silently (/S) into a fresh prefix, it lays out the program, the sample computer icon, a
Start menu entry and an entry in Windows' installed programs, named in the system's language;
the installed program, started from its place with no drive D:, adds a computer from the
sample (seen on the screen) and is closed with exit code 0; the silent uninstall then leaves
nothing of it behind. Given the zip instead, it unpacks it into a folder of the user's, and
the program started from there adds a computer from the sample beside it.

Usage: installer-check.py ROW SETUP_OR_ZIP PICTURES OUTPUT
ROW is wine-zh-TW or wine-en (the Windows' language); CLASSROOM_WINE_PREFIX names the prefix
to copy."""
import os
import re
import shutil
import signal
import sys
import tempfile
import zipfile

sys.dont_write_bytecode = True  # nothing written into the source folder
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktops"))

import desktops  # noqa: E402
import scenario  # noqa: E402
import screen  # noqa: E402

FOLDER = "drive_c/Program Files/Classroom Map"
INSTALLED = [FOLDER + "/classroom-map.exe", FOLDER + "/drives/d/Project/icon/AddPc.bmp", FOLDER + "/uninstall.exe"]
# The name of the Start menu entry and of the installed program, by the Windows' language.
NAMES = {"wine-zh-TW": "教室配置圖", "wine-en": "Classroom Map"}
# What a Windows keeps too: the uninstaller runs from a copy of itself in the user's temporary
# folder (Wine's users/NAME/Temp), which Windows empties at its next start. Only the contents
# of the temporary folders are passed over; any other file left is a fault.
LEFT_TO_WINDOWS = re.compile(r"drive_c/(users/[^/]+/(appdata/local/)?temp|windows/temp)/.")


def files_of(prefix):
    found = set()
    for folder, _, names in os.walk(os.path.join(prefix, "drive_c")):
        relative = os.path.relpath(folder, prefix)
        found.add(relative + "/")
        found.update(os.path.join(relative, n) for n in names)
    return {f for f in found if not LEFT_TO_WINDOWS.match(f.lower())}


def registry_mentions(prefix):
    lines = []
    for name in ("system.reg", "user.reg"):
        with open(os.path.join(prefix, name), encoding="utf-8", errors="replace") as f:
            lines += [f"{name}: {line.strip()}" for line in f if "classroom" in line.lower()]
    return lines


class InstalledVisit(scenario.Visit):
    picture = "installed-pc1-added"

    def run(self):
        d = self.desktop
        d.start_server()
        before_files, before_registry = files_of(d.prefix), registry_mentions(d.prefix)
        self.require(not before_registry, "the fresh prefix knows nothing of the program")

        d.wine(self.program_file, "/S")
        name = NAMES[d.name]
        shortcut = f"drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/{name}.lnk"
        for path in INSTALLED + [shortcut]:
            self.expect(os.path.isfile(os.path.join(d.prefix, path)), f"installed: {path}")
        listed = d.wine("uninstaller", "--list").stdout
        self.expect(f"|||{name}\n" in listed, f"Windows' installed programs list {name}", listed.strip())

        # The installed program, as the Start menu starts it.
        self.program_adds("C:\\Program Files\\Classroom Map\\classroom-map.exe")

        d.wine("C:\\Program Files\\Classroom Map\\uninstall.exe", "/S")
        self.expect(name not in d.wine("uninstaller", "--list").stdout,
                    "uninstalled: Windows' installed programs no longer list it")
        left = sorted(files_of(d.prefix) - before_files)
        self.expect(not left, "uninstalled: no file or folder is left", ", ".join(left))
        self.expect(not registry_mentions(d.prefix), "uninstalled: the registry holds nothing of it",
                    "; ".join(registry_mentions(d.prefix)))

    def program_adds(self, windows_path):
        """Started at that place with no drive D:, the program adds pc1 with the sample's icon."""
        d = self.desktop
        self.expect(not os.path.exists(os.path.join(d.prefix, "dosdevices/d:")), "the prefix has no drive D:")
        home = tempfile.mkdtemp(prefix="home-", dir=d.work)
        self.stderr_path = os.path.join(d.work, "program.err")
        with open(os.path.join(d.work, "program.out"), "wb") as out, open(self.stderr_path, "wb") as err:
            self.program = d.start_program_argv(["wine", windows_path], home, out, err)
        try:
            self.adds_pc1()
        finally:
            if self.program.poll() is None:
                self.program.kill()
                self.program.wait()

    def adds_pc1(self):
        d = self.desktop
        self.x11_main = None
        self.window = self.waited(lambda: screen.find_map(d.screenshot(), self.pictures),
                                  "the program shows the classroom map")
        self.take_reference()
        self.click(scenario.ADD)
        last = (self.reference, None)
        for title, text in (("新增", "pc1"), ("X", "100"), ("Y", "150")):
            last = self.answer(last, text, title=title)
        self.waited(lambda: screen.icon_shown(d.screenshot(), self.window, (100, 150), self.pictures),
                    "pc1's icon, the sample beside the program, shows at (100, 150)")
        self.save(self.picture)
        d.close(self.program)
        code = self.program.wait(screen.PATIENCE)
        self.expect(code == 0, "the program ends with exit code 0 when closed", f"got {code}")
        self.expect_nothing_said()


class UnpackedVisit(InstalledVisit):
    """The zip, for a user without administrator rights: unpacked into a folder of the user's
    and run from there."""
    picture = "unpacked-pc1-added"

    def run(self):
        d = self.desktop
        d.start_server()
        folder = os.path.join(d.prefix, "drive_c/users/Public/Classroom Map")
        with zipfile.ZipFile(self.program_file) as z:
            self.expect(sorted(z.namelist()) == ["classroom-map.exe", "drives/d/Project/icon/AddPc.bmp"],
                        "the zip holds the program and the sample beside it", ", ".join(z.namelist()))
            z.extractall(folder)
        self.program_adds("C:\\users\\Public\\Classroom Map\\classroom-map.exe")



def main(argv):
    if len(argv) != 5 or argv[1] not in NAMES:
        print(__doc__)
        return 2
    row, setup, pictures, output = argv[1:5]
    os.makedirs(output, exist_ok=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("ended by SIGTERM"))
    work = tempfile.mkdtemp(prefix="classroom-map-installer-")
    desktop = desktops.make(row, work)
    visit = (UnpackedVisit if setup.endswith(".zip") else InstalledVisit)(desktop, os.path.abspath(setup), pictures,
                                                                          output)
    try:
        visit.run()
    except scenario.Failure as failure:
        visit.failures.append(str(failure))
        print(f"FAIL  {failure}")
    finally:
        desktop.stop()
        shutil.rmtree(work, ignore_errors=True)
    print(f"installer on {row}: {len(visit.failures)} failed" + (": " + "; ".join(visit.failures) if visit.failures else ""))
    return 1 if visit.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
