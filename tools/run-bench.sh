#!/usr/bin/env bash
# Builds the benchmarks (optimised, in build-bench/) and runs them all; they print their figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
"$root/tools/build.sh" "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DKORV_BENCH=ON -DKORV_TESTS=OFF
# scale_bench runs here on the bases of 100,000 messages; without arguments it takes a million
# as well (bases of about 4 GB, generated once into its cache directory).
for b in "$root"/build-bench/bench/*_bench; do
  if [ "$(basename "$b")" = scale_bench ]; then "$b" --sizes 100000; else "$b"; fi
done
