#!/usr/bin/env bash
# Runs a program of the Windows build under Wine, in the prefix tests/windows/wine-prefix.sh
# made, and exits with the program's exit code. ctest runs every test of that build through
# it (CMAKE_CROSSCOMPILING_EMULATOR), so a test exits with the code the program gave Windows.
# Usage: wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
set -euo pipefail
export WINEPREFIX=${1:?usage: wine-run.sh PREFIX PROGRAM [ARGUMENTS...]}
shift
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
export LOCPATH=$WINEPREFIX.locales
[ -f "$WINEPREFIX/.classroom-map-ready" ] || { echo "wine-run.sh: no prefix made at $WINEPREFIX" >&2; exit 1; }
exec wine "$@"
