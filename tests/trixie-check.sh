#!/usr/bin/env bash
# The Debian package on Debian 13 (trixie), as a packager and then a school's administrator
# meet it there. A minimal trixie system is made from Debian's mirror in a folder of the
# build, and a copy of it is kept untouched for the install. In the first system the
# package's build dependencies are installed as the package declares them, and the package
# is built twice from two different folders, the first time with its in-process tests (the
# only run of them against trixie's Qt and compiler), the second without, into byte-identical
# packages; trixie's lintian must report no error and no warning; the end-to-end tests are
# built there against that build and pass on an Xvfb of trixie's. The package is then
# installed with apt into the untouched copy, with only what it declares; the installed
# program, started there from an empty home, must add a computer with the installed sample
# icon and write its Chinese captions (driven from outside by the given end-to-end program on
# an X server outside the root, whose socket is shown inside); then it is purged, leaving
# nothing behind. Needs root (mmdebstrap, chroot, mount).
# Usage: trixie-check.sh BUILD_FOLDER E2E_TESTS
#        trixie-check.sh --systems BUILD_FOLDER
#   BUILD_FOLDER  a build folder; the two systems and the logs go in its trixie/ folder
#   E2E_TESTS     the build's end-to-end test program (runs here, drives the program inside)
#   --systems     only makes the two systems (the build dependencies installed in the first)
#                 and stops; the next check in that folder starts from them, once. Making
#                 them waits on the mirror and the disk far more than on the processor, so it
#                 can run beside a build.
# DEBIAN_MIRROR names another Debian mirror (default: deb.debian.org).
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
only_systems=false
if [ "${1:-}" = "--systems" ]; then
  only_systems=true
  shift
