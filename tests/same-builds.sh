#!/usr/bin/env bash
# Two builds of the same sources, as .deb files: exits 0 if they are the same byte for byte;
# else shows how they differ (every difference with diffoscope where it is installed, else
# the lists of their files) and exits 1.
# Usage: same-builds.sh FIRST.deb SECOND.deb
set -euo pipefail
cmp "$1" "$2" && exit 0
if command -v diffoscope >/dev/null; then
  diffoscope "$1" "$2" || true
else
  diff <(dpkg-deb -c "$1") <(dpkg-deb -c "$2") || true
  echo "(install diffoscope to see every difference)"
fi
exit 1
