#!/usr/bin/env bash
# The layer check must reject each planted violation of tests/layers/violations, one per kind,
# so that it can never pass by not looking.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$(bash "$here/check_layers.sh" "$here/violations")
status=$?
fail=0
[ $status -eq 1 ] || { echo "FAIL: exit $status, expected 1"; fail=1; }
for expected in \
  "platform/angle.cpp:2: platform/ includes ui/" \
  "core/relative.h:2: core/ includes ui/" \
  "tdb/indented.cpp:2: tdb/ includes util/" \
  "upgrade/inline.inc:2: upgrade/ includes msgbase/" \
  "util/uses_tests.cpp:2: util/ includes tests/" \
  "newfolder/: a folder with sources that the layer table does not know" \
  "msgbase/CMakeLists.txt: msgbase/ links CURSES_LIBRARIES of ui/" \
  "stat/CMakeLists.txt: stat/ links korv_tdb of tdb/"; do
  grep -qF "$expected" <<<"$out" || { echo "FAIL: not reported: $expected"; fail=1; }
done
[ $fail -eq 0 ] || echo "$out"
exit $fail
