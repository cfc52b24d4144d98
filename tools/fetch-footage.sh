#!/usr/bin/env bash
# Real camera footage for the cadence cases: the Debian packages that ship
# it are downloaded with apt-get and unpacked with dpkg-deb into a cache,
# once. Prints the cache directory, under which the packages' files keep
# their installed paths (usr/share/..., usr/lib/...).
#
#   tools/fetch-footage.sh            # fetches what is missing, prints the directory
#
# The cache is ${VORLITH_FOOTAGE_DIR}, by default
# ${XDG_CACHE_HOME:-$HOME/.cache}/vorlith/footage. When every file the cases
# use is there, nothing is fetched. Exits 1, saying why, when the packages
# cannot be had (no package registry).
set -euo pipefail

cache="${VORLITH_FOOTAGE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vorlith/footage}"
packages=(forensics-samples-files python3-mecavideo python3-imageio)
# The files the cases are made from, one of them at least from each package.
files=(
  usr/share/forensics-samples/original-files/movie1/VID_20191220_170832.mp4
  usr/share/forensics-samples/original-files/movie2/movie-hello.mp4
  usr/share/forensics-samples/original-files/movie2/movie-hello.avi
  usr/share/pymecavideo/data/video/balle-jbart.mp4
  usr/lib/python3/dist-packages/imageio/resources/images/cockatoo.mp4
)

complete() {
  local file
  for file in "${files[@]}"; do [ -s "$cache/$file" ] || return 1; done
}

if complete; then
  echo "$cache"
  exit 0
fi

mkdir -p "$cache"
debs=$(mktemp -d "$cache/.fetch.XXXXXX")
trap 'rm -rf "$debs"' EXIT
# apt-get hands the download to its own unprivileged user.
chmod 755 "$debs"

# apt-get download works from the package lists there are; refresh them
# (which needs root) only when that fails.
download() { (cd "$debs" && apt-get download -q "${packages[@]}") >&2; }
if ! download; then
  if [ "$(id -u)" -ne 0 ] || ! apt-get update -q >&2 || ! download; then
    echo "fetch-footage.sh: cannot download ${packages[*]} with apt-get" \
         "(is the Debian package registry reachable?)" >&2
    exit 1
  fi
fi

# Unpack beside the cache and move the files in, so that a run stopped
# halfway leaves no file half written under its name.
tree="$debs/tree"
for deb in "$debs"/*.deb; do dpkg-deb -x "$deb" "$tree"; done
for file in "${files[@]}"; do
  if [ ! -s "$tree/$file" ]; then
    echo "fetch-footage.sh: the packages no longer hold $file" >&2
    exit 1
  fi
  mkdir -p "$(dirname "$cache/$file")"
  mv -f "$tree/$file" "$cache/$file"
done
echo "$cache"
