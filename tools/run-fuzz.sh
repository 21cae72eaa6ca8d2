#!/usr/bin/env bash
# Builds the fuzz targets with clang (address and undefined-behaviour sanitizers) and runs each,
# one after the other, from its kept corpus (fuzz/corpus/TARGET), the first inputs and what
# earlier runs found: run-fuzz.sh [--keep] [SECONDS per target, default 300] [TARGET ...].
# New inputs grow in build-fuzz/corpus/; a crash leaves its input in build-fuzz/crashes/.
# --keep minimises (-merge=1) everything reached into fuzz/corpus/TARGET afterwards.
# FUZZ_SEED fixes the fuzzers' random seed (CI), so a run can be repeated; unset, it changes.
# run-fuzz.sh --seeds-only writes the first inputs into FUZZ_BUILD/seeds/ of a built tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${FUZZ_BUILD:-$root/build-fuzz}
all=(bases msgfile databases texts decode routefile krvstat helpfile arealists)

# First inputs: the generators', the demo system's files, and the small ones kept with the sources.
make_seeds() {
  local seeds="$dir/seeds"
  rm -rf "$seeds" && mkdir -p "$seeds"
  "$dir/tools/krvdemo" "$seeds/demo" >/dev/null
  "$dir/fuzz/fuzz_seed" "$seeds" "$seeds/demo"
  cp -r "$root/fuzz/seeds/." "$seeds/"
}

# What a target's inputs are at most: header values and addresses are short texts.
max_len() {
  case $1 in
    texts) echo 4096 ;;
    *) echo 65536 ;;
  esac
}

# A figure of libFuzzer's final statistics in a log.
final_stat() { grep -m1 -o "stat::$1: *[0-9]*" "$2" | grep -o '[0-9]*$'; }

# "FILES files, BYTES bytes" of a directory.
size_of() { echo "$(find "$1" -type f | wc -l) files, $(du -sb "$1" | cut -f1) bytes"; }

if [ "${1:-}" = --seeds-only ]; then
  make_seeds
  exit 0
fi
keep=false
if [ "${1:-}" = --keep ]; then
  keep=true
  shift
fi
seconds=${1:-300}
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")

"$root/tools/deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORV_FUZZ=ON -DKORV_TESTS=OFF >/dev/null
nice -n 10 cmake --build "$dir" -j2 --target fuzz_seed krvdemo "${targets[@]/#/fuzz_}" >/dev/null
make_seeds

mkdir -p "$dir/crashes"
status=0
for t in "${targets[@]}"; do
  work="$dir/corpus/$t" kept="$root/fuzz/corpus/$t"
  mkdir -p "$work"
  flags=(-max_len="$(max_len "$t")" -timeout=20 -rss_limit_mb=2048)
  [ -f "$root/fuzz/dict/$t.dict" ] && flags+=(-dict="$root/fuzz/dict/$t.dict")
  inputs=("$work")
  for d in "$kept" "$dir/seeds/$t"; do [ -d "$d" ] && inputs+=("$d"); done
  log="$dir/fuzz-$t.log"
  # New inputs go to the first directory, the working corpus; the others are only read.
  if (cd "$dir" && nice -n 19 "$dir/fuzz/fuzz_$t" "${flags[@]}" -seed="${FUZZ_SEED:-0}" -max_total_time="$seconds" \
        -artifact_prefix="$dir/crashes/$t-" -print_final_stats=1 "${inputs[@]}" >"$log" 2>&1); then
    echo "fuzz_$t: $(final_stat number_of_executed_units "$log") executions," \
      "$(final_stat average_exec_per_sec "$log") a second, no failure"
  else
    echo "fuzz_$t: FAILED (see $log)"
    tail -n 30 "$log"
    status=1
    continue
  fi
  if $keep; then
    merged="$dir/merged/$t"
    rm -rf "$merged" && mkdir -p "$merged"
    # Edges only, not how often each ran: the fewest inputs that reach all the code reached.
    if (cd "$dir" && nice -n 19 "$dir/fuzz/fuzz_$t" "${flags[@]}" -merge=1 -use_counters=0 "$merged" "${inputs[@]}" \
          >"$dir/merge-$t.log" 2>&1); then
      rm -rf "$kept" && mkdir -p "$root/fuzz/corpus" && mv "$merged" "$kept"
      echo "  kept corpus: $(size_of "$kept")"
    else
      echo "  merge FAILED, kept corpus unchanged (see $dir/merge-$t.log)"
      status=1
    fi
  fi
done
exit $status
