#!/usr/bin/python3
"""Runs a command on an Xvfb of its own, the same X server the desktop rows start (one that
picks a free display number itself and takes a client before the command starts), and
stops the server when the command ends. The command's exit status is this one's.

Usage: on_xvfb.py LOGDIR COMMAND [ARGUMENT...]
The command finds the server in DISPLAY; the server's output goes to LOGDIR/xvfb.log."""
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # nothing written into the source folder

import desktops  # noqa: E402


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    server = desktops.XServer(sys.argv[1])
    try:
        server.start_server()
        status = subprocess.call(sys.argv[2:], env=dict(os.environ, DISPLAY=server.display_name))
    finally:
        server.stop()
    sys.exit(status)


if __name__ == "__main__":
    main()
