#!/usr/bin/env bash
# Installs the Debian packages Classroom Map needs to build, run and test, if missing, on
# Debian 12 (bookworm) or Debian 13 (trixie). Every name below exists on both: the sanitizer
# runtime comes through the release's default clang (libclang-rt-dev, not a numbered one), and
# only development packages of libraries are named, whose names Debian 13's 64-bit time
# transition left as they were. mmdebstrap makes the Debian 13 system the package is tried in.
# Xorg with its dummy driver gives the Windows program two monitors side by side under Wine
# (tests/windows/monitors-check.py): Xvfb has one monitor a screen.
# Names given as arguments are installed too, if missing: the tools of a script that only
# some developers run (bench/profile_first_frame.sh's profilers).
set -euo pipefail
packages=(
  build-essential cmake pkg-config clang libclang-rt-dev
  qt6-base-dev libxcb1-dev libjpeg-dev libjpeg-turbo-progs
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils x11-xserver-utils libx11-dev libxtst-dev libxdamage-dev
  xserver-xorg-core xserver-xorg-video-dummy
  fonts-wqy-microhei fonts-dejavu-core
  zlib1g-dev desktop-file-utils qt6-wayland weston python3
  dbus dbus-bin at-spi2-core python3-pyatspi xdotool
  openbox xfwm4 mutter sway wtype grim libwayland-dev python3-pil python3-xlib
  debhelper lintian appstream man-db
  mmdebstrap
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
