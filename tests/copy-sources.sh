#!/usr/bin/env bash
# Copies the sources as they are now (tracked files and new ones, not what git ignores, so no
# build folder) into a folder, for a package build that starts from clean sources.
# Usage: copy-sources.sh SOURCE DESTINATION
set -euo pipefail
source=$1
mkdir -p "$2"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$source" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$2"
else
  tar -C "$source" --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$2"
fi
