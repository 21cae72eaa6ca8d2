#!/usr/bin/env bash
# The installed bash completion, loaded the way bash-completion finds it, offers each program's
# words: completion_test.sh PREFIX (an installation made by cmake --install)
prefix=$1
fail=0
if [ -f /usr/share/bash-completion/bash_completion ]; then
  export XDG_DATA_DIRS=$prefix/share
  . /usr/share/bash-completion/bash_completion
  load() { __load_completion "$1"; }
else
  echo "NOTICE: bash-completion is not installed: its loader is not checked, the files are read directly"
  load() { . "$prefix/share/bash-completion/completions/$1"; }
fi
for program in krvconf krvutil krvtest krvstat krvupgrade; do
  load $program || { echo "FAIL: no completion found for $program"; fail=1; }
done

cd "$(mktemp -d)" && touch KORVANE.STA stats.html
# line|the words offered; the last word of the line is the one completed ("" for a new one).
while IFS='|' read -r line expected; do
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$(complete -p "${COMP_WORDS[0]}" | sed 's/.*-F \([^ ]*\) .*/\1/')" 2>/dev/null
  [ "${COMPREPLY[*]}" = "$expected" ] || { echo "FAIL: '$line' offers '${COMPREPLY[*]}', expected '$expected'"; fail=1; }
done <<'TABLE'
krvutil |LINK PURGE INDEX RENUM RENUMJAM CHECK DATABASE IMPORT SHRINKLOG SHRINKSTA -NOSLICE --help --version
krvutil re|RENUM RENUMJAM
krvutil Sh|SHRINKLOG SHRINKSTA
krvutil --v|--version
krvutil database |-NOSORT -NOSLICE
krvutil IMPORT NETMAIL -|-NOKILL -NOSLICE
krvutil LINK AB -|-NOSLICE
krvstat -|-D -N -A -H -J --help --version
krvstat -h|-H
krvstat -D7 -H s|stats.html
krvstat |KORVANE.STA stats.html 1 2 3 4 5 6 7 8
krvstat KORVANE.STA 1 |KORVANE.STA stats.html 1 2 3 4 5 6 7 8
krvstat K|KORVANE.STA
krvconf ex|EXPORT_SQUISH EXPORT_AREAS
krvconf SHOW s|stats.html
krvconf IGNORE_SYSTEMDIR |
krvtest |-b -h --help --version
krvtest -b K|KORVANE.STA
krvupgrade t|TEST
TABLE
exit $fail
