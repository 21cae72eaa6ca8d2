#!/usr/bin/env bash
# The example systemd units pass systemd-analyze verify, with krvutil and the manual pages they
# name where cmake --install put them: units_test.sh PREFIX
prefix=$1
if ! command -v systemd-analyze >/dev/null; then
  echo "NOTICE: systemd-analyze is not installed (tools/deps.sh installs it): the units are not checked"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
examples=$prefix/share/doc/korvane/examples
sed "s|/usr/bin/krvutil|$prefix/bin/krvutil|" "$examples/korvane-nightly.service" >"$work/korvane-nightly.service"
cp "$examples/korvane-nightly.timer" "$work/" || exit 1
# Unknown keys and sections are only warned about: any message fails the check.
out=$(MANPATH=$prefix/share/man systemd-analyze verify "$work/korvane-nightly.service" \
      "$work/korvane-nightly.timer" 2>&1)
[ -z "$out" ] || { echo "FAIL: $out"; exit 1; }
