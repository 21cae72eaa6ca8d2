#!/usr/bin/env bash
# The layer rule of docs/ARCHITECTURE.md: a folder includes and links only the folders below it
# that it may use. Every include form in every source file is read, every folder holding
# sources must be in the table, and the link lines of every CMakeLists.txt are checked, the
# third-party libraries included. Prints each breach; exit 1 if any.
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
  [runtime]="tdb core platform"
  [shell]="runtime ui tdb core platform"
  [msgbase]="runtime tdb core platform"
  [routing]="shell runtime ui tdb core platform"
  [util]="msgbase shell runtime ui tdb core platform"
  [confedit]="msgbase shell runtime ui tdb core platform"
  [stat]="core platform"
  [upgrade]="tdb core platform"
  [fixtures]="msgbase runtime tdb core platform"
  [tools]="fixtures msgbase shell runtime ui tdb core platform"
  [fuzz]="tools fixtures util confedit routing stat msgbase shell runtime ui tdb core platform"
)
# Folders that hold sources but no layer: they may use every folder, and no folder uses them.
outside=" tests bench "
# Library targets and the folder that owns each; third-party libraries belong to the folder
# that wraps them (the screen library to ui/).
declare -A owner=(
  [korv_platform]=platform [korv_crc32]=core [korv_text]=core [korv_core]=core [korv_ui]=ui
  [korv_recfile]=tdb [korv_tdb]=tdb [korv_runtime]=runtime [korv_shell]=shell [korv_msgbase]=msgbase
  [korv_routing]=routing [korv_util]=util [korv_confedit]=confedit [korv_stat]=stat
  [korv_upgrade]=upgrade [korv_msgdir_fixture]=fixtures [korv_squish_fixture]=fixtures
  [korv_jam_fixture]=fixtures [korv_helpc]=tools [korv_fuzz_system]=fuzz
  [CURSES_LIBRARIES]=ui [CURSES_LIBRARY]=ui [ncurses]=ui [ncursesw]=ui [tinfo]=ui
)
source_names=(-name '*.cpp' -o -name '*.cc' -o -name '*.c' -o -name '*.h' -o -name '*.hpp' -o -name '*.hh'
              -o -name '*.inc' -o -name '*.ipp' -o -name '*.tpp')

bad=0
breach() {
  echo "$1"
  bad=1
}
allowed() {  # allowed FROM TO
  [ "$1" = "$2" ] && return 0
  [[ " ${uses[$1]} " == *" $2 "* ]]
}
is_folder() { [ -n "${uses[$1]+x}" ] || [[ "$outside" == *" $1 "* ]]; }

# Every top-level folder with sources is in the table (or one of the outside folders).
for dir in */; do
  dir=${dir%/}
  case "$dir" in build | build-*) continue ;; esac
  is_folder "$dir" && continue
  if [ -n "$(find "$dir" -type f \( "${source_names[@]}" \) -print -quit)" ]; then
    breach "$dir/: a folder with sources that the layer table does not know"
  fi
done

# Every include of the folder's sources as "file:line:folder", the folder being the first part of
# the included path after any "../" (a path without "/" names no folder).
includes_of() {
  find "$1" -type f \( "${source_names[@]}" \) -print0 |
    xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' |
    awk -F: '{
      text = $0; sub(/^[^:]*:[^:]*:/, "", text)
      sub(/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]/, "", text); sub(/[>"].*/, "", text)
      while (substr(text, 1, 3) == "../") text = substr(text, 4)
      if (index(text, "/") > 0) print $1 ":" $2 ":" substr(text, 1, index(text, "/") - 1)
    }'
}

for dir in "${!uses[@]}"; do
  [ -d "$dir" ] || continue
  while IFS=: read -r file line to; do
    is_folder "$to" || continue  # a library's header
    allowed "$dir" "$to" || breach "$file:$line: $dir/ includes $to/, which it may not use"
  done < <(includes_of "$dir")
  while IFS= read -r -d '' cmake; do
    for target in $(grep -oE '\b(korv_[a-z0-9_]+|CURSES_LIBRAR(Y|IES)|ncursesw?|tinfo)\b' "$cmake" | sort -u); do
      to=${owner[$target]:-}
      [ -n "$to" ] || continue
      allowed "$dir" "$to" || breach "$cmake: $dir/ links $target of $to/, which it may not use"
    done
  done < <(find "$dir" -name CMakeLists.txt -print0)
done
exit $bad
