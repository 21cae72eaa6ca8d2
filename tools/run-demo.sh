#!/usr/bin/env bash
# Builds the tools, prepares the demo system directory demo/ and starts the utility on it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
"$root/tools/build.sh" "$root/build" -- krvdemo krvconf krvutil krvtest krvstat krvupgrade
"$root/build/tools/krvdemo" "$root/demo"
cd "$root/demo"
exec "$root/build/util/krvutil" "$@"
