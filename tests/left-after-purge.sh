#!/usr/bin/env bash
# After a package's purge: prints each path of the given list (the package's `dpkg-query -L`
# from before the purge, on standard input) that is still there, one a line, and exits 1 if
# any is. Run on the system the package was purged from.
set -euo pipefail
left=0
while IFS= read -r f; do
  [ -e "$f" ] || [ -L "$f" ] || continue
  # A folder may stay where it belongs to another package (such as /usr/share) or still
  # holds others' files (dpkg keeps it then); the root folder is listed as "/.".
  if [ -d "$f" ] && [ ! -L "$f" ]; then
    [ "$f" = "/." ] || dpkg-query -S "$f" >/dev/null 2>&1 || [ -n "$(ls -A "$f")" ] && continue
  fi
  echo "$f"
  left=1
done
exit $left
