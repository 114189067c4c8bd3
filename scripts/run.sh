#!/usr/bin/env bash
# Installs what is missing, builds Classroom Map and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCLASSROOM_TESTS=OFF >/dev/null
cmake --build build -j2
# The computer icon is read from drive D: of the user's drives folder; put our sample
# there unless the user already has one.
icon="${XDG_DATA_HOME:-$HOME/.local/share}/classroom-map/drives/d/Project/icon/AddPc.bmp"
if [ ! -e "$icon" ]; then
  install -D -m 644 build/pictures/AddPc.bmp "$icon"
  echo "Installed the sample computer icon at $icon"
fi
exec ./build/classroom-map
