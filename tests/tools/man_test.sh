#!/usr/bin/env bash
# The manual pages pass mandoc's lint (style messages included) and man's own check.
set -uo pipefail
dir=$1
fail=0
for page in "$dir"/*.1 "$dir"/*.5; do
  out=$(mandoc -T lint -W style "$page" 2>&1) || { echo "$out"; fail=1; }
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$out" ] || { echo "$page: $out"; fail=1; }
done
exit $fail
