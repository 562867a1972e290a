#!/usr/bin/env bash
# logic_without_windows.sh WINDOW_LIBRARY... -- ARCHIVE...
# Fails when a logic library's archive calls anything that the window
# libraries (Qt Widgets, Qt PrintSupport) define: logic reaches windows only
# through interfaces that its screens library implements.
set -euo pipefail
windows=()
while [ "$1" != "--" ]; do
  windows+=("$1")
  shift
done
shift

defined="$(mktemp)"
trap 'rm -f "$defined"' EXIT
for lib in "${windows[@]}"; do
  nm -D --defined-only "$lib" | awk 'NF >= 3 { sub(/@.*/, "", $3); print $3 }'
done | sort -u >"$defined"
[ -s "$defined" ] || { echo "no symbols read from ${windows[*]}"; exit 1; }

status=0
for archive in "$@"; do
  used="$(nm -u "$archive" 2>/dev/null | awk '$1 == "U" { print $2 }' | sort -u | comm -12 - "$defined")"
  if [ -n "$used" ]; then
    echo "$(basename "$archive") holds logic but calls into windows:"
    echo "$used" | head -n 20 | c++filt
    status=1
  fi
done
exit "$status"
