#!/usr/bin/env bash
# The Debian package, as a packager and then a school's administrator meet it, on this
# machine's Debian 12 or on Debian 13 (trixie) in a system made for it. The same sequence
# either way:
# - built twice from the same sources in two folders of different names, into byte-identical
#   packages. The second build is there only for that comparison: a build that depends on
#   where it ran or on what ran before shows only against another build;
# - the compiler has nothing to say; lintian reports no error and no warning;
# - installed with apt-get, with only what the package declares; the installed program,
#   started from an empty home with no XDG_DATA_HOME, must add a computer with the installed
#   sample icon and write its toolbar's Chinese captions (the build's end-to-end test
#   program drives it under Xvfb with real X input);
# - purged, leaving nothing it installed behind.
# Here, the first build leaves out the in-process tests, which the release and sanitizer
# builds of the same run have passed. In the Debian 13 system the first build runs them (the
# only run against Debian 13's Qt and compiler), and the end-to-end tests are built there
# against that build and run on Debian 13's Xvfb. That system is made from Debian's mirror
# (DEBIAN_MIRROR names another) with the package's build dependencies, and an untouched copy
# of it is kept for the install; the installed program there is driven from outside (the X
# server runs outside, its socket is shown inside).
#
# Usage: package-check.sh --here WORK E2E_TESTS     on this machine
#        package-check.sh --inside WORK E2E_TESTS   in the Debian 13 system in WORK (made
#                                                   first unless --make-system made it)
#        package-check.sh --make-system WORK        only makes that system, and stops: it
#                                                   waits on the mirror and the disk far more
#                                                   than on the processor, so it can be made
#                                                   beside a build
#   WORK       a folder for the builds, the systems and the logs (emptied first, but for the
#              system that --make-system left there)
#   E2E_TESTS  the build's end-to-end test program (runs here in both cases)
# Needs root (apt-get and dpkg; mmdebstrap, chroot and mount for Debian 13).
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
package=classroom-map
release=trixie
mode=${1:-}
case "$mode $#" in
  "--here 3" | "--inside 3" | "--make-system 2") ;;
  *)
    echo "usage: package-check.sh --here|--inside WORK E2E_TESTS | package-check.sh --make-system WORK" >&2
    exit 2
    ;;
esac
[ "$(id -u)" -eq 0 ] || { echo "package-check.sh needs root"; exit 1; }
mkdir -p "$2"
work=$(realpath "$2")
[ "$mode" = --make-system ] || e2e=$(realpath "$3")
started=$(date +%s)
# Another install on the machine may hold dpkg's lock for a while: apt-get waits for it.
lock_wait=-oDPkg::Lock::Timeout=900

fail() { echo "FAIL: $*"; exit 1; }
step() { echo "-- $* ($(date -u +%T), $(($(date +%s) - started)) s)"; }

# --- Where the package is built and where it is installed
if [ "$mode" = --here ]; then
  build_root=
  install_root=
  builds=$work/builds
  on_builder() { (cd / && DEBIAN_FRONTEND=noninteractive bash -c "$1"); }
  on_installer() { on_builder "$1"; }
  installed_by_us=
  purge_if_left() {
    if [ -n "$installed_by_us" ]; then apt-get "$lock_wait" purge -y -qq "$package" >/dev/null 2>&1 || true; fi
  }
  trap purge_if_left EXIT
else
  build_root=$work/build-root
  install_root=$work/clean-root
  builds=/build
  # Runs a shell command as root inside a system, with a plain environment.
  inside() {  # root, command
    chroot "$1" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
      DEBIAN_FRONTEND=noninteractive bash -c "$2"
  }
  on_builder() { inside "$build_root" "$1"; }
  on_installer() { inside "$install_root" "$1"; }
  # Everything mounted below $work, deepest first.
  mounts_below() { awk -v w="$work/" 'index($2, w) == 1 { print $2 }' /proc/self/mounts | sort -r; }
  unmount_all() {
    local m
    for m in $(mounts_below); do umount "$m" 2>/dev/null || umount -l "$m"; done
  }
  trap unmount_all EXIT
  # The folders a program inside needs from the machine: processes, devices, its own shared
  # memory.
  mount_system() {  # root
    mount -t proc proc "$1/proc"
    mount --bind /dev "$1/dev"
    mount -t tmpfs -o mode=1777 shm "$1/dev/shm"
  }
fi

