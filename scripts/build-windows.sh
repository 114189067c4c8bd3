#!/usr/bin/env bash
# Builds the Windows program on Debian 12, installs included: MinGW-w64, NSIS, Wine and the
# rest through scripts/install-deps.sh; libjpeg-turbo for Windows from Debian's own source
# package (kept in DIR for the next build); the pictures drawn by a native build of the
# picture program; then the cross build with its tests (run them with
# `ctest --test-dir DIR/build`). Leaves in DIR (default build-windows/):
#   classroom-map.exe          the program, one file, no DLL beside it
#   classroom-map-setup.exe    its installer (per machine, Start menu, uninstaller; /S silent)
#   classroom-map.zip          the program and the sample computer icon, for users without
#                              administrator rights
# Usage: bash scripts/build-windows.sh [DIR]      (JOBS=N sets the build's parallelism, 4)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(realpath -m "${1:-build-windows}")
jobs=${JOBS:-4}
bash scripts/install-deps.sh --windows
mkdir -p "$dir"

echo "== libjpeg-turbo for Windows"
JOBS=$jobs bash scripts/libjpeg-windows.sh "$dir"

echo "== The pictures, drawn by a native build of the picture program"
cmake -S . -B "$dir/native" -DCMAKE_BUILD_TYPE=Release -DCLASSROOM_TESTS=OFF >/dev/null
cmake --build "$dir/native" --target pictures -j"$jobs"

echo "== The Windows build"
cmake -S . -B "$dir/build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$dir/libjpeg-turbo" -DCLASSROOM_PICTURE_DIR="$dir/native/pictures" \
  -DCLASSROOM_TESTS=ON >/dev/null
cmake --build "$dir/build" -j"$jobs"

for f in classroom-map.exe classroom-map-setup.exe classroom-map.zip; do
  cp "$dir/build/$f" "$dir/$f"
  echo "$dir/$f"
done
