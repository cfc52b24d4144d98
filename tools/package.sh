#!/usr/bin/env bash
# Builds what users install: the release tree and its Debian package
# (vorlith_VERSION_ARCH.deb), and the 32-bit Windows build's folder as a
# zip (vorlith-VERSION-win32.zip), both into build/package/. The builds
# report on standard error; the last two lines, on standard output, are the
# two packages' paths.
set -euo pipefail
cd "$(dirname "$0")/.."
exec 3>&1 1>&2

out=build/package
rm -rf "$out" build/release/package build/win32/package
mkdir -p "$out"

cmake --preset release
cmake --build --preset release --target deb
cmake --preset win32
cmake --build --preset win32 --target windows_zip

made=(build/release/package/*.deb build/win32/package/*.zip)
for file in "${made[@]}"; do
  [ -f "$file" ] || { echo "package.sh: cpack made no $file" >&2; exit 1; }
  cp "$file" "$out/"
done
for file in "${made[@]}"; do
  echo "$PWD/$out/$(basename "$file")" >&3
done
