#!/usr/bin/env bash
# Builds and runs the whole test suite; --sanitize builds it with address and UB sanitizers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
if [ "${1:-}" = "--sanitize" ]; then
  dir="$root/build-sanitize"
  "$root/tools/build.sh" "$dir" -DKORV_SANITIZE=ON
else
  dir="$root/build"
  "$root/tools/build.sh" "$dir"
fi
cd "$dir"
ctest --output-on-failure -j2
