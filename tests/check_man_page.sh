#!/bin/sh
# check_man_page.sh MAN PAGE: renders PAGE as man shows it, with groff's
# warnings on; any warning (a bad macro, escape or line) fails, as it fails
# Debian's checks of the package, and so does a page that renders empty.
set -eu
man=$1
page=$2
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 "$man" --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "$page: groff warns:" >&2
  echo "$warnings" >&2
  exit 1
fi
rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 "$man" -l "$page" 2>/dev/null)
case $rendered in
  *FRAMEHOST\(1\)*OPTIONS*EXIT\ STATUS*EXAMPLES*) ;;
  *) echo "$page: renders without its title or sections" >&2; exit 1 ;;
esac
