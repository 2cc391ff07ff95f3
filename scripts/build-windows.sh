#!/usr/bin/env bash
# Cross-builds the Windows game with MinGW-w64: build/windows/app/zomberquatix.exe, one
# self-contained executable that needs no other files, and the download that carries it,
# build/windows/zomberquatix-VERSION-windows.zip: the executable, a README and the licence, the
# texts with Windows line endings, in one folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build build/windows --target zomberquatix
echo "Built build/windows/app/zomberquatix.exe"

# The version the build was configured with, as its resources carry it.
version=$(sed -n 's/^#define ZQ_VERSION_TEXT "\(.*\)"$/\1/p' build/windows/assets/version.h)
[[ -n "$version" ]] || { echo "build-windows: no version in build/windows/assets/version.h" >&2; exit 1; }
folder=zomberquatix-$version
zip=build/windows/$folder-windows.zip
stage=$(mktemp -d build/windows/zip.XXXXXX)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$folder"
cp build/windows/app/zomberquatix.exe "$stage/$folder/"
# Every line ends in CR LF, whatever the checkout's line endings.
sed 's/\r*$/\r/' scripts/windows-readme.txt >"$stage/$folder/README.txt"
sed 's/\r*$/\r/' LICENSE >"$stage/$folder/LICENSE.txt"
# Written beside the old zip and renamed over it, so the zip is whole or absent.
(cd "$stage" && cmake -E tar cf download.zip --format=zip "$folder")
mv "$stage/download.zip" "$zip"
echo "Wrote $zip"
