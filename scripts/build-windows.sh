#!/usr/bin/env bash
# Cross-builds the Windows game with MinGW-w64: build/windows/app/zomberquatix.exe, one
# self-contained executable that needs no other files.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh windows
cmake -S . -B build/windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
cmake --build build/windows --target zomberquatix
echo "Built build/windows/app/zomberquatix.exe"
