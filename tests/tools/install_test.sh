#!/usr/bin/env bash
# Installs into a temporary prefix and runs the installed programs as a sysop would:
# install_test.sh BUILD_DIR VERSION_TEXT
set -uo pipefail
build=$(cd "$1" && pwd)
version=$2
prefix=$(mktemp -d)
work=$(mktemp -d)
sock="$work/tmux.socket"
trap 'tmux -S "$sock" kill-server 2>/dev/null; rm -rf "$prefix" "$work"' EXIT
fail=0
bad() { echo "FAIL: $*"; fail=1; }

cmake --install "$build" --prefix "$prefix" >/dev/null || bad "cmake --install failed"
for f in bin/krvconf bin/krvutil bin/krvtest bin/krvstat bin/krvupgrade share/korvane/KORVANE.HLP \
         share/man/man1/krvconf.1.gz share/man/man1/krvutil.1.gz share/man/man1/krvtest.1.gz \
         share/man/man1/krvstat.1.gz share/man/man1/krvupgrade.1.gz share/man/man5/korvane.5.gz \
         share/doc/korvane/README.md share/doc/korvane/HOST.md; do
  [ -f "$prefix/$f" ] || bad "$f not installed"
done

# Each program: the first line of its own usage, which --help shows before the Linux options.
cd "$work"
while IFS='|' read -r program usage; do
  out=$("$prefix/bin/$program" --version 2>&1) rc=$?
  [ $rc -eq 0 ] || bad "$program --version: exit code $rc"
  [ "$out" = "$program (Korvane tools) $version" ] || bad "$program --version printed: $out"
  out=$("$prefix/bin/$program" --help 2>&1) rc=$?
  [ $rc -eq 0 ] || bad "$program --help: exit code $rc"
  [[ "$out" == "$usage"* ]] || bad "$program --help does not start with its usage: ${out%%$'\n'*}"
  [[ "$out" == *"--version  show the version"* ]] || bad "$program --help lacks the Linux options"
done <<'TABLE'
krvconf|Starting the program without any command line parameters
krvutil|Usage: KRVUTIL <command> [<options>] [<argument>] [<groups filter>]
krvtest|Usage: krvtest            the tester's menu
krvstat|Usage: KRVSTAT <options> <.sta path> <graph nr>
krvupgrade|This program upgrades the Korvane Databases (*.tdb files) to the format
TABLE

# --help anywhere answers before anything runs; the programs' own words work as before.
while IFS='|' read -r expected_rc expected command; do
  out=$(eval "\"$prefix/bin/\"$command" 2>&1 </dev/null) rc=$?
  [ $rc -eq "$expected_rc" ] || bad "$command: exit code $rc, expected $expected_rc"
  [[ "$out" == *"$expected"* ]] || bad "$command printed: $out"
  [[ "$expected" == *Linux* || "$out" != *"Linux options"* ]] || bad "$command shows the Linux options"
done <<'TABLE'
0|Linux options|krvutil PURGE --help
0|Linux options|krvstat KORVANE.STA 1 --help
0|Usage: KRVCONF [command]|krvconf ?
1|Usage: KRVUTIL <command>|krvutil WHATEVER
0|Usage: krvtest|krvtest -h
1|Usage: KRVSTAT <options>|krvstat
0|have to type UPGRADE NOW|krvupgrade
TABLE
[ -e "$work/KRVCFG.TDB" ] && bad "a --help run created KRVCFG.TDB"

# F1 in the menu of a system directory without a help file shows the installed one.
wait_for() {  # wait_for TEXT: up to 10 seconds for TEXT on the screen
  for _ in $(seq 200); do
    tmux -S "$sock" capture-pane -p 2>/dev/null | grep -qF "$1" && return 0
    sleep 0.05
  done
  bad "not on the screen: $1"$'\n'"$(tmux -S "$sock" capture-pane -p 2>/dev/null)"
  return 1
}
if command -v tmux >/dev/null; then
  "$build/tools/krvdemo" "$work/demo" >/dev/null && rm "$work/demo/KORVANE.HLP"
  tmux -S "$sock" new-session -d -x 80 -y 25 \
    "cd '$work/demo' && TERM=xterm-256color LC_ALL=C.UTF-8 '$prefix/bin/krvutil'; sleep 60"
  wait_for "Starting Korvane Util" && tmux -S "$sock" send-keys x &&
    wait_for "Renumber all JAM areas" && tmux -S "$sock" send-keys F1 && wait_for "Leave Help"
else
  echo "tmux is not installed: the help file check is skipped"
fi
exit $fail
