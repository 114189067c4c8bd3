#!/usr/bin/env bash
# Lays out the C++ sources of toolkit/, src/ and tests/ in the style of .clang-format.
#
#   bash scripts/format.sh          rewrites the files that are not in that style
#   bash scripts/format.sh --check  changes nothing; names each place out of style and
#                                   exits 1 if there is one (scripts/test.sh quick runs this)
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(find toolkit src tests -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
case "${1:-}" in
  --check) clang-format --dry-run -Werror "${files[@]}" ;;
  '') clang-format -i "${files[@]}" ;;
  *) echo "usage: format.sh [--check]" >&2; exit 2 ;;
esac
