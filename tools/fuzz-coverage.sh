#!/usr/bin/env bash
# Line coverage of the fuzz targets: builds them with clang's source coverage (in build-cov/),
# runs each kept corpus (fuzz/corpus/TARGET) and the first inputs once, and prints per folder and
# per file the lines reached of the code that target feeds. fuzz-coverage.sh [TARGET ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
dir="$root/build-cov"
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(bases msgfile databases texts decode routefile krvstat helpfile arealists)

# The sources each target feeds: the readers of its bytes and the rewrites they drive.
feeds() {
  case $1 in
    bases) echo "msgbase/(squish|jam|base_rewrite|baselock|window_read)[^/]*\.cpp util/(squish|jam|link|purge|rangeset)[^/]*\.cpp" ;;
    msgfile) echo "msgbase/(msg|baselock|base_rewrite)[^/]*\.cpp util/(msg|purge|link)[^/]*\.cpp runtime/(fbuffer|msgtext)[^/]*\.cpp" ;;
    databases) echo "tdb/[^/]*\.cpp util/(pack|database_check)[^/]*\.cpp" ;;
    texts) echo "core/ftnaddress\.cpp runtime/kludge\.cpp routing/mailaddress\.cpp" ;;
    decode) echo "routing/decode[^/]*\.cpp" ;;
    routefile) echo "routing/(routefile|routetables|email_index|domainroute)[^/]*\.cpp" ;;
    krvstat) echo "stat/[^/]*\.cpp" ;;
    helpfile) echo "ui/helpfile\.cpp" ;;
    arealists) echo "confedit/import_[^/]*\.cpp" ;;
  esac
}

CC=clang CXX=clang++ cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORV_FUZZ=ON -DKORV_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-fprofile-instr-generate -fcoverage-mapping" \
  -DCMAKE_EXE_LINKER_FLAGS="-fprofile-instr-generate" >/dev/null
nice -n 10 cmake --build "$dir" -j2 --target fuzz_seed krvdemo "${targets[@]/#/fuzz_}" >/dev/null

FUZZ_BUILD="$dir" "$root/tools/run-fuzz.sh" --seeds-only
mkdir -p "$dir/profiles"
for t in "${targets[@]}"; do
  inputs=()
  for d in "$root/fuzz/corpus/$t" "$dir/seeds/$t"; do [ -d "$d" ] && inputs+=("$d"); done
  rm -f "$dir/profiles/$t".*
  (cd "$dir" && LLVM_PROFILE_FILE="$dir/profiles/$t.profraw" "$dir/fuzz/fuzz_$t" -runs=0 -rss_limit_mb=2048 \
     "${inputs[@]}" >"$dir/profiles/$t.log" 2>&1)
  llvm-profdata merge -sparse -o "$dir/profiles/$t.profdata" "$dir/profiles/$t.profraw"
  llvm-cov export -summary-only -instr-profile="$dir/profiles/$t.profdata" "$dir/fuzz/fuzz_$t" >"$dir/profiles/$t.json"
  python3 - "$root" "$t" "$dir/profiles/$t.json" $(feeds "$t") <<'PY'
import json, os, re, sys
root, target, report, patterns = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
files = {}
for f in json.load(open(report))["data"][0]["files"]:
    name = os.path.relpath(f["filename"], root)
    if any(re.fullmatch(p, name) for p in patterns):
        lines = f["summary"]["lines"]
        files[name] = (lines["covered"], lines["count"])
folders = {}
for name, (covered, count) in files.items():
    c, n = folders.get(os.path.dirname(name), (0, 0))
    folders[os.path.dirname(name)] = (c + covered, n + count)
pct = lambda c, n: 100.0 * c / n if n else 100.0
total = [sum(v[i] for v in files.values()) for i in (0, 1)]
print(f"== fuzz_{target}: {pct(*total):5.1f} % of {total[1]} lines")
for folder, (c, n) in sorted(folders.items()):
    print(f"   {folder + '/':<40} {pct(c, n):5.1f} % of {n:5d} lines")
for name, (c, n) in sorted(files.items()):
    print(f"     {name:<44} {pct(c, n):5.1f} % of {n:5d} lines{'   < 85 %' if pct(c, n) < 85 else ''}")
PY
done
