#!/usr/bin/env bash
# Builds the benchmarks (optimised, in build-bench/) and runs them all; they print their figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
"$root/tools/build.sh" "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DKORV_BENCH=ON -DKORV_TESTS=OFF
for b in "$root"/build-bench/bench/*_bench; do "$b"; done
