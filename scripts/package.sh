#!/usr/bin/env bash
# Installs what is missing, builds the game and its tools (Release) in build/package and makes
# the Debian package there with CPack; prints the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the path goes to standard output, so that "$(scripts/package.sh)" names the package.
exec 3>&1 1>&2
scripts/install-deps.sh
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DZQ_TESTS=OFF -DZQ_BENCHMARKS=OFF
cmake --build build/package
(cd build/package && cpack -G DEB)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/package/CMakeCache.txt)
echo "$PWD/build/package/zomberquatix_${version}_$(dpkg --print-architecture).deb" >&3
