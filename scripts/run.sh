#!/usr/bin/env bash
# Installs what is missing, builds Classroom Map and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCLASSROOM_TESTS=OFF >/dev/null
cmake --build build -j2
# The computer icon "D:/Project/icon/AddPc.bmp" is looked for in the user's data folder,
# then in the system's; here the build's sample stands in for the system's, so a file of
# the user's own still wins and nothing is written into the home folder.
share=$PWD/build/share
install -D -m 644 build/pictures/AddPc.bmp "$share/classroom-map/drives/d/Project/icon/AddPc.bmp"
XDG_DATA_DIRS="$share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" exec ./build/classroom-map
