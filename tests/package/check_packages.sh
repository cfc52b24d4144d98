#!/usr/bin/env bash
# check_packages.sh DEB ZIP: tests the packages that tools/package.sh makes
# as a user meets them. The .deb: its control data and dependencies, its
# files and their modes, lintian (no error), framehost run from a tree that
# dpkg-deb -x unpacked, on a y4m clip and on an encoded file (which needs the
# FFmpeg module found beside the plugin), and the man page under man -l. The
# zip: unpacked into an empty folder, framehost.exe run from that folder
# alone under wine. Each check prints its failures; the last line counts
# them.
set -uo pipefail
deb=$(realpath "$1")
zip=$(realpath "$2")
cd "$(dirname "$0")/../.." || exit 1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() { # fail MESSAGE...: one line on standard error, and the check fails
  echo "  $*" >&2
  return 1
}

# The example clip: 3:2 pulldown, whose woven frames lie on cycle positions
# 2 and 3.
cmake --build --preset release --target make_pulldown_clip >/dev/null || exit 1
clip=$scratch/pulldown.y4m
build/release/bin/make_pulldown_clip --frames=20 "$clip" || exit 1
expected_summary="20 frames processed, 8 reported (by cycle position 0:0 1:0 2:4 3:4 4:0)"

# says_the_example RUN_STDERR: the run's summary is the example clip's.
says_the_example() {
  grep -qF "$expected_summary" <<<"$1" || fail "not the example's summary: $1"
}

deb_control() {
  local info
  info=$(dpkg-deb --info "$deb") || return 1
  local field
  for field in "Package: vorlith" "Version: 1.0.0" "Section: video" "Priority: optional"; do
    grep -qx " $field" <<<"$info" || fail "control data without \"$field\""
  done
  grep -q "^ Description: find and fix telecined and interlaced video$" <<<"$info" ||
    fail "no description line"
  # Taken from what the binaries link: the C and C++ runtimes, and FFmpeg's
  # libraries for the module.
  local depends library
  depends=$(sed -n 's/^ Depends: //p' <<<"$info")
  for library in libc6 libstdc++6 libgcc-s1 libavformat libavcodec libavutil libswscale; do
    grep -q "\(^\|, \)${library}[0-9]* (>= " <<<"$depends" ||
      fail "Depends lacks $library: $depends"
  done
}

deb_files() {
  local libdir listing
  libdir=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/vorlith
  listing=$(dpkg-deb --contents "$deb") || return 1
  # Mode, owner and path of every file, directories left out.
  local files
  files=$(awk '$1 !~ /^d/ { print $1, $2, $6 }' <<<"$listing" | sort)
  local expected
  expected=$(sort <<EXPECTED
-rwxr-xr-x root/root ./usr/bin/framehost
-rw-r--r-- root/root ./$libdir/libVorlithSSE.so
-rw-r--r-- root/root ./$libdir/framehost_ffmpeg.so
-rw-r--r-- root/root ./usr/share/man/man1/framehost.1.gz
-rw-r--r-- root/root ./usr/share/doc/vorlith/README.md
-rw-r--r-- root/root ./usr/share/doc/vorlith/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/vorlith/copyright
-rw-r--r-- root/root ./usr/share/doc/vorlith/docs/plot-example.png
EXPECTED
)
  [ "$files" = "$expected" ] || fail "files differ from the layout:" \
    "$(diff <(echo "$expected") <(echo "$files") | grep '^[<>]' | tr '\n' ';')"
}

deb_lintian() {
  local report
  report=$(lintian --fail-on error --display-info "$deb" 2>&1)
  local status=$?
  [ -z "$report" ] || sed 's/^/  lintian: /' <<<"$report" >&2
  [ "$status" -eq 0 ] || fail "lintian reports errors"
}

# The unpacked tree, as dpkg-deb -x makes it, anywhere.
unpacked=$scratch/unpacked
deb_unpacked_runs() {
  dpkg-deb -x "$deb" "$unpacked" || return 1
  local framehost=$unpacked/usr/bin/framehost run
  [ "$("$framehost" --version)" = "framehost 1.0.0" ] || fail "--version says otherwise"
  run=$("$framehost" "$clip" 2>&1) || fail "y4m run failed: $run"
  says_the_example "$run" || return 1
  # An encoded file is read by the module beside the plugin.
  local encoded=$scratch/pulldown.mkv
  ffmpeg -v error -i "$clip" -c:v ffv1 "$encoded" || return 1
  run=$("$framehost" "$encoded" 2>&1) || fail "run on an encoded file failed: $run"
  says_the_example "$run"
}

deb_man_page() {
  local page=$unpacked/usr/share/man/man1/framehost.1.gz
  [ -f "$page" ] || fail "no man page in the unpacked tree" || return 1
  tests/check_man_page.sh "$(command -v man)" "$page"
}

# Wine in a prefix of the win32 build's, with no display, one session for
# the check (as the win32 tests run it).
wine_prefix=$PWD/build/win32/wine-prefix
wine_run() {
  env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$wine_prefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES=mscoree,mshtml= "$@"
}

zip_runs_under_wine() {
  local folder=$scratch/windows
  mkdir "$folder" && (cd "$folder" && unzip -q "$zip") || return 1
  local top
  top=$(ls "$folder")
  [ "$top" = vorlith-1.0.0-win32 ] || fail "the zip's folder is \"$top\"" || return 1
  folder=$folder/$top
  local names
  names=$(cd "$folder" && ls | tr '\n' ' ')
  [ "$names" = "LICENSE.txt README.txt VorlithSSE.dll framehost.exe libgcc_s_dw2-1.dll libwinpthread-1.dll " ] ||
    fail "the folder holds: $names" || return 1
  cp "$clip" "$folder/clip.y4m"
  wine_run sh cmake/wine-session.sh start wineserver wine "$scratch/wine-session.log" || return 1
  local version run status=0
  version=$(cd "$folder" && wine_run wine framehost.exe --version | tr -d '\r')
  [ "$version" = "framehost 1.0.0" ] || fail "framehost.exe --version says \"$version\"" || status=1
  run=$(cd "$folder" && wine_run wine framehost.exe clip.y4m 2>&1) ||
    fail "framehost.exe clip.y4m failed: $run" || status=1
  says_the_example "$run" || status=1
  run=$(cd "$folder" && wine_run wine framehost.exe - <clip.y4m 2>&1) ||
    fail "framehost.exe - failed: $run" || status=1
  says_the_example "$run" || status=1
  wine_run sh cmake/wine-session.sh stop wineserver
  return "$status"
}

passed=0
failed=0
for check in deb_control deb_files deb_lintian deb_unpacked_runs deb_man_page zip_runs_under_wine; do
  if "$check"; then
    echo "ok: $check"
    passed=$((passed + 1))
  else
    echo "FAILED: $check"
    failed=$((failed + 1))
  fi
done
echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
