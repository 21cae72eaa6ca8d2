#!/bin/sh
# CHANGELOG.md as a Debian changelog, the form the package must carry:
# debian-changelog.sh CHANGELOG.md PACKAGE MAINTAINER OUTPUT
# An entry "## 0.92 gamma (2026-12-14)" becomes "PACKAGE (0.92~gamma) unstable; urgency=medium",
# its text the indented body, and its date the sign-off line's.
set -eu
awk -v package="$2" -v maintainer="$3" '
  function signoff(   command, stamp) {
    if (date == "") return
    command = "date -R -u -d " date
    command | getline stamp
    close(command)
    printf "\n -- %s  %s\n\n", maintainer, stamp
  }
  /^## / {
    signoff()
    date = $NF
    gsub(/[()]/, "", date)
    version = $2 (NF > 3 ? "~" $3 : "")
    printf "%s (%s) unstable; urgency=medium\n", package, version
    blank = 1
    next
  }
  date == "" { next }  # the title and the words before the first entry
  /^$/ { blank = 1; next }
  {
    if (blank) print ""
    blank = 0
    sub(/^- /, "* ")
    print "  " $0
  }
  END { signoff() }
' "$1" >"$4"
