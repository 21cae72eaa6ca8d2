#!/usr/bin/env bash
# The layer rule of docs/ARCHITECTURE.md: a folder includes and links only the folders below it
# that it may use. Prints each breach; exit 1 if any.
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$root" || exit 2

# What each folder may use besides itself. Every folder named here comes earlier in the list,
# so there can be no cycle.
declare -A uses=(
  [platform]=""
  [core]="platform"
  [ui]="core platform"
  [tdb]="core platform"
  [runtime]="ui tdb core platform"
  [msgbase]="runtime tdb core platform"
  [routing]="runtime ui tdb core platform"
  [util]="msgbase runtime ui tdb core platform"
  [confedit]="msgbase runtime ui tdb core platform"
  [stat]="core platform"
  [upgrade]="tdb core platform"
  [fixtures]="msgbase runtime tdb core platform"
  [tools]="fixtures msgbase runtime ui tdb core platform"
  [fuzz]="tools fixtures util confedit routing stat msgbase runtime ui tdb core platform"
)
# Library targets and the folder that owns each.
declare -A owner=(
  [korv_platform]=platform [korv_crc32]=core [korv_text]=core [korv_core]=core [korv_ui]=ui
  [korv_recfile]=tdb [korv_tdb]=tdb [korv_runtime]=runtime [korv_msgbase]=msgbase
  [korv_routing]=routing [korv_util]=util [korv_confedit]=confedit [korv_stat]=stat
  [korv_upgrade]=upgrade [korv_msgdir_fixture]=fixtures [korv_squish_fixture]=fixtures
  [korv_jam_fixture]=fixtures [korv_helpc]=tools [korv_fuzz_system]=fuzz
)

bad=0
allowed() {  # allowed FROM TO
  [ "$1" = "$2" ] && return 0
  [[ " ${uses[$1]} " == *" $2 "* ]]
}
for dir in "${!uses[@]}"; do
  [ -d "$dir" ] || continue
  while IFS=: read -r file line to; do
    if ! allowed "$dir" "$to"; then
      echo "$file:$line: $dir/ includes $to/, which it may not use"
      bad=1
    fi
  done < <(grep -Hno '^#include "[a-z_]*/' "$dir"/*.cpp "$dir"/*.h 2>/dev/null |
           sed 's/#include "\([a-z_]*\)\/$/\1/')
  [ -f "$dir/CMakeLists.txt" ] || continue
  for target in $(grep -o 'korv_[a-z0-9_]*' "$dir/CMakeLists.txt" | sort -u); do
    to=${owner[$target]:-}
    [ -n "$to" ] || continue
    if ! allowed "$dir" "$to"; then
      echo "$dir/CMakeLists.txt: $dir/ links $target of $to/, which it may not use"
      bad=1
    fi
  done
done
exit $bad