make_systems() {
  local mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
  # A run starts from nothing (only a previous run's folder, none of it mounted any more).
  unmount_all
  [ -z "$(mounts_below)" ] || fail "something is still mounted below $work"
  rm -rf "$work"
  mkdir -p "$work"

  step "making a minimal Debian 13 system from $mirror"
  # mmdebstrap makes the same minimal system as `debootstrap --variant=minbase`, but fetches
  # with apt, many packages at a time, where debootstrap fetches one after another; that and
  # dpkg not waiting for each file to reach the disk (the systems are thrown away after the
  # run) make it several times faster. The system gets the release, its updates and its
  # security updates, as a school's has them; what packages only recommend is never
  # installed, so that the install must work with what the package depends on. The package
  # lists stay, for the two installs that follow.
  mmdebstrap --variant=minbase --dpkgopt=force-unsafe-io --aptopt='APT::Install-Recommends "false"' \
    --skip=cleanup/apt/lists "$release" "$build_root" "deb $mirror $release main" \
    "deb $mirror $release-updates main" "deb ${mirror%/debian}/debian-security $release-security main" \
    >"$work/mmdebstrap.log" 2>&1 || { tail -20 "$work/mmdebstrap.log"; fail "the Debian 13 system could not be made"; }
  # The untouched copy, for the install.
  cp -a "$build_root" "$install_root"
  mount_system "$build_root"
  mount_system "$install_root"

  step "installing the build dependencies the package declares, and the end-to-end tests' tools"
  bash "$source/tests/copy-sources.sh" "$source" "$build_root/build/control/$package"
  on_builder "cd /build/control/$package && apt-get build-dep -y -qq ./ && apt-get install -y -qq lintian \
    xvfb x11-xserver-utils dbus dbus-bin at-spi2-core python3-pyatspi python3-xlib python3-pil" \
    >"$work/build-dep.log" 2>&1 || { tail -40 "$work/build-dep.log"; fail "the build dependencies did not install"; }
  rm -rf "$build_root/build"
  on_builder 'gcc --version | head -1; dpkg-query -W qt6-base-dev lintian debhelper cmake'
}

# --- The system to build in, and the check's start
made=$work/system-made
case "$mode" in
  --make-system)
    make_systems
    unmount_all
    touch "$made"
    step "the Debian 13 system is made; the check will start from it"
    exit 0
    ;;
  --inside)
    if [ -f "$made" ]; then
      rm "$made"
      step "starting from the Debian 13 system made ahead"
      mount_system "$build_root"
      mount_system "$install_root"
    else
      make_systems
    fi
    ;;
  --here)
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
      fail "$package is installed already; remove it first (apt-get purge $package)"
    fi
    rm -rf "$work"
    mkdir -p "$work"
    ;;
esac

# --- Two builds, compared
first=$builds/first/$package
second=$builds/second/place/$package-again
bash "$source/tests/copy-sources.sh" "$source" "$build_root$first"
bash "$source/tests/copy-sources.sh" "$source" "$build_root$second"

# As many compile jobs as cores, four at most: the machine is shared with other builds.
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
build() {  # folder as the builder sees it, extra DEB_BUILD_OPTIONS
  on_builder "cd $1 && DEB_BUILD_OPTIONS='parallel=$jobs $2' dpkg-buildpackage -us -uc -b" \
    >"$work/$(basename "$1").log" 2>&1 ||
    { tail -60 "$work/$(basename "$1").log"; fail "the package did not build in $1 (DEB_BUILD_OPTIONS=$2)"; }
}
if [ "$mode" = --inside ]; then
  step "building the package, with its in-process tests"
  build "$first" ""
  grep -E '^(1/1 Test|100% tests passed)|tests passed' "$work/$package.log" || true
else
  step "building the package"
  build "$first" nocheck
fi
if grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$work/$package.log"; then fail "the compiler warns"; fi
step "building it again in another folder"
build "$second" nocheck

deb=$(ls "$build_root$builds/first/${package}_"*_amd64.deb)
again=$(ls "$build_root$builds/second/place/${package}_"*_amd64.deb)
echo "built $(basename "$deb")"
step "comparing the two builds"
bash "$source/tests/same-builds.sh" "$deb" "$again" || fail "two builds of the same sources differ"

step "lintian"
on_builder "lintian --version; cd $builds/first && lintian --fail-on error,warning --display-info \
  ${package}_*_amd64.changes ${package}_*_amd64.deb" | tee "$work/lintian.log" ||
  fail "lintian reports an error or a warning"

