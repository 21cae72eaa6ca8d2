#!/usr/bin/env bash
# Builds the fuzz targets with clang (address and undefined-behaviour sanitizers) and runs each on
# its corpus: run-fuzz.sh [SECONDS per target, default 300] [TARGET ...]. The corpora grow in
# build-fuzz/corpus/ and are kept between runs; a crash leaves its input in build-fuzz/crashes/.
# FUZZ_SEED fixes the fuzzers' random seed (CI), so a run can be repeated; unset, it changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
dir="$root/build-fuzz"
seconds=${1:-300}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(bases msgfile databases texts decode routefile krvstat helpfile arealists)
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORV_FUZZ=ON -DKORV_TESTS=OFF >/dev/null
cmake --build "$dir" -j2 --target fuzz_seed krvdemo "${targets[@]/#/fuzz_}" >/dev/null

# First inputs: the generators', a demo system's files, and the small ones kept with the sources.
seeds="$dir/seeds"
rm -rf "$seeds" && mkdir -p "$seeds"
"$dir/fuzz/fuzz_seed" "$seeds"
"$dir/tools/krvdemo" "$seeds/demo" >/dev/null
python3 - "$seeds" <<'PY'
import os, struct, sys
seeds = sys.argv[1]
demo = os.path.join(seeds, "demo")
def joined(names):
    out = b""
    for i, n in enumerate(names):
        data = open(os.path.join(demo, n), "rb").read()
        out += (struct.pack("<I", len(data)) if i + 1 < len(names) else b"") + data
    return out
for target, data in {
    "databases": joined(["AREABASE.TDB", "SUBSCRIP.TDB", "USERBASE.TDB", "GRPDESCR.TDB", "LISTSERV.TDB", "KRVCFG.TDB"]),
    "routefile": open(os.path.join(demo, "ROUTE.TDB"), "rb").read(),
    "helpfile": open(os.path.join(demo, "KORVANE.HLP"), "rb").read(),
}.items():
    os.makedirs(os.path.join(seeds, target), exist_ok=True)
    open(os.path.join(seeds, target, "demo"), "wb").write(data)
PY
cp -r "$root/fuzz/seeds/." "$seeds/"

mkdir -p "$dir/crashes"
status=0
for t in "${targets[@]}"; do
  corpus="$dir/corpus/$t"
  mkdir -p "$corpus"
  [ -d "$seeds/$t" ] && cp -n "$seeds/$t"/* "$corpus/" 2>/dev/null || true
  log="$dir/fuzz-$t.log"
  if (cd "$dir" && "$dir/fuzz/fuzz_$t" -seed="${FUZZ_SEED:-0}" -max_total_time="$seconds" -timeout=20 \
        -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$dir/crashes/$t-" -print_final_stats=1 "$corpus" >"$log" 2>&1); then
    echo "fuzz_$t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') executions, no failure"
  else
    echo "fuzz_$t: FAILED (see $log)"
    tail -n 30 "$log"
    status=1
  fi
done
exit $status
