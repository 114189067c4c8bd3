#!/usr/bin/env bash
# Installs what is missing, builds Classroom Map with its tests, and runs every test:
# in-process (Qt offscreen) and end-to-end (the real program under Xvfb), once in a
# plain build and once built with AddressSanitizer and UndefinedBehaviorSanitizer; then
# runs each fuzz target for a short while, so that a reader that regressed is caught; then
# builds the Debian package twice, checks it and tries it installed, here (Debian 12) and in
# a Debian 13 system made for the purpose; then cross-builds the Windows program and runs its
# tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

# The two Debian 13 systems are made from Debian's mirror while this machine compiles:
# fetching and unpacking wait on the network and the disk more than on the processor, and at
# the lowest priority they take only what the compiler leaves. The Debian 13 stage at the
# end starts from them.
mkdir -p build
nice -n 19 bash tests/trixie-check.sh --systems build >build/trixie-systems.log 2>&1 &
trixie_systems=$!

# The tests run two at a time, as they are proven to pass under load (tests/soak.sh).
echo "== Release build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCLASSROOM_TESTS=ON >/dev/null
cmake --build build -j2
ctest --test-dir build -j2 --output-on-failure

echo "== Sanitizer build and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCLASSROOM_SANITIZE=ON -DCLASSROOM_TESTS=ON >/dev/null
cmake --build build-asan -j2
# The scale test runs at full size in the plain build; here a tenth of it keeps CI short.
# The screen-reader test drives the program from outside through AT-SPI; it runs in the
# plain build only (its own session bus and Xvfb make it slow to start under the sanitizers),
# and so do the desktop rows, which check the desktops' handling of the program's windows.
SCALE_COMPUTERS=1000 \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/tests/lsan.supp" \
  ctest --test-dir build-asan -j2 --output-on-failure -E 'accessibility-e2e|desktop-'

echo "== Fuzz targets, 30 s each"
bash fuzz/run.sh 30

echo "== The Debian package: two builds, lintian, install, the installed program, purge"
bash tests/package-check.sh build/tests/e2e/e2e-tests

echo "== Debian 13 (trixie): the package built with its tests, checked, installed and used there"
made=0
wait "$trixie_systems" || made=$?
cat build/trixie-systems.log
[ "$made" -eq 0 ] || { echo "the Debian 13 systems could not be made"; exit 1; }
bash tests/trixie-check.sh build build/tests/e2e/e2e-tests

echo "== Windows: the cross build and its tests under Wine"
# scripts/build-windows.sh builds everything (libjpeg-turbo for Windows is kept in
# build-windows/ for the next run); ctest runs the tests of that build under Wine.
windows_start=$SECONDS
JOBS=2 bash scripts/build-windows.sh build-windows
ctest --test-dir build-windows/build -j2 --output-on-failure
echo "The Windows stage took $((SECONDS - windows_start)) s"
