#!/usr/bin/env bash
# The Debian package, as a school's administrator meets it: built twice from two different
# folders (the first time with its in-process tests, the second without) into byte-identical
# packages; lintian on the first with no error and no warning; installed with apt-get; the
# installed program started with an empty home and no XDG_DATA_HOME, where it must add a
# computer with the installed sample icon (an end-to-end test under Xvfb, with real X input);
# then purged, leaving nothing it installed behind. Needs root (apt-get, dpkg).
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

# A copy of the sources as they are now (tracked files and new ones, not what git ignores).
copy_sources() {
  mkdir -p "$1"
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      tar --null -T - -cf -) | tar -xf - -C "$1"
  else
    tar -C "$source" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$1"
  fi
}

build() {  # folder, extra DEB_BUILD_OPTIONS
  copy_sources "$1"
  (cd "$1" && DEB_BUILD_OPTIONS="parallel=$(nproc) $2" dpkg-buildpackage -us -uc -b >"$1.log" 2>&1) ||
    { tail -40 "$1.log"; fail "the package did not build in $1 (DEB_BUILD_OPTIONS=$2)"; }
}

step "building the package, with its tests"
build "$work/first/$package" ""
step "building it again in another folder, without tests"
build "$work/second/place/$package-again" "nocheck"

deb=$(ls "$work/first/${package}_"*_amd64.deb)
again=$(ls "$work/second/place/${package}_"*_amd64.deb)
echo "built $(basename "$deb")"
step "comparing the two builds"
if ! cmp "$deb" "$again"; then
  if command -v diffoscope >/dev/null; then diffoscope "$deb" "$again" || true; else
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$again") || true
    echo "(install diffoscope to see every difference)"
  fi
  fail "two builds of the same sources differ"
fi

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
  { echo "$out"; fail "the installed program does not add a computer out of the box"; }
echo "$out" | grep -q '^\[  PASSED  \] 1 test' || { echo "$out"; fail "the installed program's test did not run"; }
echo "$out" | grep -E '^\[ +(OK|PASSED) +\]'

step "purging it"
$SUDO apt-get purge -y -qq "$package" >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "apt-get purge failed"; }
installed_by_us=
dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'not-installed' ||
  ! dpkg-query -W "$package" >/dev/null 2>&1 || fail "$package is still known to dpkg after the purge"
left=()
for f in "${files[@]}"; do
  [ -e "$f" ] || [ -L "$f" ] || continue
  # A folder may stay where it belongs to another package (such as /usr/share) or still
  # holds others' files (dpkg keeps it then); the root folder is listed as "/.".
  if [ -d "$f" ] && [ ! -L "$f" ]; then
    [ "$f" = "/." ] || dpkg-query -S "$f" >/dev/null 2>&1 || [ -n "$(ls -A "$f")" ] && continue
  fi
  left+=("$f")
done
[ ${#left[@]} -eq 0 ] || fail "left behind after the purge: ${left[*]}"
echo "package ok: reproducible, lintian clean, installs, adds a computer out of the box, purges clean"
