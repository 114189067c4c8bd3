#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what the desktop finds there: the
# program, its menu entry, and the icon that entry names at every size of the theme.
# Usage: install-check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
[ -x "$prefix/bin/classroom-map" ] || fail "bin/classroom-map is not installed as a program"

entry="$prefix/share/applications/classroom-map.desktop"
[ -f "$entry" ] || fail "no desktop entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
fi
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Name)" = "Classroom Map" ] || fail "Name is '$(key Name)'"
[ "$(key Type)" = "Application" ] || fail "Type is '$(key Type)'"
[ "$(key Categories)" = "Education;" ] || fail "Categories is '$(key Categories)'"
# The menu starts the program by the name it is installed under, and shows the icon
# the theme holds under the name it gives.
[ -x "$prefix/bin/$(key Exec)" ] || fail "Exec '$(key Exec)' is not the installed program"
icon=$(key Icon)
for size in 16 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no $size px icon named $icon"
  # PNG signature, then the IHDR chunk's width and height as big-endian words.
  read -r w h < <(od -An -tu1 -j16 -N8 "$png" | awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "the $size px icon is ${w}x${h}"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" || fail "no scalable icon named $icon"
echo "installed layout ok"
