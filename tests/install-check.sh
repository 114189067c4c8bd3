#!/usr/bin/env bash
# Installs a build into a scratch prefix and checks what the desktop finds there: the
# program, its menu entry, the icon that entry names at every size of the theme, the
# software centres' metadata, the manual page and the sample computer icon.
# Usage: install-check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
[ -x "$prefix/bin/classroom-map" ] || fail "bin/classroom-map is not installed as a program"

id=example.c_seed_b327376c.ClassroomMap
entry="$prefix/share/applications/$id.desktop"
[ -f "$entry" ] || fail "no desktop entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
fi
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Name)" = "Classroom Map" ] || fail "Name is '$(key Name)'"
[ -n "$(key 'Name\[zh_TW\]')" ] || fail "no Name[zh_TW]"
[ -n "$(key 'Comment\[zh_TW\]')" ] || fail "no Comment[zh_TW]"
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
  if [ "$w" != "$size" ] || [ "$h" != "$size" ]; then fail "the $size px icon is ${w}x${h}"; fi
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" || fail "no scalable icon named $icon"

# Software centres find the program by the metadata's id, which names the menu entry.
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
[ -f "$metainfo" ] || fail "no metadata at share/metainfo/$id.metainfo.xml"
grep -q "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metadata does not launch $id.desktop"
for lang in '' ' xml:lang="zh-TW"'; do
  grep -q "<summary$lang>" "$metainfo" || fail "no summary$lang in the metadata"
  grep -q "<p$lang>" "$metainfo" || fail "no description$lang in the metadata"
done
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metadata"
fi

man="$prefix/share/man/man1/classroom-map.1"
[ -f "$man" ] || fail "no manual page classroom-map(1)"
if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
fi

# The sample computer icon where the program finds drive D: in the system's data folder.
cmp -s "$prefix/share/classroom-map/drives/d/Project/icon/AddPc.bmp" "$build/pictures/AddPc.bmp" ||
  fail "the sample computer icon is not installed at share/classroom-map/drives/d/Project/icon/AddPc.bmp"
echo "installed layout ok"
