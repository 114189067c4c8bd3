#!/usr/bin/env bash
# Checks that a Windows program of the build stands alone: every DLL it imports is one that
# Windows itself ships, so no DLL of the compiler's runtime or of a library has to lie beside
# it. Usage: system-dlls.sh PROGRAM.exe...
set -euo pipefail
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
# DLLs of every Windows since 7 (lower case).
system_dlls=(advapi32.dll comctl32.dll comdlg32.dll dwmapi.dll gdi32.dll imm32.dll kernel32.dll
  msimg32.dll msvcrt.dll ntdll.dll ole32.dll oleacc.dll oleaut32.dll shell32.dll shlwapi.dll
  user32.dll uxtheme.dll version.dll ws2_32.dll)
failed=0
for program in "$@"; do
  dlls=$("$objdump" -p "$program" | awk '/DLL Name:/ { print tolower($3) }')
  [ -n "$dlls" ] || { echo "FAIL  $program: no imports read"; failed=1; continue; }
  for dll in $dlls; do
    [[ " ${system_dlls[*]} " == *" $dll "* ]] ||
      { echo "FAIL  $program imports $dll, which Windows does not ship"; failed=1; }
  done
  [ "$failed" -ne 0 ] || echo "ok    $(basename "$program") imports only Windows' own DLLs: $(echo $dlls)"
done
exit "$failed"
