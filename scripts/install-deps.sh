#!/usr/bin/env bash
# Installs the Debian packages Classroom Map needs, if missing, on Debian 12 (bookworm) or
# Debian 13 (trixie).
#
#   install-deps.sh            what building and running the program needs
#   install-deps.sh --tests    that, and what the tests, the fuzz targets, the package
#                              checks and the Windows build need besides
#   install-deps.sh --windows  what building the program needs, and what building the
#                              Windows program and its installer needs
#   install-deps.sh [--tests|--windows] NAME...
#                              the names given are installed too: the tools of a script that
#                              only some developers run (bench/profile_first_frame.sh's
#                              profilers)
#
# Every name below exists on both releases: the sanitizer runtime comes through the release's
# default clang (libclang-rt-dev, not a numbered one), and only development packages of
# libraries are named, whose names Debian 13's 64-bit time transition left as they were.
# Each set is one list, a few names to a line, grouped by what needs them; a new need adds
# its names to the group it belongs to.
set -euo pipefail

# Building and running: the compiler, CMake, Qt 6 (with its Wayland platform), libjpeg and
# zlib for the pictures drawn at build time, xcb for the X11 backend, the two font families
# the captions are written in.
run_packages=(
  build-essential cmake
  qt6-base-dev qt6-wayland libxcb1-dev libjpeg-dev zlib1g-dev
  fonts-wqy-microhei fonts-dejavu-core
)

# The tests and checks, on top of the set above.
test_packages=(
  # in-process and end-to-end tests, under Xvfb with real X input
  libgtest-dev libgmock-dev libx11-dev libxtst-dev
  xvfb xauth x11-utils x11-xserver-utils xdotool python3 python3-xlib python3-pil
  # the installed layout, and the program under a headless Wayland compositor
  desktop-file-utils appstream man-db weston
  # a screen reader's walk through the program, over AT-SPI
  dbus dbus-bin at-spi2-core python3-pyatspi
  # the desktop rows: window managers and compositors
  openbox xfwm4 mutter sway wtype grim libwayland-dev pkg-config
  kwin-x11 kwin-wayland kwin-style-breeze
  # the sanitizer build and the fuzz targets
  clang libclang-rt-dev
  # the benchmarks
  libbenchmark-dev libxdamage-dev libjpeg-turbo-progs
  # style checks
  clang-format shellcheck
  # the Debian package, here and in a Debian 13 system made for it
  debhelper lintian mmdebstrap
)

# The Windows program (scripts/build-windows.sh), on top of the first set: MinGW-w64; nasm and
# dpkg-dev for libjpeg-turbo built from Debian's source package; NSIS for the installer; Wine,
# its fonts and locales (Wine's zh-TW locale) to run and test it. The tests need it too.
windows_packages=(
  g++-mingw-w64-x86-64-posix nasm dpkg-dev nsis wine wine64 fonts-wine locales
)

packages=("${run_packages[@]}")
case "${1:-}" in
  --tests) shift; packages+=("${test_packages[@]}" "${windows_packages[@]}") ;;
  --windows) shift; packages+=("${windows_packages[@]}") ;;
esac
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  # Another install (a desktop's updater, a second terminal) may hold apt's locks: the
  # install waits up to a quarter of an hour for dpkg's lock rather than failing. apt-get
  # update gives up at once on the package lists' lock whatever it is told, so it is
  # asked again while that lock is what stops it, for as long.
  for ((waited = 0; ; waited += 5)); do
    update=$($SUDO apt-get update -qq 2>&1) && break
    if ! grep -q 'Could not get lock' <<<"$update" || [ "$waited" -ge 900 ]; then
      echo "$update" >&2
      exit 1
    fi
    sleep 5
  done
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
    --no-install-recommends "${missing[@]}"
fi
