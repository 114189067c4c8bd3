#!/usr/bin/env bash
# Builds libjpeg-turbo for Windows, static, from Debian's own source package of this release,
# into DIR/libjpeg-turbo (the prefix CMake's find_package(JPEG) is pointed at), and leaves it
# there for the next build: a second run with the same source version does nothing.
#
# The source comes through a private apt set-up under DIR/apt, made from the Debian entries
# of this machine's own sources (the same mirror and suites, as deb-src): the system's apt
# configuration and lists are left as they are.
#
# Usage: scripts/libjpeg-windows.sh DIR    (needs dpkg-dev, cmake, nasm and MinGW-w64)
set -euo pipefail
dir=$(realpath -m "${1:?usage: libjpeg-windows.sh DIR}")
source_dir=$(cd "$(dirname "$0")/.." && pwd)
prefix=$dir/libjpeg-turbo
apt_dir=$dir/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"

# shellcheck source=/dev/null  # the system's own file
. /etc/os-release
release=${VERSION_CODENAME:?the release has no code name in /etc/os-release}

# This machine's Debian entries (one-line and deb822 forms), the same ones as deb-src.
: >"$apt_dir/sources.list"
if [ -f /etc/apt/sources.list ]; then
  awk -v r="$release" '$1 == "deb" && $0 ~ (" " r "([ -]|$)") { $1 = "deb-src"; print }' \
    /etc/apt/sources.list >>"$apt_dir/sources.list"
fi
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  # A stanza is kept when its suites are this release's (bookworm, bookworm-updates, ...).
  awk -v r="$release" '
    function flush() {
      if (stanza != "" && keep) print stanza "\n"
      stanza = ""; keep = 0
    }
    /^[ \t]*$/ { flush(); next }
    /^Types:/ { $0 = "Types: deb-src" }
    /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == r || index($i, r "-") == 1) keep = 1 }
    { stanza = stanza (stanza == "" ? "" : "\n") $0 }
    END { flush() }' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
done
apt_options=(
  -o Dir::Etc::SourceList="$apt_dir/sources.list"
  -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir/cache"
  -o APT::Sandbox::User=root
  -o Debug::NoLocking=1
)

apt-get "${apt_options[@]}" -qq update
version=$(apt-cache "${apt_options[@]}" showsrc libjpeg-turbo | awk '/^Version:/ { print $2; exit }')
[ -n "$version" ] || { echo "libjpeg-windows.sh: no libjpeg-turbo source package found" >&2; exit 1; }
stamp=$prefix/debian-source-version
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ] && [ -f "$prefix/lib/libjpeg.a" ]; then
  echo "libjpeg-turbo $version for Windows: already built in $prefix"
  exit 0
fi

echo "libjpeg-turbo $version for Windows: fetching Debian's source and building it"
work=$dir/libjpeg-turbo-source
rm -rf "$work" "$prefix"
mkdir -p "$work"
(cd "$work" && apt-get "${apt_options[@]}" -qq source "libjpeg-turbo=$version" >/dev/null)
src=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
cmake -S "$src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DREQUIRE_SIMD=ON >"$work/configure.log"
cmake --build "$work/build" -j"${JOBS:-2}" >"$work/build.log"
cmake --install "$work/build" >/dev/null
echo "$version" >"$stamp"
rm -rf "$work"
echo "libjpeg-turbo $version for Windows: built into $prefix"
