#!/usr/bin/env bash
# cpack builds the Debian package; it holds the licence, the changelog, the compressed manual
# pages, the examples and the completion, and lintian finds no error in it (its warnings are
# shown): lintian_test.sh BUILD_DIR
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; exit 1; }
deb=$(echo "$work"/*.deb)
fail=0
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in usr/share/doc/korvane-tools/copyright usr/share/doc/korvane-tools/changelog.gz \
         usr/share/man/man1/krvutil.1.gz usr/share/man/man5/korvane.5.gz \
         usr/share/doc/korvane/examples/korvane-nightly.service usr/share/doc/korvane/examples/korvane-nightly.timer \
         usr/share/doc/korvane/examples/korvane-nightly.crontab usr/share/doc/korvane/examples/korvane.env \
         usr/share/bash-completion/completions/krvutil usr/share/bash-completion/completions/krvstat; do
  grep -qx "./$f" <<<"$files" || { echo "FAIL: the package lacks /$f"; fail=1; }
done
if ! command -v lintian >/dev/null; then
  echo "NOTICE: lintian is not installed (tools/deps.sh installs it): the package is not checked by it"
  [ $fail -eq 0 ] && exit 77
  exit $fail
fi
lintian --fail-on error "$deb" || { echo "FAIL: lintian reports errors"; fail=1; }
exit $fail
