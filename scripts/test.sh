#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test tier:
#   unit and render tests in a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer,
#   end-to-end tests against the Release executable under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/debug -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=ON -DZQ_BENCHMARKS=OFF
cmake --build build/debug -j "$jobs"
(cd build/debug && ctest -L 'unit|render' --output-on-failure -j "$jobs")

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
(cd build/release && ctest -L e2e --output-on-failure)

if [[ -x scripts/fuzz.sh ]]; then
  scripts/fuzz.sh
fi