fi
if { $only_systems && [ $# -ne 1 ]; } || { ! $only_systems && [ $# -ne 2 ]; }; then
  echo "usage: trixie-check.sh BUILD_FOLDER E2E_TESTS | trixie-check.sh --systems BUILD_FOLDER" >&2
  exit 2
fi
mkdir -p "$1"
work=$(realpath "$1")/trixie
$only_systems || e2e=$(realpath "$2")
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
package=classroom-map
build_root=$work/build-root
clean_root=$work/clean-root
[ "$(id -u)" -eq 0 ] || { echo "trixie-check.sh needs root (mmdebstrap, chroot, mount)"; exit 1; }
started=$(date +%s)

fail() { echo "FAIL: $*"; exit 1; }
step() { echo "-- $* ($(date -u +%T), $(($(date +%s) - started)) s)"; }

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
# Runs a shell command as root inside a system, with a plain environment.
inside() {  # root, command
  chroot "$1" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive bash -c "$2"
}

make_systems() {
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
    --skip=cleanup/apt/lists trixie "$build_root" "deb $mirror trixie main" "deb $mirror trixie-updates main" \
    "deb ${mirror%/debian}/debian-security trixie-security main" >"$work/mmdebstrap.log" 2>&1 ||
    { tail -20 "$work/mmdebstrap.log"; fail "the Debian 13 system could not be made"; }
  # The untouched copy, for the install.
  cp -a "$build_root" "$clean_root"
  mount_system "$build_root"
  mount_system "$clean_root"

  step "installing the build dependencies the package declares"
  bash "$source/tests/copy-sources.sh" "$source" "$build_root/build/control/$package"
  inside "$build_root" "cd /build/control/$package && apt-get build-dep -y -qq ./ &&
    apt-get install -y -qq lintian xvfb x11-xserver-utils dbus dbus-bin at-spi2-core python3-pyatspi python3-xlib python3-pil" \
    >"$work/build-dep.log" 2>&1 ||
    { tail -40 "$work/build-dep.log"; fail "the build dependencies did not install on trixie"; }
  rm -rf "$build_root/build"
  inside "$build_root" 'gcc --version | head -1; dpkg-query -W qt6-base-dev lintian debhelper cmake'
}

# The two systems, from a --systems run before this one (used once) or made now.
made=$work/systems-made
if $only_systems; then
  make_systems
  unmount_all
  touch "$made"
  step "the two systems are made; the check will start from them"
  exit 0
elif [ -f "$made" ]; then
  rm "$made"
  step "starting from the two systems made ahead"
  mount_system "$build_root"
  mount_system "$clean_root"
else
  make_systems
fi

# The sources as they are now, in two folders of different names.
bash "$source/tests/copy-sources.sh" "$source" "$build_root/build/first/$package"
bash "$source/tests/copy-sources.sh" "$source" "$build_root/build/second/place/$package-again"

build() {  # folder inside, extra DEB_BUILD_OPTIONS
  inside "$build_root" "cd $1 && DEB_BUILD_OPTIONS='parallel=$(nproc) $2' dpkg-buildpackage -us -uc -b" \
    >"$work/$(basename "$1").log" 2>&1 ||
    { tail -60 "$work/$(basename "$1").log"; fail "the package did not build on trixie in $1 (DEB_BUILD_OPTIONS=$2)"; }
}
step "building the package, with its in-process tests"
build "/build/first/$package" ""
grep -E '^(1/1 Test|100% tests passed)|tests passed' "$work/$package.log" || true
# The compiler must have had nothing to say.
if grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' "$work/$package.log"; then fail "GCC warns on trixie"; fi
step "building it again in another folder, without them"
build "/build/second/place/$package-again" "nocheck"

deb=$(ls "$build_root/build/first/${package}_"*_amd64.deb)
again=$(ls "$build_root/build/second/place/${package}_"*_amd64.deb)
echo "built $(basename "$deb")"
step "comparing the two builds"
bash "$source/tests/same-builds.sh" "$deb" "$again" || fail "two trixie builds differ"

step "trixie's lintian"
inside "$build_root" "lintian --version; cd /build/first && lintian --fail-on error,warning --display-info \
  ${package}_*_amd64.changes ${package}_*_amd64.deb" | tee "$work/lintian.log" ||
  fail "trixie's lintian reports an error or a warning"

step "the end-to-end tests, built against the trixie build, on trixie's Xvfb"
# The program driven with real X input, and a screen reader's walk through it over AT-SPI
# (the names Qt 6.8 hands on for the window, the buttons and the computers).
inside "$build_root" "cd /build/first/$package && cmake --build obj-x86_64-linux-gnu --target e2e-tests -j$(nproc) &&
  ctest --test-dir obj-x86_64-linux-gnu -R '^(e2e-tests|accessibility-e2e)\$' --output-on-failure" >"$work/e2e.log" 2>&1 ||
  { tail -80 "$work/e2e.log"; fail "the end-to-end tests fail on trixie"; }
grep -E 'Test +#' "$work/e2e.log"
! grep -q 'Skipped' "$work/e2e.log" || fail "an end-to-end test was skipped on trixie"
grep -q '100% tests passed, 0 tests failed out of 2' "$work/e2e.log" || fail "the end-to-end tests did not all run on trixie"

step "installing it with apt into the untouched trixie system"
cp "$deb" "$clean_root/tmp/"
inside "$clean_root" "apt-get install -y -qq /tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt could not install $(basename "$deb") on trixie"; }
rm "$clean_root/tmp/$(basename "$deb")"
inside "$clean_root" "dpkg-query -L $package" >"$work/files"
[ -x "$clean_root/usr/bin/classroom-map" ] || fail "no /usr/bin/classroom-map after the install"

step "the installed program, with an empty home, on an X server outside"
# The end-to-end program starts its own Xvfb here and the installed program inside the
# system through this wrapper; the X socket and the test's temporary folders (the program's
# home among them) are shown inside at the same places.
mkdir -p "$work/tmp" "$clean_root$work/tmp" "$clean_root/tmp/.X11-unix" /tmp/.X11-unix
chmod 1777 "$clean_root/tmp/.X11-unix"
mount --bind "$work/tmp" "$clean_root$work/tmp"
mount --bind /tmp/.X11-unix "$clean_root/tmp/.X11-unix"
cat >"$work/installed-program" <<EOF
#!/bin/sh
exec chroot "$clean_root" /usr/bin/classroom-map "\$@"
EOF
chmod +x "$work/installed-program"
out=$(TMPDIR=$work/tmp CLASSROOM_MAP_INSTALLED=$work/installed-program \
  "$e2e" --gtest_filter='InstalledProgramTest.*' 2>&1) ||
  { echo "$out"; fail "the installed program does not add a computer out of the box on trixie, or its captions are not written"; }
echo "$out" | grep -q '^\[  PASSED  \] 2 tests' || { echo "$out"; fail "the installed program's tests did not run"; }
echo "$out" | grep -E '^\[ +(OK|PASSED) +\]'
umount "$clean_root$work/tmp" "$clean_root/tmp/.X11-unix"

step "purging it"
inside "$clean_root" "apt-get purge -y -qq $package" >"$work/purge.log" 2>&1 ||
  { cat "$work/purge.log"; fail "apt-get purge failed on trixie"; }
! inside "$clean_root" "dpkg-query -W $package" >/dev/null 2>&1 ||
  inside "$clean_root" "dpkg-query -W -f='\${Status}' $package" | grep -q 'not-installed' ||
  fail "$package is still known to dpkg after the purge"
cp "$source/tests/left-after-purge.sh" "$clean_root/tmp/"
left=$(inside "$clean_root" "bash /tmp/left-after-purge.sh" <"$work/files") ||
  fail "left behind after the purge on trixie: $(echo $left)"

unmount_all
[ -z "$(mounts_below)" ] || fail "something is still mounted below $work"
# The two systems go; the logs stay.
rm -rf "$build_root" "$clean_root"
step "done"
echo "trixie ok: builds with its tests, reproducible, lintian clean, end-to-end tests pass, installs," \
  "adds a computer out of the box, writes its captions, purges clean ($(($(date +%s) - started)) s)"
