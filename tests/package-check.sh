#!/usr/bin/env bash
# The Debian package, as a school's administrator meets it: built twice from two different
# folders into byte-identical packages (both without the in-process tests, which the release
# and sanitizer builds of the same run have already passed); lintian on the first with no
# error and no warning; installed with apt-get; the installed program started with an empty
# home and no XDG_DATA_HOME, where it must add a computer with the installed sample icon and
# write its toolbar's Chinese captions (end-to-end tests under Xvfb, with real X input); then
# purged, leaving nothing it installed behind. Needs root (apt-get, dpkg).
# Usage: package-check.sh E2E_TESTS   (the build's end-to-end test program)
set -euo pipefail
e2e=$(realpath "$1")
source=$(cd "$(dirname "$0")/.." && pwd)
package=classroom-map
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

work=$(mktemp -d)
installed_by_us=
cleanup() {
  if [ -n "$installed_by_us" ]; then $SUDO apt-get purge -y -qq "$package" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
step() { echo "-- $* ($(date -u +%T))"; }

if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
  fail "$package is installed already; remove it first (apt-get purge $package)"
fi

build() {  # folder, extra DEB_BUILD_OPTIONS
  bash "$source/tests/copy-sources.sh" "$source" "$1"
  (cd "$1" && DEB_BUILD_OPTIONS="parallel=$(nproc) $2" dpkg-buildpackage -us -uc -b >"$1.log" 2>&1) ||
    { tail -40 "$1.log"; fail "the package did not build in $1 (DEB_BUILD_OPTIONS=$2)"; }
}

step "building the package"
build "$work/first/$package" "nocheck"
step "building it again in another folder"
build "$work/second/place/$package-again" "nocheck"

deb=$(ls "$work/first/${package}_"*_amd64.deb)
again=$(ls "$work/second/place/${package}_"*_amd64.deb)
echo "built $(basename "$deb")"
step "comparing the two builds"
bash "$source/tests/same-builds.sh" "$deb" "$again" || fail "two builds of the same sources differ"

step "lintian"
changes=$(ls "$work/first/${package}_"*_amd64.changes)
lintian --fail-on error,warning --display-info "$changes" "$deb" || fail "lintian reports an error or a warning"

step "installing it"
installed_by_us=1
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt-get could not install $(basename "$deb")"; }
mapfile -t files < <(dpkg-query -L "$package")
[ -x /usr/bin/classroom-map ] || fail "no /usr/bin/classroom-map after the install"

step "the installed program, with an empty home"
out=$(CLASSROOM_MAP_INSTALLED=/usr/bin/classroom-map "$e2e" --gtest_filter='InstalledProgramTest.*' 2>&1) ||
  { echo "$out"; fail "the installed program does not add a computer out of the box, or its captions are not written"; }
echo "$out" | grep -q '^\[  PASSED  \] 2 tests' || { echo "$out"; fail "the installed program's test did not run"; }
echo "$out" | grep -E '^\[ +(OK|PASSED) +\]'

step "purging it"
$SUDO apt-get purge -y -qq "$package" >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge failed"; }
installed_by_us=
dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'not-installed' ||
  ! dpkg-query -W "$package" >/dev/null 2>&1 || fail "$package is still known to dpkg after the purge"
left=$(printf '%s\n' "${files[@]}" | bash "$source/tests/left-after-purge.sh") ||
  fail "left behind after the purge: $(echo $left)"
echo "package ok: reproducible, lintian clean, installs, adds a computer out of the box, writes its captions, purges clean"
