#!/usr/bin/env bash
# Installs what is missing, builds Classroom Map with its tests and runs them.
#
#   bash scripts/test.sh quick   the developer's loop: the release build in build/, its
#                                in-process tests (Qt offscreen) and end-to-end tests (the real
#                                program under Xvfb and a headless Wayland compositor, a screen
#                                reader's walk over AT-SPI, the installed layout), then the
#                                style of the C++ sources and shellcheck over the scripts
#   bash scripts/test.sh         the whole run, as CI makes it: the quick checks; the program
#                                on each desktop of the table; everything again built with
#                                AddressSanitizer and UndefinedBehaviorSanitizer; each fuzz
#                                target for a short while; the Debian package built, checked,
#                                installed, used and purged, here (Debian 12) and in a Debian 13
#                                system made for the purpose; the Windows program cross-built,
#                                its installer made, and its tests run under Wine
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  quick) quick=true ;;
  '') quick=false ;;
  *) echo "usage: test.sh [quick]" >&2; exit 2 ;;
esac
# Each stage is named with the time the run has taken so far (the first one's is the
# installs'): a fresh two-core machine's whole run, installs included, is held to 25 minutes.
stage() { echo "== $1 ($SECONDS s into the run)"; }

bash scripts/install-deps.sh --tests
mkdir -p build

if ! $quick; then
  # The Debian 13 system is made from Debian's mirror while this machine compiles: fetching
  # and unpacking wait on the network and the disk more than on the processor, and at the
  # lowest priority they take only what the compiler leaves. The Debian 13 stage at the end
  # starts from it.
  nice -n 19 bash tests/package-check.sh --make-system build/trixie >build/trixie-system.log 2>&1 &
  trixie_system=$!
fi

# As many compile jobs as cores, four at most: the machine may be shared with other builds.
jobs=$(nproc)
[ "$jobs" -le 4 ] || jobs=4
# The tests run two at a time, as they are proven to pass under load (tests/soak.sh).
stage "Release build and tests (the desktop rows apart)"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCLASSROOM_TESTS=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j2 --output-on-failure -E '^desktop-'

stage "Style: clang-format over the C++ sources, shellcheck over the scripts"
bash scripts/format.sh --check
shellcheck .ci/run scripts/*.sh tests/*.sh

if $quick; then
  exit 0
fi

stage "The program on each desktop of the table"
ctest --test-dir build -j2 --output-on-failure -R '^desktop-'

stage "Sanitizer build and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCLASSROOM_SANITIZE=ON -DCLASSROOM_TESTS=ON >/dev/null
cmake --build build-asan -j"$jobs"
# The scale test runs at full size in the plain build; here a tenth of it keeps CI short.
# The screen-reader test drives the program from outside through AT-SPI; it runs in the
# plain build only (its own session bus and Xvfb make it slow to start under the sanitizers),
# and so do the desktop rows, which check the desktops' handling of the program's windows,
# and the installed layout, which checks files the build lays out, not the code.
SCALE_COMPUTERS=1000 \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan -j2 --output-on-failure -E '^(accessibility-e2e|desktop-.*|install-layout)$'

stage "Fuzz targets, 30 s each"
bash fuzz/run.sh 30

stage "The Debian package on Debian 12, here"
bash tests/package-check.sh --here build/package build/tests/e2e/e2e-tests

stage "The Debian package on Debian 13 (trixie), in a system of its own"
made=0
wait "$trixie_system" || made=$?
cat build/trixie-system.log
[ "$made" -eq 0 ] || { echo "the Debian 13 system could not be made"; exit 1; }
bash tests/package-check.sh --inside build/trixie build/tests/e2e/e2e-tests

stage "Windows: the cross build and its tests under Wine"
# scripts/build-windows.sh builds everything (libjpeg-turbo for Windows is kept in
# build-windows/ for the next run); ctest runs the tests of that build under Wine.
windows_start=$SECONDS
JOBS="$jobs" bash scripts/build-windows.sh build-windows
ctest --test-dir build-windows/build -j2 --output-on-failure
echo "The Windows stage took $((SECONDS - windows_start)) s"
echo "The whole run took $SECONDS s"