if [ "$mode" = --inside ]; then
  step "the end-to-end tests, built against that build, on Debian 13's Xvfb"
  # The program driven with real X input, and a screen reader's walk through it over
  # AT-SPI (the names Qt 6.8 hands on for the window, the buttons and the computers).
  on_builder "cd $first && cmake --build obj-x86_64-linux-gnu --target e2e-tests -j$jobs &&
    ctest --test-dir obj-x86_64-linux-gnu -R '^(e2e-tests|accessibility-e2e)\$' --output-on-failure" \
    >"$work/e2e.log" 2>&1 || { tail -80 "$work/e2e.log"; fail "the end-to-end tests fail on Debian 13"; }
  grep -E 'Test +#' "$work/e2e.log"
  ! grep -q 'Skipped' "$work/e2e.log" || fail "an end-to-end test was skipped on Debian 13"
  grep -q '100% tests passed, 0 tests failed out of 2' "$work/e2e.log" ||
    fail "the end-to-end tests did not all run on Debian 13"
fi

# --- Installed, used, purged
step "installing it with apt-get"
mkdir -p "$install_root/tmp/$package-check"
cp "$deb" "$install_root/tmp/$package-check/"
[ "$mode" = --inside ] || installed_by_us=1
on_installer "apt-get $lock_wait install -y -qq /tmp/$package-check/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt-get could not install $(basename "$deb")"; }
rm -r "$install_root/tmp/$package-check"
on_installer "dpkg-query -L $package" >"$work/files"
[ -x "$install_root/usr/bin/classroom-map" ] || fail "no /usr/bin/classroom-map after the install"

step "the installed program, with an empty home"
installed_program=/usr/bin/classroom-map
if [ "$mode" = --inside ]; then
  # The end-to-end program starts its own Xvfb here and the installed program inside the
  # system through this wrapper; the X socket and the test's temporary folders (the
  # program's home among them) are shown inside at the same places.
  mkdir -p "$work/tmp" "$install_root$work/tmp" "$install_root/tmp/.X11-unix" /tmp/.X11-unix
  chmod 1777 "$install_root/tmp/.X11-unix"
  mount --bind "$work/tmp" "$install_root$work/tmp"
  mount --bind /tmp/.X11-unix "$install_root/tmp/.X11-unix"
  installed_program=$work/installed-program
  printf '#!/bin/sh\nexec chroot "%s" /usr/bin/classroom-map "$@"\n' "$install_root" >"$installed_program"
  chmod +x "$installed_program"
  export TMPDIR=$work/tmp
fi
out=$(CLASSROOM_MAP_INSTALLED=$installed_program "$e2e" --gtest_filter='InstalledProgramTest.*' 2>&1) ||
  { echo "$out"; fail "the installed program does not add a computer out of the box, or its captions are not written"; }
echo "$out" | grep -q '^\[  PASSED  \] 2 tests' || { echo "$out"; fail "the installed program's tests did not run"; }
echo "$out" | grep -E '^\[ +(OK|PASSED) +\]'
if [ "$mode" = --inside ]; then
  unset TMPDIR
  umount "$install_root$work/tmp" "$install_root/tmp/.X11-unix"
fi

step "purging it"
on_installer "apt-get $lock_wait purge -y -qq $package" >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge failed"; }
installed_by_us=
! on_installer "dpkg-query -W $package" >/dev/null 2>&1 ||
  on_installer "dpkg-query -W -f='\${Status}' $package" | grep -q 'not-installed' ||
  fail "$package is still known to dpkg after the purge"
cp "$source/tests/left-after-purge.sh" "$install_root/tmp/$package-left-after-purge.sh"
left=$(on_installer "bash /tmp/$package-left-after-purge.sh" <"$work/files") ||
  fail "left behind after the purge: $(tr '\n' ' ' <<<"$left")"
rm "$install_root/tmp/$package-left-after-purge.sh"

system="Debian $(on_builder 'cat /etc/debian_version')"
if [ "$mode" = --inside ]; then
  unmount_all
  [ -z "$(mounts_below)" ] || fail "something is still mounted below $work"
  # The two systems go; the logs stay.
  rm -rf "$build_root" "$install_root"
else
  rm -rf "$builds"
fi
step "done"
echo "package ok on $system: reproducible, lintian clean," \
  "installs, adds a computer out of the box, writes its captions, purges clean ($(($(date +%s) - started)) s)"
